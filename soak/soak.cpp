/* The soak: threads making mixed calls of every family against the simulated
 * camera for a bounded time while another thread arms and disarms its faults
 * at random (an absent service, error answers, busy answers, replies of the
 * wrong type, slow answers, failures of the platform's stores and file
 * reader, the lens selection service gone). Every call must give a result
 * that its contract allows; at the end, with the faults cleared, every family must answer
 * normally again. Reports calls per second and the resident size after the
 * warm-up and at the end; run under AddressSanitizer by tools/soak, which
 * also checks for leaks at exit.
 *   rix-soak [SECONDS] [THREADS]
 * A family is one line of kFamilies: a name and a call that says whether its
 * result was one of those its contract allows. */
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <cert_set_control.h>
#include <param_file_control.h>
#include <ws_conf.h>
#include <ws_conf_control.h>

#include "audio_control.h"

#include "glib_holders.h"
#include "io_ports.h"
#include "lens_selection.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "service_record.h"
#include "simulated_camera.h"
#include "soap_context.h"
#include "string_lists.h"
#include "supported_ciphers.h"

namespace {

using rixsim::Fault;

constexpr const char *kParameter = "root.Soak.Value";
constexpr const char *kParameterValue = "soak";
constexpr const char *kWritable = "root.Soak.Written";
constexpr const char *kStorageId = "SD_DISK";
constexpr const char *kMountDir = "/mnt/SD_DISK";
constexpr const char *kPropertyBus = "com.zorv.Soak";
constexpr const char *kPropertyPath = "/com/zorv/Soak";
constexpr const char *kPropertyInterface = "com.zorv.Soak.Thing";
constexpr int kRegisteredServices = 3;
constexpr unsigned kInput = 0;
constexpr unsigned kBistableRelay = 1;
constexpr unsigned kMonostableRelay = 2;
constexpr const char *kCertificateSet = "https";
constexpr int kPtzCameras = 2;

// Each call says whether its result is one that the contract allows; with
// @healthy (no fault armed) only the normal answer is.
using Call = bool (*)(bool healthy);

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

// Two names that this machine's OpenSSL supports, taken at the start.
std::vector<std::string> cipher_names;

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

// The server certificate's PEM text and its body in one line.
std::string server_pem, server_base64;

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

// The media configuration's store, open for the whole run.
WsConf *media_store = nullptr;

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

struct Family {
    const char *name;
    Call call;
};

const Family kFamilies[] = {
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
constexpr size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

// The methods whose answers the armer spoils, with the service that answers
// them (the properties' calls go to several), and the services it removes.
struct FaultyMethod {
    const char *interface;
    const char *method;
    const char *bus_name;
};
const FaultyMethod kFaultyMethods[] = {
    {rixsim::kParameterInterface, "GetParameter", rixsim::kParameterBusName},
    {rixsim::kParameterInterface, "GetParameters", rixsim::kParameterBusName},
    {rixsim::kParameterInterface, "SimSetParameter", rixsim::kParameterBusName},
    {rixsim::kStorageInterface, "GetStorageInfo", rixsim::kStorageBusName},
    {rixsim::kPropertiesInterface, "Get", rixsim::kLegacyIOBusName},
    {rixsim::kPropertiesInterface, "Get", rixsim::kAudioBusName},
    {rixsim::kPropertiesInterface, "Set", kPropertyBus},
    {rixsim::kIOControlInterface, "GetNbrPorts", rixsim::kIOControlBusName},
    {rixsim::kIOControlInterface, "GetPortProps", rixsim::kIOControlBusName},
    {rixsim::kIOControlInterface, "StartActionSequence", rixsim::kIOControlBusName},
    {rixsim::kIOControlInterface, "SetState", rixsim::kIOControlBusName},
    {rixsim::kIOControlInterface, "GetState", rixsim::kIOControlBusName},
};
const char *const kRemovableServices[] = {rixsim::kParameterBusName, rixsim::kStorageBusName, kPropertyBus,
                                          rixsim::kIOControlBusName, rixsim::kLegacyIOBusName,
                                          rixsim::kAudioBusName};
// The store's calls that the armer makes fail (the others cannot).
const CertSetCall kFailingStoreCalls[] = {CERT_SET_CALL_INIT,      CERT_SET_CALL_LOOKUP,      CERT_SET_CALL_COPY_SET,
                                          CERT_SET_CALL_IS_CERT,   CERT_SET_CALL_IS_CA,       CERT_SET_CALL_INSERT_CERT,
                                          CERT_SET_CALL_INSERT_CA, CERT_SET_CALL_WRITE,       CERT_SET_CALL_GET_CERT,
                                          CERT_SET_CALL_GET_CA};
const WsConfCall kWsConfCalls[] = {WS_CONF_CALL_FIND_GRP_BY_TOKEN, WS_CONF_CALL_GET_INT_VALUE,
                                   WS_CONF_CALL_GET_GROUP_SIZE, WS_CONF_CALL_GET_ALL_TOKENS,
                                   WS_CONF_CALL_GET_STR_VALUE_BY_TOKEN};
const ParamFileCall kParamFileCalls[] = {PARAM_FILE_CALL_GET_ALL_GROUPS, PARAM_FILE_CALL_GET_KEY_VALUE_PAIRS};

Fault random_fault(std::mt19937 &random, const FaultyMethod &target)
{
    switch (random() % 5) {
    case 0:
        return Fault::error("com.zorv.Error.Failed", "failed");
    case 1:
        return Fault::error(target.bus_name == rixsim::kIOControlBusName ? rixsim::kIOControlBusy
                                                                         : "com.zorv.Error.Busy",
                            "busy");
    case 2:
        return Fault::wrong_type(g_variant_new("(iu)", 7, 8u));
    case 3:
        return Fault::absent(target.bus_name);
    default:
        return Fault::slow(50 + random() % 200);
    }
}

// Takes a service off the bus for a while; the lens selection service, which
// the bus starts, stops being activatable meanwhile.
void withdraw_service(rixsim::Simulator &sim, std::mt19937 &random)
{
    const size_t pick = random() % (G_N_ELEMENTS(kRemovableServices) + 1);
    const gulong absence = 20000 + random() % 80000;
    if (pick == G_N_ELEMENTS(kRemovableServices)) {
        sim.set_activatable(rixsim::kLensSelectionBusName, false);
        g_usleep(absence);
        rixsim::install_lens_selection(sim, "false");
        return;
    }
    sim.set_service_present(kRemovableServices[pick], false);
    g_usleep(absence);
    sim.set_service_present(kRemovableServices[pick], true);
}

// Makes one call of a platform stand-in fail (the configuration store and
// the file reader after a few more successes), or lets the stand-in work
// again.
void fail_platform_call(std::mt19937 &random)
{
    const bool fail = random() % 2;
    switch (random() % 3) {
    case 0: {
        CertSetCall call = kFailingStoreCalls[random() % G_N_ELEMENTS(kFailingStoreCalls)];
        cert_set_control_fail(call, fail ? 1 + static_cast<int>(random() % 5) : 0);
        break;
    }
    case 1:
        if (fail)
            ws_conf_control_fail(kWsConfCalls[random() % G_N_ELEMENTS(kWsConfCalls)], random() % 3);
        else
            ws_conf_control_reset();
        break;
    default:
        if (fail)
            param_file_control_fail(kParamFileCalls[random() % G_N_ELEMENTS(kParamFileCalls)], random() % 3);
        else
            param_file_control_reset();
    }
}

void arm_faults(rixsim::Simulator &sim, const std::atomic<bool> &running)
{
    std::mt19937 random(20240611);
    while (running) {
        if (random() % 5 == 0) {
            withdraw_service(sim, random);
        } else if (random() % 3 == 0) {
            fail_platform_call(random);
        } else {
            const FaultyMethod &target = kFaultyMethods[random() % G_N_ELEMENTS(kFaultyMethods)];
            if (random() % 2)
                sim.arm_fault(target.interface, target.method, random_fault(random, target));
            else
                sim.clear_fault(target.interface, target.method);
        }
        g_usleep(10000 + random() % 40000);
        // The logs would grow for the whole run.
        sim.clear_calls();
        cert_set_control_take_calls(nullptr, 0);
    }
    sim.clear_faults();
    cert_set_control_reset();
    ws_conf_control_reset();
    param_file_control_reset();
    for (const char *service : kRemovableServices)
        sim.set_service_present(service, true);
}

long resident_kib()
{
    long pages = 0, resident = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::atomic<unsigned> criticals{0};

// The library's messages about failed calls are expected while faults are
// armed; a critical (a caller error) never is.
GLogWriterOutput count_criticals(GLogLevelFlags level, const GLogField *fields, gsize n_fields, gpointer)
{
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
        criticals++;
        g_log_writer_standard_streams(level, fields, n_fields, nullptr);
    }
    return G_LOG_WRITER_HANDLED;
}

char *produce_capabilities() { return g_strdup("<?xml version=\"1.0\"?><cap/>"); }

void set_scenario(rixsim::Simulator &sim)
{
    sim.reset();
    sim.set_parameter(kParameter, kParameterValue);
    sim.set_parameter(kWritable, "0");
    sim.set_parameter("root.Recording.DefaultDiskId", kStorageId);
    sim.set_storage({kStorageId, kMountDir});
    sim.set_property(kPropertyBus, kPropertyPath, kPropertyInterface, "Count", g_variant_new_int32(3));

    rixsim::IoPort input;
    input.index = kInput;
    input.direction = "input";
    input.trig = "closed";
    rixsim::set_io_port(sim, input);
    for (auto [index, mode] : {std::pair{kBistableRelay, "bistable"}, std::pair{kMonostableRelay, "monostable"}}) {
        rixsim::IoPort relay;
        relay.index = index;
        relay.direction = "output";
        relay.mode = mode;
        relay.delay_time = index == kBistableRelay ? "5" : "1";
        relay.active = "open";
        rixsim::set_io_port(sim, relay);
    }

    sim.set_parameter("root.Properties.Audio.Audio", "yes");
    rixsim::set_audio_sources(sim, {false, true});
    rixsim::install_lens_selection(sim, "false");
    const std::pair<const char *, const char *> ptz[] = {
        {"root.PTZ.NbrOfCameras", "2"},
        {"root.PTZ.ImageSource.I0.PTZEnabled", "true"},
        {"root.PTZ.ImageSource.I1.PTZEnabled", "false"},
        {"root.PTZ.PTZDriverStatuses.Driver1Status", "3"},
        {"root.PTZ.PTZDriverStatuses.Driver2Status", "3"},
        {"root.PTZ.Support.S1.AbsolutePan", "true"},
        {"root.PTZ.Support.S1.AbsoluteTilt", "true"},
        {"root.PTZ.Support.S2.AbsoluteZoom", "true"},
    };
    for (const auto &[name, value] : ptz)
        sim.set_parameter(name, value);
}

std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// The certificate-set store below @root: the test certificates, and the set
// that the round trips read and write.
void fill_certificate_store(const std::string &root)
{
    namespace fs = std::filesystem;
    fs::create_directories(root + CERT_SET_CERTIFICATE_DIR);
    fs::create_directories(root + CERT_SET_SET_DIR);
    for (const char *id : {"server", "root-ca"})
        fs::copy_file(std::string(RIXSOAK_CERTIFICATE_DIR) + "/" + id + ".pem",
                      root + CERT_SET_CERTIFICATE_DIR "/" + id + ".pem");
    std::ofstream(root + CERT_SET_SET_DIR "/" + kCertificateSet + ".set")
        << "[" CERT_SET_GROUP "]\n" CERT_SET_KEY_CERTIFICATES "=server;\n" CERT_SET_KEY_CA_CERTIFICATES "=root-ca;\n";

    server_pem = read_file(std::string(RIXSOAK_CERTIFICATE_DIR) + "/server.pem");
    std::istringstream lines(server_pem);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("-----", 0) != 0)
            server_base64 += line;
    }
    std::vector<std::string> supported = rixtest::supported_cipher_names();
    cipher_names = {supported.at(0), supported.at(supported.size() - 1)};
}

// The media configuration, read by the store and by the file reader, and a
// library configuration without keys (a missing one is warned of at every
// probe).
void fill_media_configuration(const std::string &root)
{
    namespace fs = std::filesystem;
    const std::string media = root + "/etc/ws/onvif/media/media.conf";
    fs::create_directories(fs::path(media).parent_path());
    std::ofstream(media) << "[WS.ONVIF.Media.VideoSource.0]\nToken=0\nSourceToken=0\n"
                            "[WS.ONVIF.Media.PTZ.0]\nToken=ptz0\nNodeToken=1\n"
                            "[WS.ONVIF.Media.PTZ.1]\nToken=ptz1\nNodeToken=2\n"
                            "[WS.ONVIF.Media.Profile.0]\nToken=profile_0\nVideoSourceConfigurationToken=vsc0\n"
                            "[WS.ONVIF.Media.Profile.1]\nToken=profile_1\nVideoSourceConfigurationToken=vsc0\n"
                            "[WS.ONVIF.Media.Profile.2]\nToken=profile_2\nVideoSourceConfigurationToken=vsc1\n";
    fs::create_directories(root + "/etc/sysconfig");
    std::ofstream(root + "/etc/sysconfig/librixutil.conf");
    media_store = ws_conf_open(media.c_str(), nullptr);
}

void register_services(const std::string &root)
{
    g_setenv("RIXUTIL_ROOT", root.c_str(), TRUE);
    for (int i = 0; i < kRegisteredServices; i++) {
        std::string namespace_uri = "urn:soak:" + std::to_string(i);
        RixServiceInfo info{const_cast<char *>(namespace_uri.c_str()), const_cast<char *>("http://quorb/x"),
                            const_cast<char *>("http://cam/onvif/x"),
                            reinterpret_cast<gpointer>(produce_capabilities), 1, i};
        rix_services_register_service(&info, ("soak" + std::to_string(i) + ".conf").c_str());
    }
}

void unregister_services()
{
    for (int i = 0; i < kRegisteredServices; i++)
        rix_services_unregister_service(("soak" + std::to_string(i) + ".conf").c_str());
}

} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? g_ascii_strtod(argv[1], nullptr) : 60;
    const int thread_count = argc > 2 ? atoi(argv[2]) : 8;
    g_log_set_writer_func(count_criticals, nullptr, nullptr);

    rixsim::SimulatedCamera camera;
    rix::ErrorPtr error;
    if (!camera.start(rix::out(error))) {
        std::fprintf(stderr, "soak: %s\n", error->message);
        return 1;
    }
    rixsim::Simulator &sim = camera.sim();
    set_scenario(sim);
    rix::CharPtr root(g_dir_make_tmp("rix-soak-XXXXXX", nullptr));
    register_services(root.get());
    fill_certificate_store(root.get());
    fill_media_configuration(root.get());
    if (!media_store) {
        std::fprintf(stderr, "soak: the media configuration cannot be opened\n");
        return 1;
    }

    // The daemon's main-loop thread, which runs the privileged operations.
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    std::thread main_loop_thread([loop] { g_main_loop_run(loop); });

    std::atomic<bool> running{true}, measuring{false};
    std::vector<std::atomic<unsigned long>> calls(kFamilyCount), wrong(kFamilyCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; t++) {
        threads.emplace_back([&, t] {
            std::mt19937 random(t + 1);
            while (running) {
                size_t family = random() % kFamilyCount;
                bool allowed = kFamilies[family].call(false);
                if (measuring)
                    calls[family]++;
                if (!allowed)
                    wrong[family]++;
            }
        });
    }
    std::thread armer(arm_faults, std::ref(sim), std::cref(running));

    // The first tenth warms up (GLib's and gSOAP's one-time allocations, the
    // allocator's pools); the resident size is taken after it.
    auto warm_up = std::chrono::duration<double>(seconds / 10);
    std::this_thread::sleep_for(warm_up);
    long rss_start = resident_kib();
    auto start = std::chrono::steady_clock::now();
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds) - warm_up);
    measuring = false;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long rss_end = resident_kib();
    running = false;
    for (std::thread &thread : threads)
        thread.join();
    armer.join();

    // With the faults gone, every family answers as normal.
    set_scenario(sim);
    int failures = 0;
    unsigned long total = 0;
    std::printf("soak: %d threads, %.0f s measured after %.0f s of warm-up\n", thread_count, elapsed,
                warm_up.count());
    for (size_t f = 0; f < kFamilyCount; f++) {
        bool answers = kFamilies[f].call(true);
        total += calls[f];
        std::printf("  %-30s %9lu calls %8.1f/s, %lu not as documented, %s at the end\n", kFamilies[f].name,
                    calls[f].load(), calls[f] / elapsed, wrong[f].load(), answers ? "answers" : "DOES NOT ANSWER");
        failures += !answers + (wrong[f] > 0);
    }
    // Growth that a leak per call would show, with room for the allocator's
    // and the sanitizer's own fluctuations.
    bool flat = rss_end <= rss_start + rss_start / 5 + 16 * 1024;
    std::printf("  all families: %lu calls, %.1f calls/s\n", total, total / elapsed);
    std::printf("  resident size: %ld KiB after warm-up, %ld KiB at the end (%s)\n", rss_start, rss_end,
                flat ? "flat" : "GREW");
    std::printf("  PTZ camera count kept from the first read: %d\n", rix_util_ptz_nbr_of_cameras());
    std::printf("  critical messages: %u\n", criticals.load());
    failures += !flat + (criticals > 0);

    unregister_services();
    ws_conf_close(media_store);
    std::filesystem::remove_all(root.get());
    g_main_loop_quit(loop);
    main_loop_thread.join();
    g_main_loop_unref(loop);
    // The final calls may have left a monostable relay's timer pending: the
    // simulator's stop ends it, without a reset.
    camera.stop();
    std::printf("soak: %s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
