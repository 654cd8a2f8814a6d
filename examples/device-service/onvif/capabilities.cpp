// SPDX-License-Identifier: MIT
#include "onvif/capabilities.h"

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/media_profile_store.h"
#include "onvif/operation_support.h"

namespace rixdevice {

namespace {

// NULL when context memory runs out.
enum xsd__boolean *flag(struct soap *soap, bool value)
{
    // Optional members are pointers in gSOAP, and a null one is left out of the answer. Stating
    // "false" therefore takes a record of its own, just as "true" does.
    auto *record = new_record<enum xsd__boolean>(soap);
    if (record)
        *record = value ? xsd__boolean__true_ : xsd__boolean__false_;
    return record;
}

} // namespace

bool ptz_offered()
{
    // The library reports whether PTZ is disabled, so the sense is turned round here: 0 means
    // offered, and any other value means not offered.
    return rix_util_ptz_service_disabled() == 0;
}

int audio_sources()
{
    // Checked first, so that a switched-off audio service costs no D-Bus call.
    if (rix_util_audio_service_disabled() != 0)
        return 0;
    GVariant *count = rix_util_get_dbus_parameter("com.zorv.AudioControl", "/com/zorv/AudioControl",
                                                  "com.zorv.Configuration.Legacy", "NbrOfSources");
    // g_variant_get_int32 may be called only on an int32 value, so the type is tested before the
    // read. A missing value or one of another type counts as 0 sources.
    int sources = count && g_variant_is_of_type(count, G_VARIANT_TYPE_INT32) ? g_variant_get_int32(count) : 0;
    // The reference belongs to this function and is dropped once the number has been copied out.
    if (count)
        g_variant_unref(count);
    // A negative count is answered as 0.
    return sources > 0 ? sources : 0;
}

// Digest UsernameTokens are the one way to authenticate; the daemon offers
// none of the optional network and system features.
struct tds__DeviceServiceCapabilities *device_service_capabilities(struct soap *soap)
{
    auto *capabilities = new_record<struct tds__DeviceServiceCapabilities>(soap);
    auto *network = new_record<struct tds__NetworkCapabilities>(soap);
    auto *security = new_record<struct tds__SecurityCapabilities>(soap);
    auto *system = new_record<struct tds__SystemCapabilities>(soap);
    auto *misc = new_record<struct tds__MiscCapabilities>(soap);
    // One "no" and one "yes" record serve all the members below, which share the pointer. Writing
    // through one member would change the others, so a flag that is to vary needs a record of its
    // own, as rotation has in media_service_capabilities.
    enum xsd__boolean *no = flag(soap, false), *yes = flag(soap, true);
    // The allocations are tested together before any is used. On failure those that succeeded are
    // not released here: they belong to the context's memory.
    if (!capabilities || !network || !security || !system || !misc || !no || !yes)
        return nullptr;
    capabilities->Network = network;
    network->IPFilter = network->ZeroConfiguration = network->IPVersion6 = network->DynDNS = no;
    capabilities->Security = security;
    security->UsernameToken = yes;
    security->HttpDigest = no;
    capabilities->System = system;
    system->DiscoveryResolve = system->DiscoveryBye = system->RemoteDiscovery = system->SystemBackup =
        system->SystemLogging = no;
    capabilities->Misc = misc;
    return capabilities;
}

// The camera's relays, inputs and audio sources; the video sources are the
// media service's, and there is no serial port.
struct tmd__Capabilities *device_io_service_capabilities(struct soap *soap)
{
    auto *capabilities = new_record<struct tmd__Capabilities>(soap);
    if (!capabilities)
        return nullptr;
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
    auto *profiles = new_record<struct trt__ProfileCapabilities>(soap);
    // The limit is an optional member held by pointer, so the number needs a record in context
    // memory; the address of a local or of the constant would not do.
    auto *most = new_record<int>(soap);
    auto *streaming = new_record<struct trt__StreamingCapabilities>(soap);
    // Only the answer 1 counts as support for rotation; any other value is reported as false.
    enum xsd__boolean *no = flag(soap, false), *yes = flag(soap, true),
                      *rotation = flag(soap, rix_util_sensor_rotation_supported() == 1);
    if (!capabilities || !profiles || !most || !streaming || !no || !yes || !rotation)
        return nullptr;
    capabilities->ProfileCapabilities = profiles;
    profiles->MaximumNumberOfProfiles = most;
    *most = kMaxMediaProfiles;
    capabilities->StreamingCapabilities = streaming;
    streaming->RTPMulticast = streaming->RTP_USCORETCP = streaming->RTP_USCORERTSP_USCORETCP = no;
    // This member is phrased as a negative, so "yes" here agrees with the "no" given to the three
    // transports above.
    streaming->NoRTSPStreaming = yes;
    capabilities->SnapshotUri = no;
    capabilities->Rotation = rotation;
    return capabilities;
}

} // namespace rixdevice
