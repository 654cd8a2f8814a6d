/* SPDX-License-Identifier: MIT */
/* The records of librixutil's C API that are not ONVIF's: the SOAP 1.2 fault
 * records, as the fault builders fill them, and the lists of texts that the
 * certificate and cipher functions exchange. A daemon's soapcpp2 input header
 * imports this file, so that its bindings declare them member for member:
 *
 *     #import "rixutil_records.h"
 *
 * (soapcpp2 -I with the directory that the library installs it to).
 */

/* SOAP 1.2 fault: the members the gSOAP runtime itself reads and writes. */
struct SOAP_ENV__Code {
    _QName SOAP_ENV__Value;
    struct SOAP_ENV__Code *SOAP_ENV__Subcode;
};

struct SOAP_ENV__Detail {
    _XML __any;
    int __type;
    void *fault;
};

struct SOAP_ENV__Reason {
    char *SOAP_ENV__Text;
};

struct SOAP_ENV__Fault {
    _QName faultcode;
    char *faultstring;
    char *faultactor;
    struct SOAP_ENV__Detail *detail;
    struct SOAP_ENV__Code *SOAP_ENV__Code;
    struct SOAP_ENV__Reason *SOAP_ENV__Reason;
    char *SOAP_ENV__Node;
    char *SOAP_ENV__Role;
    struct SOAP_ENV__Detail *SOAP_ENV__Detail;
};

/* Lists of texts exchanged with the security material functions; the "$"
 * makes size the count of items, which are written as one element each. */
typedef struct XsoapStringList {
    $int size;
    char **items;
} XsoapStringList;

typedef struct XsoapCertificateSet {
    XsoapStringList *certificates;
    XsoapStringList *ca_certificates;
    XsoapStringList *trusted_certificates;
} XsoapCertificateSet;
