/*
 * Enters two services in the library's registry and removes them again. queue_service_registration
 * stores the address and hands register_services to the library, which calls it back to register
 * each service with a producer function. A producer builds a capabilities record on its stack and
 * has the library turn it into text through gSOAP's generated functions.
 */
#include "service_registration.h"

#include "rixdeviceH.h"
#include "rixutil.h"

namespace rixdevice {

namespace {

constexpr const char *kDeviceNamespace = "http://www.onvif.org/ver10/device/wsdl";
constexpr const char *kDeviceIONamespace = "http://www.onvif.org/ver10/deviceIO/wsdl";
// These names tie registration to removal: unregister_services finds an entry by the same file
// name that register_service gave it.
constexpr const char *kDeviceFile = "device.conf";
constexpr const char *kDeviceIOFile = "deviceio.conf";

// The start-up callback takes no arguments, so the address reaches it through this variable.
std::string g_address;

// The registry's serialiser and writer of a record of type T: gSOAP's
// generated functions of T, behind the untyped signatures.
template <typename T, void (*Serialize)(struct soap *, const T *)>
void serialize_record(struct soap *soap, const void *object)
{
    Serialize(soap, static_cast<const T *>(object));
}

// Put is a template argument, so each instance is a plain function that fits the library's
// callback type. The cast is unchecked: object must really point to a T, which holds as long as
// the record and the template arguments at the call name the same type.
template <typename T, int (*Put)(struct soap *, const T *, const char *, const char *)>
int put_record(struct soap *soap, const void *object, const char *tag, const char *type)
{
    return Put(soap, static_cast<const T *>(object), tag, type);
}

char *device_capabilities()
{
    // The flags in the records are pointers, and these two locals serve them all. A flag pointing
    // to no is written as false, while one left null is omitted. The locals and the nested records
    // only have to last until rix_serialize_capabilities returns.
    enum xsd__boolean yes = xsd__boolean__true_, no = xsd__boolean__false_;
    struct tds__NetworkCapabilities network = {};
    network.IPFilter = &no;
    network.ZeroConfiguration = &no;
    network.IPVersion6 = &no;
    network.DynDNS = &no;
    struct tds__SecurityCapabilities security = {};
    security.UsernameToken = &yes;
    security.HttpDigest = &no;
    struct tds__SystemCapabilities system = {};
    system.DiscoveryResolve = &no;
    system.DiscoveryBye = &no;
    system.RemoteDiscovery = &no;
    system.SystemBackup = &no;
    system.SystemLogging = &no;
    system.FirmwareUpgrade = &no;
    struct tds__DeviceServiceCapabilities capabilities = {};
    capabilities.Network = &network;
    capabilities.Security = &security;
    capabilities.System = &system;
    return rix_serialize_capabilities(
        "tds", kDeviceNamespace, &capabilities, "tds:Capabilities",
        serialize_record<tds__DeviceServiceCapabilities, soap_serialize_tds__DeviceServiceCapabilities>,
        put_record<tds__DeviceServiceCapabilities, soap_put_tds__DeviceServiceCapabilities>);
}

// The camera's relays and inputs, counted anew for every listing; the
// reference daemon serves no media, audio or serial ports.
char *device_io_capabilities()
{
    struct tmd__DeviceIOServiceCapabilities capabilities = {};
    capabilities.RelayOutputs = rix_get_number_of_relay_outputs();
    capabilities.DigitalInputs = rix_get_number_of_digital_inputs();
    capabilities.DigitalInputOptions = xsd__boolean__true_;
    return rix_serialize_capabilities(
        "tmd", kDeviceIONamespace, &capabilities, "tmd:Capabilities",
        serialize_record<tmd__DeviceIOServiceCapabilities, soap_serialize_tmd__DeviceIOServiceCapabilities>,
        put_record<tmd__DeviceIOServiceCapabilities, soap_put_tmd__DeviceIOServiceCapabilities>);
}

void register_service(const char *namespace_uri, const char *path, RixCapabilityProducer producer,
                      const char *file_name)
{
    // One path gives two URLs, differing only in their start: the daemon's own address and the
    // quorb0 host.
    std::string xaddr = g_address + path;
    std::string quorb_xaddr = std::string("http://quorb0") + path;
    // The record has untyped and non-const members, hence the casts. Here it carries the
    // producer's address where __tds__GetServices later reads finished text.
    RixServiceInfo info = {const_cast<char *>(namespace_uri), const_cast<char *>(quorb_xaddr.c_str()),
                           const_cast<char *>(xaddr.c_str()), reinterpret_cast<gpointer>(producer), 2, 60};
    rix_services_register_service(&info, file_name);
}

void register_services()
{
    // Both services share one path and differ by namespace, producer and file.
    register_service(kDeviceNamespace, rix_util_device_xaddr_path(), device_capabilities, kDeviceFile);
    register_service(kDeviceIONamespace, rix_util_device_xaddr_path(), device_io_capabilities, kDeviceIOFile);
}

} // namespace

void queue_service_registration(const std::string &address)
{
    // Set before the callback is handed over, since register_service builds its URLs from it.
    g_address = address;
    rix_services_register_init(register_services);
}

void unregister_services()
{
    rix_services_unregister_service(kDeviceFile);
    rix_services_unregister_service(kDeviceIOFile);
}

} // namespace rixdevice
