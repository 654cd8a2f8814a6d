/* A per-service fault against gSOAP's bare fault call with the same texts.
 * Each iteration builds one request's fault on a context without fault, as a
 * request has; the context's requests are ended as a daemon ends them
 * (soap_destroy, then soap_end) every few hundred faults, so that ending
 * them (mostly clearing the context's hash tables) does not hide the cost of
 * the faults themselves. The two are a microsecond each, whose times drift
 * with the load of the machine: both are repeated, interleaved, and their
 * medians compared. */
#include <benchmark/benchmark.h>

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

template <typename Build> void per_request(benchmark::State &state, Build build)
{
    struct soap *soap = soap_new();
    soap->version = 2;
    int built = 0;
    for (auto _ : state) {
        build(soap);
        benchmark::DoNotOptimize(soap->fault);
        if (++built == kFaultsPerEnd) {
            end_requests(soap);
            built = 0;
        }
    }
    end_requests(soap);
    soap_free(soap);
}

void bare_gsoap(benchmark::State &state)
{
    per_request(state, [](struct soap *soap) {
        soap->fault = nullptr;
        soap_sender_fault_subcode(soap, kSubcode, kReason, kWrappedDetail);
    });
}

void device_management(benchmark::State &state)
{
    per_request(state, [](struct soap *soap) { soap_fault_device_management(soap, 32, nullptr); });
}

BENCHMARK(bare_gsoap)->Name("fault/soap_sender_fault_subcode")->Apply(rixbench::repeated_briefly);
BENCHMARK(device_management)->Name("fault/soap_fault_device_management")->Apply(rixbench::repeated_briefly);

} // namespace

int main(int argc, char **argv)
{
    using rixbench::median_brief;
    return rixbench::run_interleaved(argc, argv,
                                     {{"device management fault", median_brief("fault/soap_sender_fault_subcode"),
                                       median_brief("fault/soap_fault_device_management"), 1.05}});
}
