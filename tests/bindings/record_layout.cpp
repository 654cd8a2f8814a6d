// SPDX-License-Identifier: MIT
// Prints the layout of every record of the bindings that librixutil reads or
// fills: its size, and the offset and size of each member, one line each,
// and the values of the enumerations it relies on. Built once against each
// set of bindings, the two listings must be the same.
#include <cstddef>
#include <cstdio>

#include RIX_BINDINGS_STUB

// Records are named with "struct": WS-Addressing's bindings declare a
// function of the fault record's name.
#define RECORD(name) std::printf("%s size %zu\n", #name, sizeof(struct name))
#define MEMBER(name, member)                                                                       \
    std::printf("%s.%s offset %zu size %zu\n", #name, #member, offsetof(struct name, member),      \
                sizeof(static_cast<struct name *>(nullptr)->member))
#define ENUMERATION(name, first, second)                                                            \
    std::printf("enum %s size %zu: %s = %d, %s = %d\n", #name, sizeof(enum name), #first,                \
                static_cast<int>(first), #second, static_cast<int>(second))

int main()
{
    RECORD(tt__DigitalInput);
    MEMBER(tt__DigitalInput, token);
    MEMBER(tt__DigitalInput, __size);
    MEMBER(tt__DigitalInput, __any);
    MEMBER(tt__DigitalInput, IdleState);
    MEMBER(tt__DigitalInput, __anyAttribute);

    RECORD(tt__RelayOutputSettings);
    MEMBER(tt__RelayOutputSettings, Mode);
    MEMBER(tt__RelayOutputSettings, DelayTime);
    MEMBER(tt__RelayOutputSettings, IdleState);

    RECORD(tmd__RelayOutputOptions);
    MEMBER(tmd__RelayOutputOptions, __sizeMode);
    MEMBER(tmd__RelayOutputOptions, Mode);
    MEMBER(tmd__RelayOutputOptions, DelayTimes);
    MEMBER(tmd__RelayOutputOptions, Discrete);
    MEMBER(tmd__RelayOutputOptions, Extension);
    MEMBER(tmd__RelayOutputOptions, token);
    MEMBER(tmd__RelayOutputOptions, __anyAttribute);

    RECORD(tmd__DigitalInputConfigurationOptions);
    MEMBER(tmd__DigitalInputConfigurationOptions, __sizeIdleState);
    MEMBER(tmd__DigitalInputConfigurationOptions, IdleState);
    MEMBER(tmd__DigitalInputConfigurationOptions, __size);
    MEMBER(tmd__DigitalInputConfigurationOptions, __any);
    MEMBER(tmd__DigitalInputConfigurationOptions, __anyAttribute);

    RECORD(SOAP_ENV__Fault);
    MEMBER(SOAP_ENV__Fault, faultcode);
    MEMBER(SOAP_ENV__Fault, faultstring);
    MEMBER(SOAP_ENV__Fault, detail);
    MEMBER(SOAP_ENV__Fault, SOAP_ENV__Code);
    MEMBER(SOAP_ENV__Fault, SOAP_ENV__Reason);
    MEMBER(SOAP_ENV__Fault, SOAP_ENV__Detail);
    RECORD(SOAP_ENV__Code);
    MEMBER(SOAP_ENV__Code, SOAP_ENV__Value);
    MEMBER(SOAP_ENV__Code, SOAP_ENV__Subcode);
    RECORD(SOAP_ENV__Detail);
    MEMBER(SOAP_ENV__Detail, __any);
    RECORD(SOAP_ENV__Reason);
    MEMBER(SOAP_ENV__Reason, SOAP_ENV__Text);

    RECORD(XsoapStringList);
    MEMBER(XsoapStringList, size);
    MEMBER(XsoapStringList, items);
    RECORD(XsoapCertificateSet);
    MEMBER(XsoapCertificateSet, certificates);
    MEMBER(XsoapCertificateSet, ca_certificates);
    MEMBER(XsoapCertificateSet, trusted_certificates);

    ENUMERATION(tt__DigitalIdleState, tt__DigitalIdleState__closed, tt__DigitalIdleState__open);
    ENUMERATION(tt__RelayMode, tt__RelayMode__Monostable, tt__RelayMode__Bistable);
    ENUMERATION(tt__RelayIdleState, tt__RelayIdleState__closed, tt__RelayIdleState__open);
    ENUMERATION(xsd__boolean, xsd__boolean__false_, xsd__boolean__true_);
    return 0;
}
