/* The service listing of registries of 10, 100 and 1000 files, with the
 * capabilities of each service produced in this process (a serialised
 * capabilities record, as the service modules produce them) against the
 * listing without them, and what a listing of 1000 costs per service. File
 * reads vary with the load of the machine: the two listings are measured in
 * turn in one benchmark, which is repeated, interleaved with the others, and
 * medians are compared. */
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <glib.h>

#include "ratio.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "service_record.h"

namespace {

constexpr int kSizes[] = {10, 100, 1000};
constexpr int kLargest = 1000;

// The registry root of each size.
std::map<int, std::string> roots;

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

// Lists the registry once; false when a service went missing.
bool list_once(int size, gboolean with_capabilities)
{
    GArray *services = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
    rix_services_get_services(services, with_capabilities);
    const bool complete = services->len == static_cast<guint>(size);
    for (guint i = 0; i < services->len; i++)
        rixtest::free_service_record(g_array_index(services, RixServiceInfo *, i));
    g_array_free(services, TRUE);
    return complete;
}

// The listing of @size services, without and with capabilities in turn.
void register_listing(int size)
{
    auto listing = [size](gboolean with_capabilities) {
        return [size, with_capabilities] {
            static int root_set_for = -1;
            if (root_set_for != size) {
                g_setenv("RIXUTIL_ROOT", roots[size].c_str(), TRUE);
                root_set_for = size;
            }
            return list_once(size, with_capabilities);
        };
    };
    rixbench::register_pair(listing_name(size), listing(FALSE), listing(TRUE));
}

std::string file_name(int index) { return "service" + std::to_string(index) + ".conf"; }

void register_services(int size)
{
    char quorb[] = "http://quorb/onvif/services";
    char onvif[] = "http://192.168.0.90/onvif/services";
    for (int i = 0; i < size; i++) {
        std::string namespace_uri = "http://www.onvif.org/ver10/bench" + std::to_string(i) + "/wsdl";
        RixServiceInfo info{namespace_uri.data(), quorb, onvif, reinterpret_cast<gpointer>(produce_capabilities), 2, 60};
        rix_services_register_service(&info, file_name(i).c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    gchar *base = g_dir_make_tmp("rixutil-bench-XXXXXX", nullptr);
    if (!base)
        return 1;
    std::vector<rixbench::Ratio> ratios;
    for (int size : kSizes) {
        roots[size] = std::string(base) + "/" + std::to_string(size);
        g_setenv("RIXUTIL_ROOT", roots[size].c_str(), TRUE);
        register_services(size);
        register_listing(size);
        ratios.push_back(rixbench::pair_ratio(
            "listing of " + std::to_string(size) + " services, with capabilities / without", listing_name(size),
            1.2));
    }

    int status = rixbench::run_interleaved(
        argc, argv, ratios,
        {{"listing of 1000 services, per service, without capabilities",
          rixbench::pair_baseline(listing_name(kLargest)), kLargest},
         {"listing of 1000 services, per service, with capabilities",
          rixbench::pair_candidate(listing_name(kLargest)), kLargest}});

    // The producers live in this process only: the files go with the roots.
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    g_free(base);
    return status;
}
