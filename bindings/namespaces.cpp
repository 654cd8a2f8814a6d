// SPDX-License-Identifier: MIT
// The daemon's namespace table: the SOAP 1.2 envelope prefixes, the ONVIF
// error namespace that fault subcodes are qualified with, and the schemas of
// the records in rixsoap.h. "env" is the envelope once more: the fault codes
// that the library assembles itself are written "env:VersionMismatch" and so
// on, and a client must be able to resolve that prefix.
#include "rixsoapH.h"

SOAP_NMAC struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", "http://schemas.xmlsoap.org/soap/envelope/", nullptr},
    {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", "http://schemas.xmlsoap.org/soap/encoding/", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"env", "http://www.w3.org/2003/05/soap-envelope", nullptr, nullptr},
    {"ter", "http://www.onvif.org/ver10/error", nullptr, nullptr},
    {"tt", "http://www.onvif.org/ver10/schema", nullptr, nullptr},
    {"tmd", "http://www.onvif.org/ver10/deviceIO/wsdl", nullptr, nullptr},
    {"rixcap", "http://www.zorv.com/rix/capabilities", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
