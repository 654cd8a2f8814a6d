// SPDX-License-Identifier: MIT
// The daemon's namespace table. The SOAP 1.2 envelope is the only one
// accepted: ONVIF speaks SOAP 1.2, and a SOAP 1.1 envelope is answered with
// a VersionMismatch fault. "env" binds the envelope namespace once more for
// the fault codes that the library writes as "env:..."; "ter" is the ONVIF
// error namespace of the fault subcodes; "wsa5" is WS-Addressing, whose
// request headers the daemon understands. The schemas of the other services
// in the bindings are left out: no answer of the daemon holds their elements.
// It takes the place of the bindings' own table (with SOAP 1.1 beside 1.2)
// on every context of the server.
#include "onvif/namespaces.h"

#include "rixsoapH.h"

const struct Namespace rixdevice::kNamespaces[] = {
    {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", nullptr, nullptr},
    {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", nullptr, nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"env", "http://www.w3.org/2003/05/soap-envelope", nullptr, nullptr},
    {"ter", "http://www.onvif.org/ver10/error", nullptr, nullptr},
    {"wsse", "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd",
     "http://docs.oasis-open.org/wss/oasis-wss-wssecurity-secext-1.1.xsd", nullptr},
    {"wsu", "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd", nullptr, nullptr},
    {"wsa5", "http://www.w3.org/2005/08/addressing", nullptr, nullptr},
    {"tt", "http://www.onvif.org/ver10/schema", nullptr, nullptr},
    {"tds", "http://www.onvif.org/ver10/device/wsdl", nullptr, nullptr},
    {"tmd", "http://www.onvif.org/ver10/deviceIO/wsdl", nullptr, nullptr},
    {"trt", "http://www.onvif.org/ver10/media/wsdl", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
