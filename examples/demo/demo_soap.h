/* SPDX-License-Identifier: MIT */
/* The gSOAP side of the demo. The daemon's bindings are C++ (soapcpp2
 * output), so their serialisers and gSOAP's context release are reached
 * through these C wrappers. */
#ifndef RIX_DEMO_SOAP_H
#define RIX_DEMO_SOAP_H

#ifdef __cplusplus
extern "C" {
#endif

struct soap;

/* The capabilities record of the bindings (struct rixcap__Capabilities), as
 * C code fills it: demo_soap.cpp checks that the layouts match. */
typedef struct DemoCapabilities {
    int *supported;     /* enum xsd__boolean: 0 false, 1 true; NULL: left out */
    int maximum_number;
    char *name;         /* NULL: written as a nil element */
    int n_items;
    char **items;
} DemoCapabilities;

/* gSOAP's generated serialiser and writer of the record, in the shapes that
 * rix_serialize_capabilities takes. */
void demo_serialize_capabilities(struct soap *soap, const void *capabilities);
int demo_put_capabilities(struct soap *soap, const void *capabilities, const char *tag, const char *type);

/* Ends and frees a context made by xsoap_new. */
void demo_soap_free(struct soap *soap);

#ifdef __cplusplus
}
#endif

#endif
