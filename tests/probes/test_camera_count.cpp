// SPDX-License-Identifier: MIT
/* The PTZ camera count is read by the first call and kept for the life of
 * the process. So each case runs in a process of its own: the parent test
 * starts this program again, filtered to the disabled child test, with the
 * case named in RIXTEST_CAMERA_COUNT_CASE; the child brings up its own
 * simulated camera. */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "bus_environment.h"
#include "glib_holders.h"
#include "log_capture.h"
#include "parameters.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::LogMessage;

namespace {

constexpr const char *kCaseVariable = "RIXTEST_CAMERA_COUNT_CASE";
constexpr const char *kCameraCount = "root.PTZ.NbrOfCameras";

struct CountCase {
    const char *name;
    std::optional<const char *> first; // the parameter at the first call; none: not available
    int count;
    std::vector<LogMessage> messages;
    bool wrong_reply = false;          // the service answers the first read with a wrong type
};

const LogMessage kFailed = rixtest::warning("Failed to get number of cameras");

const CountCase kCases[] = {
    {"NotAvailable", std::nullopt, 0, {}},
    {"NotANumber", "abc", 0, {kFailed}},
    {"Empty", "", 0, {kFailed}},
    {"Decimal", "2", 2, {}},
    {"BlanksAndTrailingText", " 3 cameras", 3, {}},
    {"HexadecimalIsReadAsDecimal", "0x2", 0, {}},
    {"Negative", "-1", -1, {}},
    {"BeyondAnInt", "4294967298", 0, {kFailed}},
    {"BeyondSixtyFourBits", "99999999999999999999", 0, {kFailed}},
    {"UnreadableReply", "2", 0,
     {rixtest::error_level("Method GetParameter returned type (i), expected a string as its first member"), kFailed}, true},
};

const CountCase *find_case(const char *name)
{
    for (const auto &c : kCases)
        if (name && g_str_equal(c.name, name))
            return &c;
    return nullptr;
}

void PrintTo(const CountCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string case_name(const ::testing::TestParamInfo<CountCase> &info)
{
    return info.param.name;
}

// Runs the child test of this program with @case_value in the environment;
// the child's exit status and output.
void run_child(const std::string &case_value)
{
    // The program's own path: a memory checker that runs this program
    // follows the child only when it is started by that name.
    rix::CharPtr self(g_file_read_link("/proc/self/exe", nullptr));
    ASSERT_TRUE(self);
    gchar **environment = g_environ_setenv(g_get_environ(), kCaseVariable, case_value.c_str(), TRUE);
    std::vector<const gchar *> argv;
    // A cross-built program runs under an emulator, which it names there.
    if (const char *wrapper = g_getenv("RIXTEST_PROGRAM_WRAPPER"))
        argv.push_back(wrapper);
    argv.insert(argv.end(), {self.get(), "--gtest_filter=DISABLED_FreshProcess.*", "--gtest_also_run_disabled_tests"});
    argv.push_back(nullptr);
    gchar *out = nullptr;
    gchar *err = nullptr;
    gint status = 0;
    GError *error = nullptr;
    gboolean spawned = g_spawn_sync(nullptr, const_cast<gchar **>(argv.data()), environment, G_SPAWN_SEARCH_PATH, nullptr,
                                    nullptr, &out, &err, &status, &error);
    g_strfreev(environment);
    ASSERT_TRUE(spawned) << error->message;
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << out << err;
    g_free(out);
    g_free(err);
}

class CameraCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(CameraCount, KeptFromTheFirstRead)
{
    run_child(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraCount, ::testing::ValuesIn(kCases), case_name);

TEST(CameraCountThreads, FirstCallsAtOnceAgree)
{
    run_child("Threads");
}

// The device test walks the channels no further than cameras can be numbered;
// the test of one channel, which reads only that one, has no such end.
TEST(CameraCountWalk, EndsAtTheLastNumberedCamera)
{
    run_child("Walk");
}

// The children.

class DISABLED_FreshProcess : public rixtest::SimTest {};

TEST_F(DISABLED_FreshProcess, Case)
{
    const char *name = g_getenv(kCaseVariable);
    if (g_strcmp0(name, "Threads") == 0) {
        rixsim::set_parameter(sim, kCameraCount, "4");
        std::atomic<bool> go{false};
        std::vector<int> seen(8, -100);
        std::vector<std::thread> threads;
        for (auto &count : seen) {
            threads.emplace_back([&go, &count] {
                while (!go.load())
                    std::this_thread::yield();
                count = rix_util_ptz_nbr_of_cameras();
            });
        }
        go = true;
        // A thread that read late would see this value, not the kept one.
        rixsim::set_parameter(sim, kCameraCount, "5");
        for (auto &thread : threads)
            thread.join();
        EXPECT_EQ(seen, std::vector<int>(8, seen[0]));
        EXPECT_TRUE(seen[0] == 4 || seen[0] == 5) << seen[0];
        EXPECT_EQ(rix_util_ptz_nbr_of_cameras(), seen[0]);
        return;
    }
    if (g_strcmp0(name, "Walk") == 0) {
        rixsim::set_parameter(sim, kCameraCount, "2147483647");
        rixsim::set_parameter(sim, "root.PTZ.ImageSource.I150.PTZEnabled", "true");
        rixsim::set_parameter(sim, "root.PTZ.PTZDriverStatuses.Driver151Status", "3");
        ASSERT_EQ(rix_util_ptz_nbr_of_cameras(), G_MAXINT);
        EXPECT_EQ(rix_util_ptz_service_disabled(), 1);
        // The count, then one gate per channel 0 to 98.
        EXPECT_EQ(sim.count_calls(rixsim::kParameterInterface, "GetParameter"), 1u + 99u);
        // One channel asked for by its number is tested whatever the number.
        sim.clear_calls();
        EXPECT_EQ(rix_util_ptz_service_disabled_channel(150), 0);
        rixsim::set_parameter(sim, "root.PTZ.PTZDriverStatuses.Driver151Status", "1");
        EXPECT_EQ(rix_util_ptz_service_disabled_channel(150), 1);
        EXPECT_EQ(sim.count_calls(rixsim::kParameterInterface, "GetParameter"), 4u);
        LogCapture::discard();
        return;
    }
    const CountCase *c = find_case(name);
    ASSERT_NE(c, nullptr) << "no case " << (name ? name : "(unset)");
    if (c->first)
        rixsim::set_parameter(sim, kCameraCount, *c->first);
    if (c->wrong_reply)
        sim.arm_fault(rixsim::kParameterInterface, "GetParameter",
                      rixsim::Fault::wrong_type(g_variant_new("(i)", 3)));
    EXPECT_EQ(rix_util_ptz_nbr_of_cameras(), c->count);
    EXPECT_EQ(LogCapture::take(), c->messages);

    // Neither a change nor a failure that has gone is seen again.
    sim.clear_faults();
    rixsim::set_parameter(sim, kCameraCount, "7");
    EXPECT_EQ(rix_util_ptz_nbr_of_cameras(), c->count);
    EXPECT_EQ(rix_util_ptz_service_disabled_channel(c->count < 0 ? 0 : c->count), 0);
    EXPECT_EQ(sim.count_calls(rixsim::kParameterInterface, "GetParameter"), 1u);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

} // namespace
