// SPDX-License-Identifier: MIT
#include "onvif/service_registration.h"

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/capabilities.h"

namespace rixdevice {

namespace {

// Enters the daemon's ONVIF services in librixutil's service registry and takes them out again.
// queue_service_registration() keeps the address and hands register_services() to the library as a
// start-up function; that function describes each service with its namespace, its URLs, a registry
// file name and, except for PTZ, a function that produces its capability text.
// unregister_services() works from the same file names and from g_ptz_registered, so it depends on
// what the registration recorded.
constexpr const char *kDeviceNamespace = "http://www.onvif.org/ver10/device/wsdl";
constexpr const char *kDeviceIONamespace = "http://www.onvif.org/ver10/deviceIO/wsdl";
constexpr const char *kDeviceFile = "device.conf";
constexpr const char *kDeviceIOFile = "deviceio.conf";
constexpr const char *kMediaNamespace = "http://www.onvif.org/ver10/media/wsdl";
constexpr const char *kMediaFile = "media.conf";
constexpr const char *kPtzNamespace = "http://www.onvif.org/ver20/ptz/wsdl";
constexpr const char *kPtzFile = "ptz.conf";

std::string g_address;
// unregister_services() uses this kept answer instead of asking ptz_offered() again, so that the
// PTZ file is removed only if the service was registered.
bool g_ptz_registered = false;

// The registry's serialiser and writer of a record of type T: gSOAP's
// generated functions of T, behind the untyped signatures.
template <typename T, void (*Serialize)(struct soap *, const T *)>
void serialize_record(struct soap *soap, const void *object)
{
    // The cast is unchecked: the object must be a T, which capability_text() ensures by choosing
    // this function with the type of the record it built.
    Serialize(soap, static_cast<const T *>(object));
}

template <typename T, int (*Put)(struct soap *, const T *, const char *, const char *)>
int put_record(struct soap *soap, const void *object, const char *tag, const char *type)
{
    return Put(soap, static_cast<const T *>(object), tag, type);
}

// The capability text of a service: its record, built by @Build in a
// context of its own, serialised under element @tag.
template <typename T, T *(*Build)(struct soap *), void (*Serialize)(struct soap *, const T *),
          int (*Put)(struct soap *, const T *, const char *, const char *)>
char *capability_text(const char *prefix, const char *namespace_uri, const char *tag)
{
    struct soap *soap = soap_new();
    if (!soap)
        return nullptr;
    T *record = Build(soap);
    char *text = record ? rix_serialize_capabilities(prefix, namespace_uri, record, tag,
                                                     serialize_record<T, Serialize>, put_record<T, Put>)
                        : nullptr;
    // The record was built in this context, so it has to be serialised before the context is
    // emptied and freed. The order matters: soap_destroy() deletes C++ objects, soap_end()
    // releases the remaining managed memory, and soap_free() ends the context itself. A record
    // that could not be built takes the same way out and gives null.
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return text;
}

char *device_capabilities()
{
    return capability_text<tds__DeviceServiceCapabilities, device_service_capabilities,
                           soap_serialize_tds__DeviceServiceCapabilities, soap_put_tds__DeviceServiceCapabilities>(
        "tds", kDeviceNamespace, "tds:Capabilities");
}

char *device_io_capabilities()
{
    return capability_text<tmd__Capabilities, device_io_service_capabilities, soap_serialize_tmd__Capabilities,
                           soap_put_tmd__Capabilities>("tmd", kDeviceIONamespace, "tmd:Capabilities");
}

char *media_capabilities()
{
    return capability_text<trt__Capabilities, media_service_capabilities, soap_serialize_trt__Capabilities,
                           soap_put_trt__Capabilities>("trt", kMediaNamespace, "trt:Capabilities");
}

void register_service(const char *namespace_uri, const char *path, RixCapabilityProducer producer,
                      const char *file_name)
{
    // Address and path are simply joined, so the path has to bring its leading slash.
    std::string xaddr = g_address + path;
    std::string quorb_xaddr = std::string("http://quorb0") + path;
    // The structure takes plain char pointers, hence the casts. Its two URLs point into the local
    // strings above and are valid only until this function returns.
    RixServiceInfo info = {const_cast<char *>(namespace_uri), const_cast<char *>(quorb_xaddr.c_str()),
                           const_cast<char *>(xaddr.c_str()), reinterpret_cast<gpointer>(producer), 2, 60};
    rix_services_register_service(&info, file_name);
}

void register_services()
{
    register_service(kDeviceNamespace, rix_util_device_xaddr_path(), device_capabilities, kDeviceFile);
    // Shares the device service's path; the namespace and the registry file tell the two entries
    // apart.
    register_service(kDeviceIONamespace, rix_util_device_xaddr_path(), device_io_capabilities, kDeviceIOFile);
    register_service(kMediaNamespace, rix_util_media_xaddr_path(), media_capabilities, kMediaFile);
    // The PTZ service is listed only on a camera that has a PTZ camera to
    // move; it has no capabilities of its own here.
    g_ptz_registered = ptz_offered();
    if (g_ptz_registered)
        register_service(kPtzNamespace, rix_util_ptz_xaddr_path(), nullptr, kPtzFile);
}

} // namespace

void queue_service_registration(const std::string &address)
{
    // Must be set before the callback is handed over, as register_service() builds xaddr from it.
    g_address = address;
    rix_services_register_init(register_services);
}

void unregister_services()
{
    rix_services_unregister_service(kDeviceFile);
    rix_services_unregister_service(kDeviceIOFile);
    rix_services_unregister_service(kMediaFile);
    if (g_ptz_registered)
        rix_services_unregister_service(kPtzFile);
}

} // namespace rixdevice
