/* The service listing of a registry of 50 files, with the capabilities of
 * each service produced in this process (a serialised capabilities record,
 * as the service modules produce them) against the listing without them. */
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <glib.h>

#include "ratio.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace {

constexpr int kServices = 50;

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

void list_services(benchmark::State &state, gboolean with_capabilities)
{
    for (auto _ : state) {
        GArray *services = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
        rix_services_get_services(services, with_capabilities);
        if (services->len != kServices)
            state.SkipWithError("the listing lost services");
        for (guint i = 0; i < services->len; i++) {
            RixServiceInfo *info = g_array_index(services, RixServiceInfo *, i);
            g_free(info->namespace_uri);
            g_free(info->quorb_xaddr);
            g_free(info->onvif_xaddr);
            g_free(info->capabilities);
            g_free(info);
        }
        g_array_free(services, TRUE);
    }
}

void BM_ListServices(benchmark::State &state) { list_services(state, FALSE); }
void BM_ListServicesWithCapabilities(benchmark::State &state) { list_services(state, TRUE); }
BENCHMARK(BM_ListServices);
BENCHMARK(BM_ListServicesWithCapabilities);

std::string file_name(int index) { return "service" + std::to_string(index) + ".conf"; }

void register_services()
{
    char quorb[] = "http://quorb/onvif/services";
    char onvif[] = "http://192.168.0.90/onvif/services";
    for (int i = 0; i < kServices; i++) {
        std::string namespace_uri = "http://www.onvif.org/ver10/bench" + std::to_string(i) + "/wsdl";
        RixServiceInfo info{namespace_uri.data(), quorb, onvif, reinterpret_cast<gpointer>(produce_capabilities), 2, 60};
        rix_services_register_service(&info, file_name(i).c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    gchar *root = g_dir_make_tmp("rixutil-bench-XXXXXX", nullptr);
    if (!root)
        return 1;
    g_setenv("RIXUTIL_ROOT", root, TRUE);
    register_services();

    int status = rixbench::run(argc, argv,
                               {{"listing of 50 services, with capabilities vs without", "BM_ListServices",
                                 "BM_ListServicesWithCapabilities", 0}});

    for (int i = 0; i < kServices; i++)
        rix_services_unregister_service(file_name(i).c_str());
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    g_free(root);
    return status;
}
