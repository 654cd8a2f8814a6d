/* SPDX-License-Identifier: MIT */
/* A gSOAP context for one test, its memory ended and freed at the end. */
#pragma once

#include "rixsoapH.h"

namespace rixtest {

class SoapContext {
public:
    SoapContext() : soap_(soap_new()) {}
    ~SoapContext()
    {
        soap_destroy(soap_);
        soap_end(soap_);
        soap_free(soap_);
    }
    SoapContext(const SoapContext &) = delete;
    SoapContext &operator=(const SoapContext &) = delete;

    struct soap *get() const { return soap_; }
    operator struct soap *() const { return soap_; }

private:
    struct soap *soap_;
};

} // namespace rixtest
