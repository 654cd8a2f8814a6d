/* A per-service fault against gSOAP's bare fault call with the same texts.
 * Each iteration builds one request's fault on a context without fault, as a
 * request has; the context's memory is ended every few hundred faults, so
 * that ending it (mostly clearing its hash tables) does not hide the cost of
 * the faults themselves. */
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

template <typename Build> void per_request(benchmark::State &state, Build build)
{
    struct soap *soap = soap_new();
    soap->version = 2;
    int built = 0;
    for (auto _ : state) {
        build(soap);
        benchmark::DoNotOptimize(soap->fault);
        if (++built == kFaultsPerEnd) {
            soap_end(soap);
            built = 0;
        }
    }
    soap_end(soap);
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

BENCHMARK(bare_gsoap)->Name("fault/soap_sender_fault_subcode");
BENCHMARK(device_management)->Name("fault/soap_fault_device_management");

} // namespace

int main(int argc, char **argv)
{
    return rixbench::run(argc, argv,
                         {{"device management fault", "fault/soap_sender_fault_subcode",
                           "fault/soap_fault_device_management", 1.5}});
}
