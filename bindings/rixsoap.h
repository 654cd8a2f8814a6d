/* SPDX-License-Identifier: MIT */
/* Bindings of the rix daemon's SOAP records that librixutil reads and fills.
 *
 * soapcpp2 generates the serialisers of these records at build time. The
 * library's own records (the SOAP 1.2 fault records and the lists of texts)
 * are imported as every daemon's bindings import them; the ONVIF records keep the
 * member names and enumeration orders that wsdl2h gives them from the ONVIF
 * schemas. The ONVIF schemas are elementFormDefault="qualified": their
 * member elements are written and read in the schema's namespace.
 */

//gsoap ter schema namespace: http://www.onvif.org/ver10/error
//gsoap tt schema namespace: http://www.onvif.org/ver10/schema
//gsoap tt schema elementForm: qualified
//gsoap tmd schema namespace: http://www.onvif.org/ver10/deviceIO/wsdl
//gsoap tmd schema elementForm: qualified
//gsoap rixcap schema namespace: http://www.zorv.com/rix/capabilities
//gsoap rixcap schema form: qualified

typedef char *xsd__duration;
typedef char *tt__ReferenceToken : 64;
typedef char *tt__FloatList;

#import "rixutil_records.h"

/* ONVIF schema enumerations, in the order of the schema. */
enum tt__DigitalIdleState { tt__DigitalIdleState__closed = 0, tt__DigitalIdleState__open = 1 };
enum tt__RelayMode { tt__RelayMode__Monostable = 0, tt__RelayMode__Bistable = 1 };
enum tt__RelayIdleState { tt__RelayIdleState__closed = 0, tt__RelayIdleState__open = 1 };
enum xsd__boolean { xsd__boolean__false_ = 0, xsd__boolean__true_ = 1 };

/* The ONVIF records that the library reads and fills, member for member and
 * in the order that wsdl2h -c generates them from the ONVIF schemas. */
struct tt__DigitalInput {
    @tt__ReferenceToken token 1;
    $int __size 0;
    _XML *__any 0;
    @enum tt__DigitalIdleState *IdleState 0;
    @_XML __anyAttribute;
};

struct tt__RelayOutputSettings {
    enum tt__RelayMode Mode 1;
    xsd__duration DelayTime 1;
    enum tt__RelayIdleState IdleState 1;
};

struct tmd__RelayOutputOptionsExtension {
    $int __size 0;
    _XML *__any 0;
};

struct tmd__RelayOutputOptions {
    $int __sizeMode 1;
    enum tt__RelayMode *Mode 1;
    tt__FloatList DelayTimes 0;
    enum xsd__boolean *Discrete 0;
    struct tmd__RelayOutputOptionsExtension *Extension 0;
    @tt__ReferenceToken token 1;
    @_XML __anyAttribute;
};

struct tmd__DigitalInputConfigurationOptions {
    $int __sizeIdleState 1;
    enum tt__DigitalIdleState *IdleState 1;
    $int __size 0;
    _XML *__any 0;
    @_XML __anyAttribute;
};

/* A small capabilities record, as a service module hands to the registry. */
struct rixcap__Capabilities {
    @enum xsd__boolean *Supported 0;
    @int MaximumNumber 0;
    char *Name 0;
    int __sizeItem 0;
    char **Item 0;
};
