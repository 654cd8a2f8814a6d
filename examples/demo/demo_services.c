/* SPDX-License-Identifier: MIT */
#include "demo.h"
#include "demo_soap.h"
#include "rixutil.h"

/* The services of the simulated camera, as its service modules register
 * them. */
typedef struct DemoService {
    const char *namespace_uri;
    const char *file_name;
    /* A function instead of a string, since the table is a static initialiser and the paths come
       from library calls. */
    const char *(*path)(void);
    int ver_major, ver_minor;
    /* Makes the capabilities as XML text; NULL for a service that is registered without any. */
    RixCapabilityProducer producer;
} DemoService;

static char *serialize_capabilities(const char *name, int maximum_number)
{
    int supported = 1;
    /* Writable arrays, because the record's items are char * and not const char *. They and the
       record live on this stack frame, so they serve only until the serialiser call returns. */
    char rtsp[] = "RTP/RTSP/TCP";
    char multicast[] = "RTP/Multicast";
    char *items[] = {rtsp, multicast};
    /* The 2 is the number of entries in items and has to change along with that array. */
    DemoCapabilities capabilities = {&supported, maximum_number, (char *)name, 2, items};
    return rix_serialize_capabilities("rixcap", "http://www.zorv.com/rix/capabilities", &capabilities,
                                      "rixcap:Capabilities", demo_serialize_capabilities,
                                      demo_put_capabilities);
}

static char *media_capabilities(void)
{
    return serialize_capabilities("Media", 16);
}

static char *event_capabilities(void)
{
    return serialize_capabilities(NULL, 8);
}

static const DemoService demo_services_table[] = {
    {"http://www.onvif.org/ver10/device/wsdl", "device.conf", rix_util_device_xaddr_path, 2, 60, NULL},
    {"http://www.onvif.org/ver10/media/wsdl", "media.conf", rix_util_media_xaddr_path, 2, 60, media_capabilities},
    {"http://www.onvif.org/ver10/events/wsdl", "events.conf", rix_util_event_xaddr_path, 2, 60, event_capabilities},
    {"http://www.onvif.org/ver20/imaging/wsdl", "imaging.conf", rix_util_imaging_xaddr_path, 2, 50, NULL},
};
#define N_DEMO_SERVICES (sizeof demo_services_table / sizeof demo_services_table[0])

static void register_services(struct soap *soap)
{
    for (size_t i = 0; i < N_DEMO_SERVICES; i++) {
        const DemoService *service = &demo_services_table[i];
        /* The address is built from the one stored in the context's user data, so demo_services()
           sets that before registering. */
        char *onvif_xaddr = rix_util_build_http_url(soap, service->path());
        char *quorb_xaddr = g_strconcat("http://quorb0", service->path(), NULL);
        /* The capabilities slot carries the producer function at registration, whereas
           print_listing() reads the same slot as finished XML text. */
        RixServiceInfo info = {(char *)service->namespace_uri, quorb_xaddr, onvif_xaddr,
                               (gpointer)service->producer, service->ver_major, service->ver_minor};
        /* info is on the stack and its two addresses are freed below, so the record handed over
           lasts only for this call. */
        rix_services_register_service(&info, service->file_name);
        printf("registered %-13s %s\n", service->file_name, onvif_xaddr);
        g_free(quorb_xaddr);
        g_free(onvif_xaddr);
    }
}

static void print_listing(void)
{
    /* The array holds pointers, so g_array_free() releases just the pointer block; the loop below
       has to free every record and its strings. */
    GArray *services = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
    rix_services_get_services(services, TRUE);
    printf("rix_services_get_services: %u services\n", services->len);
    for (guint i = 0; i < services->len; i++) {
        RixServiceInfo *info = g_array_index(services, RixServiceInfo *, i);
        printf("  %s version %d.%d\n    XAddr %s (quorb %s)\n", info->namespace, info->ver_major,
               info->ver_minor, info->onvif_xaddr, info->quorb_xaddr);
        /* Optional: a service may come without capabilities, and then only its addresses and
           version are printed. */
        if (info->capabilities)
            printf("    capabilities (after the declaration):%s\n", (char *)info->capabilities);
        g_free(info->namespace);
        g_free(info->quorb_xaddr);
        g_free(info->onvif_xaddr);
        g_free(info->capabilities);
        g_free(info);
    }
    g_array_free(services, TRUE);
}

void demo_services(void)
{
    DEMO_SECTION("service addresses");
    struct soap *soap = xsoap_new();
    if (!soap)
        return;
    /* The user data has to exist before the address is put into it, and the address before any URL
       is built. */
    rix_create_soap_userdata(soap);
    rix_set_wsscheme_addr_userdata(soap, g_strdup("http://192.168.0.90"));
    char *device_url = rix_util_build_http_url(soap, rix_util_device_xaddr_path());
    char *services_url = rix_util_build_http_url(soap, rix_util_media_xaddr_path());
    printf("device management: %s\nother services:    %s\n", device_url, services_url);
    g_free(device_url);
    g_free(services_url);

    DEMO_SECTION("service registry");
    if (!g_getenv("RIXUTIL_ROOT")) {
        printf("RIXUTIL_ROOT is not set: the registry is shown only under tools/demo\n");
    } else {
        register_services(soap);
        print_listing();
        /* Uses the same file names as the registration, so the demo's entries are taken out again
           after the listing. */
        for (size_t i = 0; i < N_DEMO_SERVICES; i++)
            rix_services_unregister_service(demo_services_table[i].file_name);
    }
    /* Goes first because it reaches the user data through the context, which the next call frees. */
    rix_free_soap_userdata(soap);
    demo_soap_free(soap);

    DEMO_SECTION("capability serialisation");
    /* Works after the context is gone, since serialize_capabilities() takes none. The NULL name
       gives a nil element in the output. */
    char *xml = serialize_capabilities(NULL, 4);
    printf("rix_serialize_capabilities, a record without a name:\n%s\n", xml);
    g_free(xml);
}
