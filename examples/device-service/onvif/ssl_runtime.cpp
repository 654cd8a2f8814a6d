// SPDX-License-Identifier: MIT
// gSOAP's WS-Security plugin is compiled for the OpenSSL variant of the
// runtime, since its digests come from OpenSSL, while the daemon and
// librixutil share the plain runtime. The two variants lay out struct soap
// alike (the plain one keeps placeholders where the other keeps its TLS
// members); the plugin calls two functions that only the OpenSSL variant
// has, provided here.
#include "stdsoap2.h"

#include <openssl/rand.h>
#include <openssl/ssl.h>

extern "C" size_t rix_device_ssl_soap_size(void)
{
    return sizeof(struct soap);
}

SOAP_FMAC1 void SOAP_FMAC2 soap_ssl_init(void)
{
    OPENSSL_init_ssl(0, nullptr);
}

SOAP_FMAC1 int SOAP_FMAC2 soap_rand(void)
{
    int value = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char *>(&value), sizeof value) != 1)
        return 0;
    return value;
}
