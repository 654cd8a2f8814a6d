// SPDX-License-Identifier: MIT
/* The default storage, its mount directory and the cached recording
 * configuration paths: results, the cache rules counted in the simulator's
 * call log, and the failures handed to the caller. */
#include <gtest/gtest.h>

#include <functional>

#include "log_capture.h"
#include "parameters.h"
#include "rixutil.h"
#include "storage.h"
#include "storage_fixture.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::take_text;
using rixsim::Fault;
using rixsim::kStorageInterface;

namespace {

using PathFunction = gboolean (*)(char **, GError **);

// One path function with its name, which the library's precondition message quotes, and the file
// name that ends its path.
struct PathKind {
    PathFunction get;
    const char *function;
    const char *file_name;
};

const PathKind kPaths[] = {
    {rix_util_get_onvif_recordings_config_file_path, "rix_util_get_onvif_recordings_config_file_path",
     "recordings.conf"},
    {rix_util_get_onvif_recording_jobs_config_file_path, "rix_util_get_onvif_recording_jobs_config_file_path",
     "recording_jobs.conf"},
    {rix_util_get_onvif_recording_tracks_config_file_path, "rix_util_get_onvif_recording_tracks_config_file_path",
     "tracks.conf"},
};

// For id "DISK3" and the first kind this gives /mnt/DISK3/ws/onvif/recording/recordings.conf.
std::string expected_path(const std::string &id, const PathKind &kind)
{
    return "/mnt/" + id + "/ws/onvif/recording/" + kind.file_name;
}

// The path, or "(NULL)" with @error set.
std::string path_of(const PathKind &kind, rix::ErrorPtr &error)
{
    char *path = nullptr;
    gboolean ok = kind.get(&path, rix::out(error));
    // The return value and the path must agree: TRUE with a path, FALSE with the null that path
    // started as.
    EXPECT_EQ(ok, path != nullptr);
    return take_text(path);
}

// The one error given when the default storage id cannot be read, whether the parameter is missing
// or its service is gone; the message does not tell which.
void expect_storage_error(const GError *error)
{
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain, g_quark_from_string("RIX_utils_storage"));
    EXPECT_EQ(error->code, 0);
    EXPECT_STREQ(error->message, "Failed to get the default storage id");
}

std::string remote_name(const GError *error)
{
    // GLib returns a newly allocated name, or null for an error that did not come over D-Bus; the
    // holder takes the name over, and null becomes an empty string.
    rix::CharPtr name(error ? g_dbus_error_get_remote_error(error) : nullptr);
    return name ? name.get() : "";
}

class RecordingPaths : public rixtest::StorageTest {};

TEST_F(RecordingPaths, DefaultStorageIdIsTheParameter)
{
    std::string id = new_default_storage();
    char *storage_id = nullptr;
    ASSERT_TRUE(rix_util_get_default_storage_id(&storage_id, nullptr));
    EXPECT_EQ(take_text(storage_id), id);

    rixsim::remove_parameter(sim, rixtest::kDefaultStorageParameter);
    char untouched[] = "untouched";
    storage_id = untouched;
    rix::ErrorPtr error;
    EXPECT_FALSE(rix_util_get_default_storage_id(&storage_id, rix::out(error)));
    expect_storage_error(error.get());
    EXPECT_EQ(storage_id, untouched);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(RecordingPaths, MountDirectoryComesFromTheStorageService)
{
    std::string id = new_default_storage();
    char *dir = nullptr;
    ASSERT_TRUE(rix_util_get_storage_mount_dir(id.c_str(), &dir, nullptr));
    EXPECT_EQ(take_text(dir), "/mnt/" + id);
    // The call's arguments as GVariant text: a tuple of one string, such as ('DISK1',).
    EXPECT_EQ(sim.calls(kStorageInterface, "GetStorageInfo")[0].text, "('" + id + "',)");

    // An identifier that D-Bus cannot carry is refused without a call.
    rix::ErrorPtr error;
    // The byte 0xff never occurs in UTF-8, which D-Bus strings must be. The count stays at the one
    // call made above.
    EXPECT_FALSE(rix_util_get_storage_mount_dir("DISK\xff", &dir, rix::out(error)));
    EXPECT_TRUE(g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS));
    EXPECT_EQ(lookups(), 1u);

    // One too large for a message of the bus is refused before sending, and
    // the bus stays usable.
    const std::string huge(40 * 1024 * 1024, 'D');
    EXPECT_FALSE(rix_util_get_storage_mount_dir(huge.c_str(), &dir, rix::out(error)));
    EXPECT_TRUE(g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_LIMITS_EXCEEDED));
    EXPECT_EQ(lookups(), 1u);
    ASSERT_TRUE(rix_util_get_storage_mount_dir(id.c_str(), &dir, nullptr));
    EXPECT_EQ(take_text(dir), "/mnt/" + id);
}

// A way for the look-up to fail and the error it must yield. arrange runs once the default storage
// is set: the first case reads that parameter to know which storage to remove.
struct FailedLookup {
    const char *name;
    std::function<void(rixsim::Simulator &)> arrange;
    std::string remote_error; // empty: a local error, G_IO_ERROR_INVALID_DATA
};

void arm_reply(rixsim::Simulator &sim, GVariant *reply)
{
    sim.arm_fault(kStorageInterface, "GetStorageInfo", Fault::wrong_type(reply));
}

const FailedLookup kFailedLookups[] = {
    {"unknown storage",
     [](auto &s) { rixsim::remove_storage(s, rixsim::parameter(s, rixtest::kDefaultStorageParameter).value()); },
     rixsim::kStorageUnknown},
    {"service absent", [](auto &s) { s.set_service_present(rixsim::kStorageBusName, false); },
     "org.freedesktop.DBus.Error.ServiceUnknown"},
    {"error answer",
     [](auto &s) { s.arm_fault(kStorageInterface, "GetStorageInfo", Fault::error("com.zorv.Storage.Error.Busy", "x")); },
     "com.zorv.Storage.Error.Busy"},
    {"two members", [](auto &s) { arm_reply(s, g_variant_new("(ss)", "a", "b")); }, ""},
    {"third member not a string", [](auto &s) { arm_reply(s, g_variant_new("(ssi)", "a", "b", 3)); }, ""},
    {"empty reply", [](auto &s) { arm_reply(s, g_variant_new("()")); }, ""},
};

void expect_lookup_error(const FailedLookup &c, const GError *error)
{
    ASSERT_NE(error, nullptr);
    if (c.remote_error.empty())
        EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA)) << error->message;
    else
        EXPECT_EQ(remote_name(error), c.remote_error) << error->message;
}

TEST_F(RecordingPaths, PathsAreFormedOnTheMountDirectory)
{
    std::string id = new_default_storage();
    for (const auto &kind : kPaths) {
        SCOPED_TRACE(kind.file_name);
        rix::ErrorPtr error;
        EXPECT_EQ(path_of(kind, error), expected_path(id, kind));
        // The caller's own copy: freeing it left the cache intact.
        EXPECT_EQ(path_of(kind, error), expected_path(id, kind));
    }
}

TEST_F(RecordingPaths, MountDirectoryIsLookedUpOncePerDefaultStorage)
{
    std::string first = new_default_storage();
    rix::ErrorPtr error;
    EXPECT_EQ(path_of(kPaths[0], error), expected_path(first, kPaths[0]));
    EXPECT_EQ(path_of(kPaths[0], error), expected_path(first, kPaths[0]));
    EXPECT_EQ(lookups(), 1u);
    EXPECT_EQ(path_of(kPaths[1], error), expected_path(first, kPaths[1]));
    EXPECT_EQ(lookups(), 1u);

    // A change is seen by the next request of any path, and costs one look-up.
    std::string second = new_default_storage();
    for (const auto &kind : kPaths)
        EXPECT_EQ(path_of(kind, error), expected_path(second, kind));
    EXPECT_EQ(lookups(), 2u);
    EXPECT_EQ(sim.calls(kStorageInterface, "GetStorageInfo")[1].text, "('" + second + "',)");
    EXPECT_EQ(sim.count_calls(rixsim::kParameterInterface, "GetParameter"), 6u); // one per request

    // Back to the first: looked up anew, not remembered.
    rixsim::set_parameter(sim, rixtest::kDefaultStorageParameter, first);
    EXPECT_EQ(path_of(kPaths[2], error), expected_path(first, kPaths[2]));
    EXPECT_EQ(lookups(), 3u);
}

TEST_F(RecordingPaths, UnreadableDefaultStorageFailsEvenWhenCached)
{
    std::string id = new_default_storage();
    rix::ErrorPtr error;
    for (const auto &kind : kPaths)
        path_of(kind, error);

    rixsim::remove_parameter(sim, rixtest::kDefaultStorageParameter);
    for (const auto &kind : kPaths) {
        SCOPED_TRACE(kind.file_name);
        char untouched[] = "untouched";
        char *path = untouched;
        EXPECT_FALSE(kind.get(&path, rix::out(error)));
        EXPECT_EQ(path, untouched);
        expect_storage_error(error.get());
    }
    // The parameter service gone: its read logs, the path request fails.
    sim.set_service_present(rixsim::kParameterBusName, false);
    EXPECT_EQ(path_of(kPaths[0], error), "(NULL)");
    expect_storage_error(error.get());
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::error_level(
                                      "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
                                      "com.zorv.PolicyKitKorvel was not provided by any .service files")});

    // Nothing was dropped: the same storage needs no new look-up.
    sim.set_service_present(rixsim::kParameterBusName, true);
    rixsim::set_parameter(sim, rixtest::kDefaultStorageParameter, id);
    EXPECT_EQ(path_of(kPaths[0], error), expected_path(id, kPaths[0]));
    EXPECT_EQ(lookups(), 1u);
}

TEST_F(RecordingPaths, FailedLookupsHandTheErrorOnAndCacheNothing)
{
    for (const auto &c : kFailedLookups) {
        SCOPED_TRACE(c.name);
        sim.reset();
        std::string id = new_default_storage();
        c.arrange(sim);
        char untouched[] = "untouched";
        char *dir = untouched;
        rix::ErrorPtr error;
        EXPECT_FALSE(rix_util_get_storage_mount_dir(id.c_str(), &dir, rix::out(error)));
        EXPECT_EQ(dir, untouched);
        expect_lookup_error(c, error.get());
        EXPECT_FALSE(rix_util_get_storage_mount_dir(id.c_str(), &dir, nullptr));

        EXPECT_EQ(path_of(kPaths[0], error), "(NULL)");
        expect_lookup_error(c, error.get());

        // The same default storage, now served: looked up again, once for
        // both paths.
        sim.reset();
        rixsim::set_storage(sim, {id, "/mnt/" + id});
        rixsim::set_parameter(sim, rixtest::kDefaultStorageParameter, id);
        EXPECT_EQ(path_of(kPaths[0], error), expected_path(id, kPaths[0]));
        EXPECT_EQ(path_of(kPaths[1], error), expected_path(id, kPaths[1]));
        EXPECT_EQ(lookups(), 1u);
    }
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(RecordingPaths, NullArgumentsAreCallerErrors)
{
    // Gathered in the order of the calls, as the log is compared as a whole.
    std::vector<LogMessage> expected;
    for (const auto &kind : kPaths) {
        EXPECT_FALSE(kind.get(nullptr, nullptr));
        expected.push_back(rixtest::precondition(kind.function, "path != NULL"));
    }
    char *text = nullptr;
    EXPECT_FALSE(rix_util_get_default_storage_id(nullptr, nullptr));
    EXPECT_FALSE(rix_util_get_storage_mount_dir(nullptr, &text, nullptr));
    EXPECT_FALSE(rix_util_get_storage_mount_dir("DISK", nullptr, nullptr));
    expected.push_back(rixtest::precondition("rix_util_get_default_storage_id", "storage_id != NULL"));
    expected.push_back(rixtest::precondition("rix_util_get_storage_mount_dir", "storage_id != NULL"));
    expected.push_back(rixtest::precondition("rix_util_get_storage_mount_dir", "mount_dir != NULL"));
    EXPECT_EQ(LogCapture::take(), expected);
    // Refused arguments never reach the bus: not even the parameter was read.
    EXPECT_EQ(sim.calls().size(), 0u);
}

} // namespace
