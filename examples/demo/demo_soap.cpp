// SPDX-License-Identifier: MIT
#include "demo_soap.h"

#include <cstddef>

#include "rixsoapH.h"

// Lets C code reach the C++ gSOAP serialiser and writer of the capabilities record, and the
// release of a context. The wrappers take the record as an untyped pointer and cast it to the
// generated struct, which holds only while the assertions here find equal sizes and field offsets
// at compile time.
static_assert(sizeof(enum xsd__boolean) == sizeof(int), "the demo's flag is an int");
static_assert(sizeof(DemoCapabilities) == sizeof(struct rixcap__Capabilities) &&
                  offsetof(DemoCapabilities, supported) == offsetof(struct rixcap__Capabilities, Supported) &&
                  offsetof(DemoCapabilities, maximum_number) ==
                      offsetof(struct rixcap__Capabilities, MaximumNumber) &&
                  offsetof(DemoCapabilities, name) == offsetof(struct rixcap__Capabilities, Name) &&
                  offsetof(DemoCapabilities, n_items) == offsetof(struct rixcap__Capabilities, __sizeItem) &&
                  offsetof(DemoCapabilities, items) == offsetof(struct rixcap__Capabilities, Item),
              "DemoCapabilities has the layout of rixcap__Capabilities");

extern "C" {

void demo_serialize_capabilities(struct soap *soap, const void *capabilities)
{
    soap_serialize_rixcap__Capabilities(soap, static_cast<const struct rixcap__Capabilities *>(capabilities));
}

int demo_put_capabilities(struct soap *soap, const void *capabilities, const char *tag, const char *type)
{
    return soap_put_rixcap__Capabilities(soap, static_cast<const struct rixcap__Capabilities *>(capabilities),
                                         tag, type);
}

void demo_soap_free(struct soap *soap)
{
    // The order matters: managed C++ objects go first, then the context's other data, and the
    // context itself last, since both earlier steps need it.
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
}

} // extern "C"
