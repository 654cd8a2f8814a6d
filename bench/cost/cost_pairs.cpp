// SPDX-License-Identifier: MIT
#include "cost_pairs.h"

#include <cstdio>
#include <string>

#include <event_producer.h>
#include <event_producer_control.h>
#include <policykit_korvel.h>
#include <policykit_system.h>

#include "bare_calls.h"
#include "bare_events.h"
#include "camera_setup.h"
#include "direct_command.h"
#include "parameters.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "storage.h"

namespace rixcost {

// Main hands both strings to rixbench::FileRoot, and the path of the file made from them comes
// back as the config argument of set_up_pairs. The extern declarations in the header give these
// constants external linkage; without them a const at namespace scope would be local to its
// translation unit.
const char *const kConfigFile = "etc/sysconfig/librixutil.conf";
// The switch must stay false: bare_ptz_test fails when it reads true, since it covers the plain
// rule only.
const char *const kConfigContents = "[Ptz]\nStaticDigitalDriver=false\n";

namespace {

// The round trips through the bus of each side's calls in a turn.
constexpr int kRoundTrips = 50;
constexpr const char *kParameter = "root.Brand.Brand";
// The closing null ends both the "^as" conversion in bare_read_of_five and the loop in
// set_up_pairs.
const char *const kParameters[] = {"root.Brand.Brand", "root.Brand.ProdShortName", "root.Properties.Firmware.Version",
                                   "root.Properties.System.SerialNumber", "root.Properties.System.HardwareID",
                                   nullptr};
// Set-up stores this same value beforehand, so repeated writes by either side leave the parameter
// unchanged.
constexpr const char *kWrittenParameter = "root.Network.HostName";
constexpr const char *kWrittenValue = "camera";
constexpr gint64 kTimeSeconds = 1700000000;
constexpr int kPorts = 8;
constexpr const char *kRelay = "1";
constexpr int kPtzChannels = 4;
constexpr const char *kDefaultStorage = "root.Recording.DefaultDiskId";
const char *const kStorages[] = {"SD_DISK", "USB_DISK"};
constexpr const char *kProfile = "Profile_1";

// Borrowed from the caller of set_up_pairs, so the camera must outlive the last call of a pair.
rixsim::SimulatedCamera *camera;
rixbench::PtzChannels ptz_channels;
std::string config_file;
// The baseline's own producer and declaration of the profile change event.
EventProducer *producer;
// Zero means that the event is not declared.
guint profile_changed_id;

// Integer division rounds down: 8 round trips give 6 calls (48 trips) and 14 give 3 (42 trips). An
// argument above 50 would give 0, and the counting code divides by this number.
int calls_for(int round_trips)
{
    return kRoundTrips / round_trips;
}

bool bare_read()
{
    // g_free accepts null, so a failed read needs no branch of its own; afterwards the pointer is
    // only compared with null.
    char *value = rixbench::bare_parameter(camera->system_bus(), kParameter);
    g_free(value);
    return value != nullptr;
}

bool library_read()
{
    char *value = rix_util_get_parameter(kParameter);
    g_free(value);
    return value != nullptr;
}

bool bare_read_of_five()
{
    // The call consumes the floating argument tuple, so only the reply is released here. A reply
    // of another type than a{ss} comes back as null, like a failed call or one that exceeds the
    // 10000 ms timeout.
    GVariant *reply = g_dbus_connection_call_sync(camera->system_bus(), "com.zorv.PolicyKitKorvel",
                                                  "/com/zorv/PolicyKitKorvel", "com.zorv.PolicyKitKorvel",
                                                  "GetParameters", g_variant_new("(^as)", kParameters),
                                                  G_VARIANT_TYPE("(a{ss})"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                                                  nullptr);
    if (reply)
        g_variant_unref(reply);
    return reply != nullptr;
}

bool library_read_of_five()
{
    GVariant *values = rix_util_get_parameters(const_cast<gchar **>(kParameters));
    if (values)
        g_variant_unref(values);
    return values != nullptr;
}

// The privileged clients are called on the main-loop thread, each through a
// record on the caller's stack, as the daemon's rules for them ask.
struct WriteRecord {
    const char *name;
    const char *value;
    int result;
};

void write_parameter(gpointer data)
{
    // Runs on the main-loop thread and leaves its result in the caller's record, which the caller
    // reads once direct_execute has returned.
    auto *record = static_cast<WriteRecord *>(data);
    record->result = policykit_korvel_set_param(record->name, record->value, nullptr);
}

bool bare_parameter_write()
{
    // The result starts at -1 because 0 means success here: a command that never ran cannot pass
    // for a write that worked.
    WriteRecord record = {kWrittenParameter, kWrittenValue, -1};
    return rixbench::direct_execute(write_parameter, &record) && record.result == 0;
}

bool library_parameter_write()
{
    return rix_util_set_parameter(kWrittenParameter, kWrittenValue) == 0;
}

struct TimeRecord {
    gint64 microseconds;
    int result;
};

void set_time(gpointer data)
{
    auto *record = static_cast<TimeRecord *>(data);
    record->result = policykit_system_set_time(record->microseconds, nullptr);
}

bool bare_set_time()
{
    // This client reports success as nonzero, the reverse of the parameter client, so the record
    // starts at 0. The product, 1700000000 * 1000000 = 1.7e15, needs the 64-bit type of
    // kTimeSeconds.
    TimeRecord record = {kTimeSeconds * G_USEC_PER_SEC, 0};
    return rixbench::direct_execute(set_time, &record) && record.result != 0;
}

bool library_set_time()
{
    const RixTimeValue time = {kTimeSeconds, 0};
    return rix_set_time_of_day(&time) == 0;
}

bool bare_relay_switch()
{
    return rixbench::bare_relay_switch(camera->system_bus(), kRelay);
}

bool library_relay_switch()
{
    return rix_set_relay_output(kRelay, 1);
}

bool bare_input_listing()
{
    return rixbench::bare_input_listing(camera->system_bus(), kPorts);
}

bool library_input_listing()
{
    // One context serves every call, so the cost of making it falls on the first call alone.
    // soap_end releases what a listing allocated in it, which would otherwise pile up from call to
    // call.
    static struct soap *soap = soap_new();
    int count = 0;
    // Half of the ports must be listed as inputs, 4 of the 8; another count fails the call.
    const bool ok = rix_get_digital_inputs(soap, &count) && count == kPorts / 2;
    soap_end(soap);
    return ok;
}

// The configuration switch read afresh, as the PTZ test reads it each time,
// and the channels tested by the plain rule it selects here.
bool bare_ptz_test()
{
    GKeyFile *config = g_key_file_new();
    const bool loaded = g_key_file_load_from_file(config, config_file.c_str(), G_KEY_FILE_NONE, nullptr);
    // A missing key also reads as FALSE, so only a file that cannot be loaded is told apart,
    // through loaded.
    const bool static_driver = loaded && g_key_file_get_boolean(config, "Ptz", "StaticDigitalDriver", nullptr);
    g_key_file_free(config);
    return loaded && !static_driver && rixbench::bare_ptz_test(camera->system_bus(), ptz_channels);
}

// The PTZ service is on: a switched-off answer would be a fault of the setup.
bool library_ptz_test()
{
    return rix_util_ptz_service_disabled() == 0;
}

// Each request finds another default storage than the last one did, so that
// the library's cache never holds its path; both sides make the change.
void change_default_storage()
{
    // Both sides share this counter: 0 selects SD_DISK, 1 USB_DISK, 2 SD_DISK again. Unsigned
    // wraparound keeps the alternation, as the range is even.
    static unsigned turn;
    rixsim::set_parameter(camera->sim(), kDefaultStorage, kStorages[turn++ % 2]);
}

bool bare_recordings_path()
{
    change_default_storage();
    return rixbench::bare_recordings_path(camera->system_bus(), true);
}

bool library_recordings_path()
{
    change_default_storage();
    char *path = nullptr;
    // On success the path belongs to the caller, hence the g_free below.
    if (!rix_util_get_onvif_recordings_config_file_path(&path, nullptr))
        return false;
    g_free(path);
    return true;
}

bool bare_profile_changed()
{
    return rixbench::bare_event(producer, profile_changed_id, {{"Token", kProfile}});
}

bool library_profile_changed()
{
    return rix_send_profile_changed_event(kProfile);
}

// Returns false so that set_up_pairs can report and leave in one statement.
bool fail(const char *what)
{
    std::fprintf(stderr, "bench-library-cost: %s\n", what);
    return false;
}

} // namespace

// Fills the globals that the calls above read, so it must succeed before any pair is run. The
// simulator gets its ports, channels and storages first, because the library's channel count is
// read at the end.
bool set_up_pairs(rixsim::SimulatedCamera &simulated, const std::string &config)
{
    camera = &simulated;
    config_file = config;
    rixsim::Simulator &sim = simulated.sim();
    rixsim::set_parameter(sim, kParameter, "Zorv");
    for (const char *const *name = kParameters; *name; name++)
        rixsim::set_parameter(sim, *name, "value");
    rixsim::set_parameter(sim, kWrittenParameter, kWrittenValue);
    rixbench::set_up_ports(sim, kPorts);
    ptz_channels = rixbench::set_up_ptz_channels(sim, kPtzChannels);
    for (const char *storage : kStorages)
        rixsim::set_storage(sim, {storage, std::string("/var/spool/storage/") + storage});
    // The default has to name one of the storages just added.
    rixsim::set_parameter(sim, kDefaultStorage, kStorages[0]);

    // The event library's record of its calls would grow with every event.
    event_producer_control_record_calls(FALSE);
    // A failed producer leaves the id at 0 as a failed registration does, so the one check below
    // covers both.
    producer = event_producer_new("onvif_tr2_events");
    profile_changed_id = producer ? event_producer_register(producer, "tns1.Media.ProfileChanged", "Token", "",
                                                            EVENT_ITEM_DATA, nullptr)
                                  : 0;
    if (!profile_changed_id)
        return fail("the baseline's event could not be declared");
    // The two pairs marked main_loop run their baselines through this source, and the counting
    // code uses it to reach the main-loop thread.
    if (!rixbench::start_direct_commands())
        return fail("the baseline's command source could not be made");
    // The count is read once per process: read before anything is counted.
    if (rix_util_ptz_nbr_of_cameras() != kPtzChannels)
        return fail("the PTZ channels were not read");
    return true;
}

const std::vector<Pair> &pairs()
{
    // Built once and never changed, so references into it stay valid and the counting code can
    // tell the sides apart by address. The order matters too: results are matched by index, and
    // callgrind's dumps by number. With 5 turns of 2 sides, the first pair owns dumps 1 to 10 and
    // the second starts at 11. The argument of calls_for is the round trips of one call, and has
    // to follow any change in what a pair does.
    static const std::vector<Pair> all = {
        {"parameter read", "bare GDBus call", calls_for(1), false, bare_read, library_read},
        {"read of five parameters", "bare GDBus call", calls_for(1), false, bare_read_of_five, library_read_of_five},
        {"parameter write", "command source and parameter client", calls_for(1), true, bare_parameter_write,
         library_parameter_write},
        {"clock set", "command source and system-operations client", calls_for(1), true, bare_set_time,
         library_set_time},
        {"relay switch", "bare GDBus calls", calls_for(8), false, bare_relay_switch, library_relay_switch},
        {"input listing of 8 ports", "bare GDBus calls", calls_for(14), false, bare_input_listing,
         library_input_listing},
        {"PTZ service test of 4 channels", "bare GDBus calls", calls_for(8), false, bare_ptz_test,
         library_ptz_test},
        {"uncached recording path", "bare GDBus calls", calls_for(2), false, bare_recordings_path,
         library_recordings_path},
        {"profile changed event", "bare event-library calls", calls_for(1), false, bare_profile_changed,
         library_profile_changed},
    };
    return all;
}

} // namespace rixcost
