#include "onvif/capabilities.h"

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/media_profile_store.h"
#include "onvif/operation_support.h"

namespace rixdevice {

namespace {

enum xsd__boolean *flag(struct soap *soap, bool value)
{
    auto *record = new_record<enum xsd__boolean>(soap);
    *record = value ? xsd__boolean__true_ : xsd__boolean__false_;
    return record;
}

} // namespace

bool ptz_offered()
{
    return rix_util_ptz_service_disabled() == 0;
}

int audio_sources()
{
    if (rix_util_audio_service_disabled() != 0)
        return 0;
    GVariant *count = rix_util_get_dbus_parameter("com.zorv.AudioControl", "/com/zorv/AudioControl",
                                                  "com.zorv.Configuration.Legacy", "NbrOfSources");
    int sources = count && g_variant_is_of_type(count, G_VARIANT_TYPE_INT32) ? g_variant_get_int32(count) : 0;
    if (count)
        g_variant_unref(count);
    return sources > 0 ? sources : 0;
}

// Digest UsernameTokens are the one way to authenticate; the daemon offers
// none of the optional network and system features.
struct tds__DeviceServiceCapabilities *device_service_capabilities(struct soap *soap)
{
    auto *capabilities = new_record<struct tds__DeviceServiceCapabilities>(soap);
    auto *network = capabilities->Network = new_record<struct tds__NetworkCapabilities>(soap);
    network->IPFilter = network->ZeroConfiguration = network->IPVersion6 = network->DynDNS = flag(soap, false);
    auto *security = capabilities->Security = new_record<struct tds__SecurityCapabilities>(soap);
    security->UsernameToken = flag(soap, true);
    security->HttpDigest = flag(soap, false);
    auto *system = capabilities->System = new_record<struct tds__SystemCapabilities>(soap);
    system->DiscoveryResolve = system->DiscoveryBye = system->RemoteDiscovery = system->SystemBackup =
        system->SystemLogging = flag(soap, false);
    capabilities->Misc = new_record<struct tds__MiscCapabilities>(soap);
    return capabilities;
}

// The camera's relays, inputs and audio sources; the video sources are the
// media service's, and there is no serial port.
struct tmd__Capabilities *device_io_service_capabilities(struct soap *soap)
{
    auto *capabilities = new_record<struct tmd__Capabilities>(soap);
    capabilities->RelayOutputs = rix_get_number_of_relay_outputs();
    capabilities->DigitalInputs = rix_get_number_of_digital_inputs();
    capabilities->DigitalInputOptions = xsd__boolean__true_;
    capabilities->AudioSources = audio_sources();
    return capabilities;
}

// Clients may create profiles beside the camera's fixed ones, up to the
// store's limit; no stream or snapshot is served.
struct trt__Capabilities *media_service_capabilities(struct soap *soap)
{
    auto *capabilities = new_record<struct trt__Capabilities>(soap);
    capabilities->ProfileCapabilities = new_record<struct trt__ProfileCapabilities>(soap);
    capabilities->ProfileCapabilities->MaximumNumberOfProfiles = new_record<int>(soap);
    *capabilities->ProfileCapabilities->MaximumNumberOfProfiles = kMaxMediaProfiles;
    auto *streaming = capabilities->StreamingCapabilities = new_record<struct trt__StreamingCapabilities>(soap);
    streaming->RTPMulticast = streaming->RTP_USCORETCP = streaming->RTP_USCORERTSP_USCORETCP = flag(soap, false);
    streaming->NoRTSPStreaming = flag(soap, true);
    capabilities->SnapshotUri = flag(soap, false);
    capabilities->Rotation = flag(soap, rix_util_sensor_rotation_supported() == 1);
    return capabilities;
}

} // namespace rixdevice
