// SPDX-License-Identifier: MIT
/* Figures of the service listing with the capabilities of each service
 * produced in this process (a serialised capabilities record, as the
 * service modules produce them) against the listing without them, for
 * registries of 10, 100 and 1000 files: what asking for capabilities
 * costs. The two listings are measured in turn in one benchmark, repeated
 * and interleaved with the others, and medians are compared. */
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glib.h>

#include "ratio.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "service_files.h"

namespace {

constexpr int kSizes[] = {10, 100, 1000};

rixbench::ServiceRegistries *registries;

void serialize_capabilities(struct soap *soap, const void *object)
{
    soap_serialize_rixcap__Capabilities(soap, static_cast<const struct rixcap__Capabilities *>(object));
}

int put_capabilities(struct soap *soap, const void *object, const char *tag, const char *type)
{
    return soap_put_rixcap__Capabilities(soap, static_cast<const struct rixcap__Capabilities *>(object), tag, type);
}

char *produce_capabilities()
{
    enum xsd__boolean supported = xsd__boolean__true_;
    char name[] = "Streaming";
    char item_rtsp[] = "RTP/RTSP/TCP";
    char item_multicast[] = "RTP/Multicast";
    char *items[] = {item_rtsp, item_multicast};
    struct rixcap__Capabilities capabilities {};
    capabilities.Supported = &supported;
    capabilities.MaximumNumber = 16;
    capabilities.Name = name;
    capabilities.__sizeItem = 2;
    capabilities.Item = items;
    return rix_serialize_capabilities("rixcap", "http://www.zorv.com/rix/capabilities", &capabilities,
                                      "rixcap:Capabilities", serialize_capabilities, put_capabilities);
}

std::string listing_name(int size)
{
    return "list_services/" + std::to_string(size);
}

// Lists the registry once; false when a service or a capability text went
// missing.
bool list_once(int size, gboolean with_capabilities)
{
    registries->use(size);
    GArray *services = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
    rix_services_get_services(services, with_capabilities);
    bool complete = services->len == static_cast<guint>(size);
    for (guint i = 0; complete && with_capabilities && i < services->len; i++)
        complete = g_array_index(services, RixServiceInfo *, i)->capabilities != nullptr;
    rixbench::free_service_records(services);
    g_array_free(services, TRUE);
    return complete;
}

} // namespace

int main(int argc, char **argv)
{
    rixbench::ServiceRegistries made;
    if (!made.ok())
        return 1;
    registries = &made;
    std::vector<rixbench::Ratio> ratios;
    for (int size : kSizes) {
        made.add(size, reinterpret_cast<gpointer>(produce_capabilities));
        rixbench::register_pair(
            listing_name(size), [size] { return list_once(size, FALSE); }, [size] { return list_once(size, TRUE); });
        ratios.push_back(rixbench::pair_ratio("listing of " + std::to_string(size) +
                                                  " services, with capabilities / without",
                                              listing_name(size), 0));
    }
    const int largest = kSizes[G_N_ELEMENTS(kSizes) - 1];
    return rixbench::run_interleaved(
        argc, argv, ratios,
        {{"listing of 1000 services, per service, with capabilities", rixbench::pair_candidate(listing_name(largest)),
          static_cast<double>(largest)}});
}
