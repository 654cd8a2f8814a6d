// SPDX-License-Identifier: MIT
/* A per-service fault against gSOAP's bare fault call with the same texts.
 * Each iteration builds one request's fault on a context without fault, as a
 * request has; the context's requests are ended as a daemon ends them
 * (soap_destroy, then soap_end) every few hundred faults, so that ending
 * them (mostly clearing the context's hash tables) does not hide the cost of
 * the faults themselves. The two are a microsecond each, whose times drift
 * with the load of the machine: they are measured in turn within one
 * benchmark, which is repeated, and the medians compared. */
#include "ratio.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace {

// Device management index 32, as the builder words it.
constexpr char kSubcode[] = "ter:InvalidArgVal";
constexpr char kReason[] = "Unknown relay token";
constexpr char kWrappedDetail[] = "<SOAP-ENV:Text>The token reference is unknown</SOAP-ENV:Text>";

constexpr int kFaultsPerEnd = 256;

// gSOAP's fault records are objects of the context: soap_end alone would
// keep them, and every run would pile them up.
void end_requests(struct soap *soap)
{
    soap_destroy(soap);
    soap_end(soap);
}

/* A context on which faults are built one request after the other, its
 * requests ended every kFaultsPerEnd faults. */
class Requests {
public:
    Requests() : soap_(soap_new()) { soap_->version = 2; }
    ~Requests()
    {
        end_requests(soap_);
        soap_free(soap_);
    }
    Requests(const Requests &) = delete;
    Requests &operator=(const Requests &) = delete;

    struct soap *next()
    {
        if (++built_ == kFaultsPerEnd) {
            end_requests(soap_);
            built_ = 0;
        }
        return soap_;
    }

private:
    struct soap *soap_;
    int built_ = 0;
};

bool bare_gsoap()
{
    static Requests requests;
    struct soap *soap = requests.next();
    soap->fault = nullptr;
    soap_sender_fault_subcode(soap, kSubcode, kReason, kWrappedDetail);
    return soap->fault != nullptr;
}

bool device_management()
{
    static Requests requests;
    struct soap *soap = requests.next();
    soap_fault_device_management(soap, 32, nullptr);
    return soap->fault != nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    rixbench::register_pair("fault", bare_gsoap, device_management, 16);
    return rixbench::run_interleaved(argc, argv, {rixbench::pair_ratio("device management fault", "fault", 1.05)});
}
