// SPDX-License-Identifier: MIT
#include "families.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <ws_conf.h>

#include "glib_holders.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "scenario.h"
#include "service_record.h"
#include "soap_context.h"
#include "string_lists.h"

namespace soak {

namespace {

bool read_parameter(bool healthy)
{
    rix::CharPtr value(rix_util_get_parameter(kParameter));
    return value ? std::strcmp(value.get(), kParameterValue) == 0 : !healthy;
}

bool read_parameters(bool healthy)
{
    gchar *names[] = {const_cast<gchar *>(kParameter), const_cast<gchar *>("root.Soak.Missing"), nullptr};
    rix::VariantPtr value(rix_util_get_parameters(names));
    if (!value)
        return !healthy;
    return !healthy || g_variant_is_of_type(value.get(), G_VARIANT_TYPE("a{ss}"));
}

bool write_parameter(bool healthy)
{
    int result = rix_util_set_parameter(kWritable, "1");
    return result == 0 || (!healthy && result == -1);
}

bool read_property(bool healthy)
{
    rix::ErrorPtr error;
    rix::VariantPtr value(
        rix_util_get_dbus_parameter0(kPropertyBus, kPropertyPath, kPropertyInterface, "Count", rix::out(error)));
    if (!value)
        return error && !healthy;
    return !error && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_INT32) && g_variant_get_int32(value.get()) == 3;
}

bool write_property(bool healthy)
{
    gboolean written = rix_util_set_dbus_parameter(kPropertyBus, kPropertyPath,
                                                   g_variant_new("(ssv)", kPropertyInterface, "Count",
                                                                 g_variant_new_int32(3)));
    return written || !healthy;
}

bool mount_dir(bool healthy)
{
    char *dir = nullptr;
    rix::ErrorPtr error;
    if (!rix_util_get_storage_mount_dir(kStorageId, &dir, rix::out(error)))
        return error && !dir && !healthy;
    rix::CharPtr owned(dir);
    return !error && std::strcmp(dir, kMountDir) == 0;
}

bool recording_path(bool healthy)
{
    char *path = nullptr;
    rix::ErrorPtr error;
    if (!rix_util_get_onvif_recordings_config_file_path(&path, rix::out(error)))
        return error && !path && !healthy;
    rix::CharPtr owned(path);
    return !error && g_str_has_prefix(path, kMountDir);
}

bool build_fault(bool)
{
    struct soap *soap = soap_new();
    soap->version = 2;
    soap_fault_device_management(soap, 32, "relay \xe9<7>");
    char *code = nullptr, *subcode = nullptr, *sub_subcode = nullptr, *reason = nullptr;
    xsoap_get_soap_fault_message(soap, &code, &subcode, &sub_subcode, &reason);
    bool good = sub_subcode && std::strcmp(sub_subcode, "ter:RelayToken") == 0 &&
                std::strcmp(soap->fault->SOAP_ENV__Detail->__any,
                            "<SOAP-ENV:Text>relay \xef\xbf\xbd&lt;7&gt;</SOAP-ENV:Text>") == 0;
    for (char *text : {code, subcode, sub_subcode, reason})
        g_free(text);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return good;
}

bool convert_values(bool)
{
    int seconds = 0;
    gboolean failed = TRUE;
    rix::CharPtr written(rix_convert_seconds_to_xsd_duration(90061));
    return rix_parse_xsd_duration("P1DT1H1M1S", &seconds) == 0 && seconds == 90061 &&
           std::strcmp(written.get(), "P1DT1H1M1S") == 0 && string_to_gint(" -42", &failed) == -42 && !failed &&
           rix_validate_dns_name("camera.example") == 0 && rix_validate_ipv4_address("192.168.0.90", 24) == 0;
}

bool list_services(bool)
{
    GArray *services = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
    rix_services_get_services(services, TRUE);
    bool good = services->len == kRegisteredServices;
    for (guint i = 0; i < services->len; i++) {
        RixServiceInfo *info = g_array_index(services, RixServiceInfo *, i);
        good = good && info->capabilities && std::strcmp(static_cast<char *>(info->capabilities), "<cap/>") == 0;
        rixtest::free_service_record(info);
    }
    g_array_free(services, TRUE);
    return good;
}

bool send_media_events(bool healthy)
{
    bool sent = rix_send_profile_changed_event("profile_1") &&
                rix_send_configuration_changed_event("video_source_1", "VideoSource");
    return sent || !healthy;
}

// A gSOAP context for one call, SOAP 1.2 as the daemon's requests are.
class Soap : public rixtest::SoapContext {
public:
    Soap() { get()->version = 2; }
};

// Input 0's trigger state stays "closed" (the options family writes it so),
// which is idle state open; an unreadable one is -1.
bool list_digital_inputs(bool healthy)
{
    Soap soap;
    int count = -1;
    tt__DigitalInput *inputs = rix_get_digital_inputs(soap, &count);
    if (count == 0)
        return !healthy;
    if (count != 1 || !inputs || std::strcmp(inputs[0].token, "0") != 0)
        return false;
    int idle_state = *reinterpret_cast<int *>(inputs[0].IdleState);
    return idle_state == tt__DigitalIdleState__open || (!healthy && idle_state == -1);
}

// The idle states input 0 may be given, its idle state written again, and
// the options of both relays.
bool port_options(bool healthy)
{
    Soap soap;
    tmd__DigitalInputConfigurationOptions *options = rix_get_digital_input_options(soap, "0");
    bool good = options ? options->__sizeIdleState == 2 : !healthy;
    int open = tt__DigitalIdleState__open;
    tt__DigitalInput input{};
    input.token = const_cast<char *>("0");
    input.IdleState = reinterpret_cast<tt__DigitalIdleState *>(&open);
    good = good && (rix_set_digital_input_options(&input) || !healthy);
    int count = -1;
    tmd__RelayOutputOptions *relays = rix_get_relay_output_options(soap, nullptr, &count);
    if (count == 2)
        return good && relays && std::strcmp(relays[0].token, "1") == 0 && std::strcmp(relays[1].token, "2") == 0;
    return good && !healthy && count >= 0 && count < 2;
}

bool read_relay_output(bool healthy)
{
    Soap soap;
    tt__RelayOutputSettings settings{};
    if (!rix_get_relay_output(soap, "1", &settings))
        return !healthy;
    return settings.Mode == tt__RelayMode__Bistable && settings.DelayTime &&
           std::strcmp(settings.DelayTime, "PT5S") == 0 && settings.IdleState == tt__RelayIdleState__closed;
}

// Both relays, each made active and inactive in turn.
bool switch_relay_outputs(bool healthy)
{
    static std::atomic<unsigned> turn{0};
    unsigned now = turn++;
    const char *relay = now % 2 ? "1" : "2";
    return rix_set_relay_output(relay, now / 2 % 2) || !healthy;
}

// The settings that the scenario gives relay 1, written again.
bool change_relay_settings(bool healthy)
{
    Soap soap;
    tt__RelayOutputSettings settings{};
    settings.Mode = tt__RelayMode__Bistable;
    settings.DelayTime = const_cast<char *>("PT5S");
    settings.IdleState = tt__RelayIdleState__closed;
    if (rix_set_relay_output_settings(soap, "1", &settings))
        return true;
    return !healthy && soap.get()->fault;
}

using rixtest::texts_of;

// The set read from the store and written back as it was. A failed read of
// one of its lists is an empty list (the store answered no array), which is
// not written back: the set would lose its certificates.
bool round_trip_certificate_set(bool healthy)
{
    Soap soap;
    XsoapCertificateSet *set = nullptr;
    const int read = xsoap_certificate_to_xml(&set, soap, kCertificateSet);
    if (!set)
        return false;
    const std::vector<std::string> certificates = texts_of(set->certificates);
    const std::vector<std::string> authorities = texts_of(set->ca_certificates);
    const bool whole = certificates == std::vector<std::string>{"server"} &&
                       authorities == std::vector<std::string>{"root-ca"};
    if (read != 0 || !whole) {
        const bool each_whole_or_empty = (certificates.empty() || certificates[0] == "server") &&
                                         (authorities.empty() || authorities[0] == "root-ca") &&
                                         certificates.size() <= 1 && authorities.size() <= 1;
        return !healthy && each_whole_or_empty && (read == 0 || (certificates.empty() && authorities.empty()));
    }
    int status = -1;
    if (xsoap_certificate_from_xml(set, kCertificateSet, nullptr, nullptr, nullptr, &status) == 0)
        return status == 0;
    return !healthy;
}


bool convert_cipher_lists(bool)
{
    rixtest::StringList list({cipher_names[0].c_str(), cipher_names[1].c_str()});
    char *text = nullptr;
    if (xsoap_cipher_from_xml(&text, list.get()) != 0)
        return false;
    rix::CharPtr owned(text);
    Soap soap;
    XsoapStringList *back = nullptr;
    xsoap_cipher_to_xml(&back, soap, text);
    rixtest::StringList invalid({"NOT-A-CIPHER"});
    char *untouched = nullptr;
    return text == cipher_names[0] + ":" + cipher_names[1] &&
           texts_of(back) == std::vector<std::string>{cipher_names[0], cipher_names[1]} &&
           xsoap_cipher_from_xml(&untouched, invalid.get()) == 1 && !untouched;
}


bool convert_pem(bool)
{
    rix::CharPtr pem(g_strdup(server_pem.c_str()));
    char *base64 = nullptr;
    if (rix_pem_to_der_base64(&base64, pem.get()) != 0)
        return false;
    rix::CharPtr owned(base64);
    rix::CharPtr no_certificate(g_strdup("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"));
    char *untouched = nullptr;
    return base64 == server_base64 && rix_pem_to_der_base64(&untouched, no_certificate.get()) == 1 && !untouched;
}

// Audio on the device, and on the second of the two sources.
bool probe_audio(bool healthy)
{
    int disabled = rix_util_audio_service_disabled();
    return disabled == 0 || (!healthy && disabled == 1);
}

bool is_flag(int value) { return value == 0 || value == 1; }

// The PTZ camera count, kept by the library from its first read: the
// scenario's, or 0 when that read met a fault. Any later call that gives
// another count than the first seen is -1.
int ptz_cameras()
{
    static std::atomic<int> first{-1};
    int cameras = rix_util_ptz_nbr_of_cameras();
    int seen = -1;
    if (!first.compare_exchange_strong(seen, cameras) && seen != cameras)
        return -1;
    return cameras == 0 || cameras == kPtzCameras ? cameras : -1;
}

// Channel 0 is usable, channel 1's gate is shut (no fault opens it); with
// no camera kept there is no channel, so neither is switched off, but the
// service is.
bool probe_ptz_service(bool healthy)
{
    int cameras = ptz_cameras();
    int disabled = rix_util_ptz_service_disabled();
    int channel_0 = rix_util_ptz_service_disabled_channel(0);
    int channel_1 = rix_util_ptz_service_disabled_channel(1);
    if (cameras <= 0)
        return cameras == 0 && disabled == 1 && channel_0 == 0 && channel_1 == 0;
    if (channel_1 != 1)
        return false;
    return (disabled == 0 && channel_0 == 0) || (!healthy && is_flag(disabled) && is_flag(channel_0));
}

// Camera 1 moves in pan and tilt, camera 2 zooms; nothing without cameras.
bool probe_absolute_moves(bool healthy)
{
    int cameras = ptz_cameras();
    int pan_tilt = rix_util_ptz_absolutemove_pantilt_supported();
    int zoom = rix_util_ptz_absolutemove_zoom_supported();
    if (cameras <= 0)
        return cameras == 0 && pan_tilt == 0 && zoom == 0;
    return (pan_tilt == 1 && zoom == 1) || (!healthy && is_flag(pan_tilt) && is_flag(zoom));
}

bool probe_sensor_rotation(bool healthy)
{
    int supported = rix_util_sensor_rotation_supported();
    return supported == 1 || (!healthy && supported == 0);
}


// Source 0 is driven by node 1 (ptz0), never by node 2 (ptz1).
bool validate_source_and_ptz(bool healthy)
{
    return (rix_util_validate_source_and_ptz(media_store, "0", "ptz0") || !healthy) &&
           !rix_util_validate_source_and_ptz(media_store, "0", "ptz1");
}

// The tokens as a vector and as one text; a failure leaves the output alone
// and gives the reader's error.
bool media_profile_names(bool healthy)
{
    char **names = nullptr;
    rix::ErrorPtr error;
    bool good;
    if (rix_util_get_onvif_media_profiles_names_strv(&names, rix::out(error))) {
        rix::StrvPtr owned(names);
        good = !error && g_strv_length(names) == 3 && std::strcmp(names[0], "profile_0") == 0 &&
               std::strcmp(names[2], "profile_2") == 0;
    } else {
        good = !healthy && error && !names;
    }
    char *joined = nullptr;
    rix::ErrorPtr joined_error;
    if (rix_util_get_onvif_media_profiles_names(&joined, rix::out(joined_error))) {
        rix::CharPtr owned(joined);
        return good && !joined_error && std::strcmp(joined, "profile_0 profile_1 profile_2") == 0;
    }
    return good && !healthy && joined_error && !joined;
}

// Two of the three profiles use "vsc0"; a store that fails hands out fewer.
bool profile_use_count(bool healthy)
{
    int count = rix_util_get_usecount(media_store, "vsc0", "VideoSourceConfigurationToken");
    return count == 2 || (!healthy && count >= 0 && count < 2);
}

} // namespace

extern const Family kFamilies[] = {
    {"parameter read", read_parameter},
    {"parameter batch read", read_parameters},
    {"privileged parameter write", write_parameter},
    {"D-Bus property read", read_property},
    {"D-Bus property write", write_property},
    {"storage mount directory", mount_dir},
    {"recording configuration path", recording_path},
    {"fault build and read-back", build_fault},
    {"value formats", convert_values},
    {"service listing", list_services},
    {"media event send", send_media_events},
    {"digital input listing", list_digital_inputs},
    {"I/O port options", port_options},
    {"relay output read", read_relay_output},
    {"relay output switch", switch_relay_outputs},
    {"relay settings change", change_relay_settings},
    {"certificate-set round trip", round_trip_certificate_set},
    {"cipher list conversion", convert_cipher_lists},
    {"PEM conversion", convert_pem},
    {"audio probe", probe_audio},
    {"PTZ camera count and service", probe_ptz_service},
    {"PTZ absolute moves", probe_absolute_moves},
    {"sensor rotation", probe_sensor_rotation},
    {"video source and PTZ node", validate_source_and_ptz},
    {"media profile names", media_profile_names},
    {"profile use count", profile_use_count},
};
extern const size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

} // namespace soak
