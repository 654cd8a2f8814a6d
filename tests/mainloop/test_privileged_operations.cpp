// SPDX-License-Identifier: MIT
/* The privileged operations on the simulated camera: what each one asks of
 * its client, how it maps the client's result, and that every client call is
 * made on the main-loop thread. */
#include <functional>

#include <gtest/gtest.h>
#include <policykit_korvel_control.h>
#include <policykit_system_control.h>
#include <user_manager_control.h>

#include "bus_environment.h"
#include "glib_holders.h"
#include "main_loop_thread.h"
#include "parameters.h"
#include "rixutil.h"
#include "system_operations.h"

namespace {

using Requests = std::vector<std::string>;

// Runs the privileged calls of rixutil against a simulated camera and compares three records after
// them: the value returned, the request text the simulated service noted, and the thread on which
// the client was last entered. A test scripts a result or a fault through sim or the control
// functions, makes the call on its own thread, then reads the records back. Scripting has to come
// before the call it is meant for, and sim.reset() has to separate rounds that each expect a
// request list of their own.
class PrivilegedOperations : public rixtest::SimTest {
protected:
    void SetUp() override
    {
        // The base fixture prepares sim, but the three client controls are free functions without
        // a handle, so a failure scripted through them could carry over into the next test if it
        // were not reset here as well.
        SimTest::SetUp();
        policykit_korvel_control_reset();
        policykit_system_control_reset();
        user_manager_control_reset();
    }

    Requests requests() const { return rixsim::system_requests(sim); }
    GThread *main_loop_thread() const { return main_thread_.thread(); }

private:
    // As a member it is constructed before SetUp() and destroyed after TearDown(), so its thread
    // is there for each call a test body makes.
    rixtest::MainLoopThread main_thread_;
};

// The five operations whose result is 0 for any non-zero client result and -1
// for a client result of 0.
TEST_F(PrivilegedOperations, ZeroOrMinusOneFollowsTheClientResult)
{
    // The method name serves twice: as the key under which a client result is scripted and as the
    // label in the failure trace. The request is the full text expected in the service's record,
    // arguments included.
    struct Operation {
        const char *method;
        std::function<int()> call;
        std::string request;
    };
    // SetTime takes 1 s and 500000 µs and must ask for 1 * 1000000 + 500000 = 1500000. The two
    // httpd functions take no argument, so the service name in their requests has to come from the
    // functions themselves.
    const Operation operations[] = {
        {"SetTime", [] { RixTimeValue t = {1, 500000}; return rix_set_time_of_day(&t); },
         "SetTime 1500000"},
        {"Reboot", rix_util_system_reboot, "Reboot"},
        {"ReloadService", rix_util_reload_httpd, "ReloadService httpd"},
        {"RestartService", rix_util_restart_httpd, "RestartService httpd"},
        {"UpdateReleaseFile", [] { return rix_update_release_file("RELEASE=2.1"); },
         "UpdateReleaseFile RELEASE=2.1"},
    };
    // 7, -1 and G_MININT32 pin the comparison to "not 0": a check for exactly 1, or for a positive
    // result, would pass the first row and fail on one of these.
    const struct {
        int client;
        int expected;
    } results[] = {{1, 0}, {7, 0}, {-1, 0}, {G_MININT32, 0}, {0, -1}};

    for (const Operation &operation : operations) {
        for (const auto &result : results) {
            SCOPED_TRACE(std::string(operation.method) + " answering " + std::to_string(result.client));
            // Drops the request of the previous round, which is what lets the check below demand a
            // list of exactly one entry.
            sim.reset();
            rixsim::set_system_result(sim, operation.method, result.client);
            EXPECT_EQ(operation.call(), result.expected);
            EXPECT_EQ(requests(), Requests{operation.request});
            EXPECT_EQ(policykit_system_control_last_thread(), main_loop_thread());
        }
    }
}

TEST_F(PrivilegedOperations, TimeOfDayIsOneSigned64BitMicrosecondCount)
{
    // Each expected text is seconds * 1000000 + microseconds, with the sign of either part kept:
    // {2, -3} gives 2000000 - 3 = 1999997. The last row gives 9223372036854000000 + 775807, the
    // largest signed 64-bit value, so it also shows that the sum does not overflow on the way
    // there.
    const struct {
        RixTimeValue time;
        const char *microseconds;
    } cases[] = {
        {{1, 500000}, "1500000"},
        {{1700000000, 0}, "1700000000000000"},
        {{0, 2500000}, "2500000"},   // not normalised
        {{2, -3}, "1999997"},
        {{-1, 500000}, "-500000"},
        {{9223372036854, 775807}, "9223372036854775807"},
    };
    for (const auto &c : cases) {
        sim.reset();
        EXPECT_EQ(rix_set_time_of_day(&c.time), 0);
        EXPECT_EQ(requests(), Requests{std::string("SetTime ") + c.microseconds});
    }
}

// The client fails however the service lets it down: each operation gives its
// failure result.
TEST_F(PrivilegedOperations, ServiceFailuresAreClientFailures)
{
    // The log exists, so a NULL from the read below can come only from the fault and not from a
    // missing file.
    rixsim::set_log_file(sim, "messages", "boot\n");
    // Each entry breaks both operations at once, because the loop calls both after a single
    // fault().
    const std::function<void()> faults[] = {
        [&] {
            for (const char *method : {"Reboot", "ReadLogFile"})
                sim.arm_fault(rixsim::kSystemOperationsInterface, method,
                              rixsim::Fault::error("com.zorv.Error.Failed", "failed"));
        },
        [&] {
            // The text "1" must not be read as the number 1, which would turn into a result of 0
            // instead of -1.
            sim.arm_fault(rixsim::kSystemOperationsInterface, "Reboot",
                          rixsim::Fault::wrong_type(g_variant_new("(s)", "1")));
            sim.arm_fault(rixsim::kSystemOperationsInterface, "ReadLogFile",
                          rixsim::Fault::wrong_type(g_variant_new("(i)", 1)));
        },
        [&] { sim.set_service_present(rixsim::kSystemOperationsBusName, false); },
    };
    for (const auto &fault : faults) {
        fault();
        EXPECT_EQ(rix_util_system_reboot(), -1);
        EXPECT_EQ(rix_read_log_file("messages"), nullptr);
        // Undoes either kind of fault without asking which one was set, so the next entry starts
        // with the service present and answering normally.
        sim.clear_faults();
        sim.set_service_present(rixsim::kSystemOperationsBusName, true);
    }
}

TEST_F(PrivilegedOperations, ReadLogFileHandsOverTheTextOnlyOnSuccess)
{
    rixsim::set_log_file(sim, "messages", "kernel: booted\n");
    // The caller owns the returned text, so it goes straight into a holder that frees it.
    rix::CharPtr text(rix_read_log_file("messages"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "kernel: booted\n");
    EXPECT_EQ(policykit_system_control_last_thread(), main_loop_thread());

    EXPECT_EQ(rix_read_log_file("no-such-log"), nullptr);
    // Whatever a failed client left in the output slot is not handed over.
    static const char left_behind[] = "partial";
    policykit_system_control_set_failure_contents(left_behind);
    rixsim::set_system_result(sim, "ReadLogFile", 0);
    // Kept as a raw pointer on purpose: left_behind is static storage, and an owning holder would
    // try to free it if the call did hand it over.
    char *failed = rix_read_log_file("messages");
    policykit_system_control_set_failure_contents(nullptr);
    EXPECT_EQ(failed, nullptr);
    // All three reads reached the service, so the two NULL results came from the client's answer
    // and not from a refusal before the call.
    EXPECT_EQ(requests(),
              (Requests{"ReadLogFile messages", "ReadLogFile no-such-log", "ReadLogFile messages"}));
}

TEST_F(PrivilegedOperations, NetworkSpeedDuplexIsWrittenThroughTheCallersPointers)
{
    rixsim::set_network_link(sim, "eth0", 1000, 1);
    // -1 is neither a speed nor a duplex value used here, so a value that was never written stands
    // out.
    int speed = -1;
    int duplex = -1;
    rix_get_network_speed_duplex("eth0", &speed, &duplex);
    EXPECT_EQ(speed, 1000);
    EXPECT_EQ(duplex, 1);
    EXPECT_EQ(policykit_system_control_last_thread(), main_loop_thread());

    // A failed query leaves them as they were.
    speed = duplex = -1;
    // No link is set for eth1, so this query fails by itself, while the next one fails by its
    // scripted result of 0 although eth0 exists. The checks after both cover the two ways
    // together.
    rix_get_network_speed_duplex("eth1", &speed, &duplex);
    rixsim::set_system_result(sim, "GetNetworkSpeedDuplex", 0);
    rix_get_network_speed_duplex("eth0", &speed, &duplex);
    EXPECT_EQ(speed, -1);
    EXPECT_EQ(duplex, -1);
    EXPECT_EQ(requests(), (Requests{"GetNetworkSpeedDuplex eth0", "GetNetworkSpeedDuplex eth1",
                                    "GetNetworkSpeedDuplex eth0"}));
}

TEST_F(PrivilegedOperations, ScenarioSetsResultsLogFilesAndLinks)
{
    rix::ErrorPtr error;
    // The doubled backslash puts the two characters \n into the scenario text, which the loader
    // turns into the newline expected below; the single \n after it ends the line. The link value
    // is speed, then duplex.
    ASSERT_TRUE(sim.load_scenario_data("[system-operations]\n"
                                       "result.Reboot=0\n"
                                       "log.messages=kernel: booted\\n\n"
                                       "link.eth0=100 0\n",
                                       rix::out(error)));
    EXPECT_EQ(rix_util_system_reboot(), -1);
    rix::CharPtr text(rix_read_log_file("messages"));
    EXPECT_STREQ(text.get(), "kernel: booted\n");
    int speed = -1;
    int duplex = -1;
    rix_get_network_speed_duplex("eth0", &speed, &duplex);
    EXPECT_EQ(speed, 100);
    EXPECT_EQ(duplex, 0);

    // A link value that is not numeric makes the whole load report failure.
    EXPECT_FALSE(sim.load_scenario_data("[system-operations]\nlink.eth0=fast\n", rix::out(error)));
}

TEST_F(PrivilegedOperations, SetParameterWritesWhatTheParameterServiceReadsNext)
{
    // Starts from a different value, so reading "open" back proves that the write took effect.
    rixsim::set_parameter(sim, "root.Output.O0.Active", "closed");
    EXPECT_EQ(rix_util_set_parameter("root.Output.O0.Active", "open"), 0);
    rix::CharPtr read_back(rix_util_get_parameter("root.Output.O0.Active"));
    EXPECT_STREQ(read_back.get(), "open");
    EXPECT_EQ(rix_util_set_parameter("root.Output.O0.DelayTime", "5"), 0);
    EXPECT_EQ(rixsim::parameter(sim, "root.Output.O0.DelayTime"), "5");
    // The newest of the two writes made so far; the record shows name and value as one pair of
    // strings.
    EXPECT_EQ(sim.calls(rixsim::kParameterInterface, "SimSetParameter").back().text,
              "('root.Output.O0.DelayTime', '5')");
    EXPECT_EQ(policykit_korvel_control_last_thread(), main_loop_thread());

    // A refused write: the client's failure value, unchanged.
    rixsim::set_parameter(sim, "root.Brand.Brand", "Zorv");
    rixsim::set_parameter_writable(sim, "root.Brand.Brand", false);
    EXPECT_EQ(rix_util_set_parameter("root.Brand.Brand", "Other"), -1);
    EXPECT_EQ(rixsim::parameter(sim, "root.Brand.Brand"), "Zorv");
    // The scripted value 5 must come back as it is. Here 0 means success, the reverse of the
    // system operations above, so the result may not go through their 0 or -1 mapping.
    policykit_korvel_control_fail(POLICYKIT_KORVEL_CALL_SET_PARAM, 0, 5);
    EXPECT_EQ(rix_util_set_parameter("root.Output.O0.Active", "closed"), 5);
    // Still "open" from the first write: the failed call changed nothing.
    EXPECT_EQ(rixsim::parameter(sim, "root.Output.O0.Active"), "open");
}

TEST_F(PrivilegedOperations, SyncParametersAndDigestHandTheResultOnUnchanged)
{
    EXPECT_EQ(rix_util_sync_parameters(), 0);
    EXPECT_EQ(sim.count_calls(rixsim::kParameterInterface, "SimSyncParameters"), 1u);
    EXPECT_EQ(policykit_korvel_control_last_thread(), main_loop_thread());
    policykit_korvel_control_fail(POLICYKIT_KORVEL_CALL_SYNC_PARAMETERS, 0, 3);
    EXPECT_EQ(rix_util_sync_parameters(), 3);

    // Only its address matters: the test compares pointers to see that the request is passed on
    // untouched.
    int request = 0;
    for (int result : {0, 4, -2}) {
        // The same address is used in each round, so without this reset a pointer recorded in an
        // earlier round could satisfy the check below.
        user_manager_control_reset();
        user_manager_control_fail(USER_MANAGER_CALL_QUORB_DIGEST, 0, result);
        EXPECT_EQ(rix_digest(&request), result);
        EXPECT_EQ(user_manager_control_last_request(), &request);
        EXPECT_EQ(user_manager_control_last_thread(), main_loop_thread());
    }
}

} // namespace
