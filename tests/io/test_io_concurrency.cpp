// SPDX-License-Identifier: MIT
/* The I/O functions called from several request threads at once, each with
 * its own gSOAP context, against one simulated camera: every call gives the
 * answer it gives alone. */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "io_fixture.h"
#include "log_capture.h"
#include "main_loop_thread.h"
#include "parameters.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace {

class IoConcurrency : public rixtest::IoTest {
protected:
    rixtest::MainLoopThread main_loop_;
};

// Ports 0 and 2 are inputs and 1 and 3 relays, so each list has a known order and its second entry
// can be checked by token.
TEST_F(IoConcurrency, RequestThreadsShareTheCamera)
{
    add_input(0, "closed");
    add_relay(1, "monostable", "3");
    add_input(2, "open");
    add_relay(3, "bistable");
    constexpr int kThreads = 8;
    constexpr int kRounds = 10;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // The thread number is captured by value, because the loop changes t while earlier threads
        // run; the counter is shared by reference and so is atomic.
        threads.emplace_back([&failures, t] {
            for (int round = 0; round < kRounds; round++) {
                rixtest::SoapContext soap;
                soap.get()->version = 2;
                int inputs = 0;
                tt__DigitalInput *listed = rix_get_digital_inputs(soap, &inputs);
                int relays = 0;
                tmd__RelayOutputOptions *options = rix_get_relay_output_options(soap, nullptr, &relays);
                // Odd threads drive relay 1 and even threads relay 3. Threads on one relay write
                // the same settings, so whichever wrote last, the read below must give PT3S.
                const char *relay = t % 2 ? "1" : "3";
                tt__RelayOutputSettings settings;
                settings.Mode = t % 2 ? tt__RelayMode__Monostable : tt__RelayMode__Bistable;
                settings.DelayTime = const_cast<char *>("PT3S");
                settings.IdleState = tt__RelayIdleState__closed;
                // The counts and pointers are tested before the arrays are indexed, and the first
                // failed step skips the rest of the round, which adds one failure at most.
                bool ok = inputs == 2 && listed && std::string(listed[1].token) == "2" && relays == 2 && options &&
                          std::string(options[1].token) == "3" && rix_set_relay_output(relay, round % 2) &&
                          rix_set_relay_output_settings(soap, relay, &settings);
                tt__RelayOutputSettings read;
                ok = ok && rix_get_relay_output(soap, relay, &read) && std::string(read.DelayTime) == "PT3S";
                if (!ok)
                    failures++;
            }
        });
    }
    // The threads use the local counter, so they are joined before it is read.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // An idle state of closed is stored as its opposite, the active state "open".
    EXPECT_EQ(rixsim::parameter(sim, "root.IOPort.I1.Output.Active"), "open");
    EXPECT_EQ(rixtest::LogCapture::take(), std::vector<rixtest::LogMessage>{});
}

} // namespace
