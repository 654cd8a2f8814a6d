/* SPDX-License-Identifier: MIT */
/* The gSOAP side of the security demo: certificate sets and cipher lists
 * read from and written as XML by the bindings' serialisers, which are C++. */
#ifndef RIX_DEMO_SECURITY_SOAP_H
#define RIX_DEMO_SECURITY_SOAP_H

#include "rixutil.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The record that gSOAP reads from @xml, in @soap's memory, or NULL. */
XsoapCertificateSet *demo_read_certificate_set(struct soap *soap, const char *xml);

/* Write the record as XML to standard output, with a line break after it. */
void demo_write_certificate_set(struct soap *soap, const XsoapCertificateSet *record);
void demo_write_string_list(struct soap *soap, const XsoapStringList *list);

#ifdef __cplusplus
}
#endif

#endif
