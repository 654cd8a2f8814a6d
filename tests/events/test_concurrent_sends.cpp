// SPDX-License-Identifier: MIT
/* Many threads send at once while nothing is declared (as after a load that
 * could not declare), with a slow event library: one producer is made and
 * each event declared once, every send goes out, and nothing is left
 * alive. Also run under ThreadSanitizer. */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "event_calls.h"
#include "log_capture.h"
#include "rixutil.h"

namespace {

constexpr int kThreads = 8;
constexpr int kSendsPerThread = 50;

size_t count_calls(const rixtest::Calls &calls, const std::string &prefix)
{
    size_t count = 0;
    for (const std::string &call : calls)
        count += call.rfind(prefix, 0) == 0;
    return count;
}

class ConcurrentSends : public ::testing::Test {
protected:
    void SetUp() override
    {
        media_event_declarations_clean();
        event_producer_control_reset();
        event_producer_control_discard_sends(TRUE);
        // A slow declaration step: without its lock every thread would find
        // the producer missing.
        event_producer_control_delay(EVENT_PRODUCER_CALL_NEW, 20000);
        event_producer_control_delay(EVENT_PRODUCER_CALL_REGISTER, 5000);
    }

    void TearDown() override
    {
        event_producer_control_reset();
        media_event_declarations_init();
    }

    // Runs @work on kThreads threads released at the same moment.
    template <typename Work>
    static void run_together(Work work)
    {
        std::atomic<int> waiting{kThreads};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++) {
            threads.emplace_back([&, t] {
                waiting--;
                while (waiting > 0)
                    std::this_thread::yield();
                work(t);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
    }

    static void expect_declared_once()
    {
        const rixtest::Calls calls = rixtest::take_event_calls();
        EXPECT_EQ(count_calls(calls, "event_producer_new("), 1u);
        EXPECT_EQ(count_calls(calls, "event_producer_register(P1, tns1.Media.ProfileChanged,"), 1u);
        EXPECT_EQ(count_calls(calls, "event_producer_register(P1, tns1.Media.ConfigurationChanged,"), 1u);
        EXPECT_EQ(event_producer_control_live_producers(), 1u);
        EXPECT_EQ(event_producer_control_live_declarations(), 2u);
        EXPECT_EQ(event_producer_control_live_events(), 0u);
        EXPECT_EQ(rixtest::handle_label(events.producer), "P1");
    }
};

TEST_F(ConcurrentSends, FirstSendsDeclareOnce)
{
    std::atomic<int> failed{0};
    run_together([&](int t) {
        for (int i = 0; i < kSendsPerThread; i++) {
            gboolean sent = (t + i) % 2 ? rix_send_profile_changed_event("Profile_1")
                                        : rix_send_configuration_changed_event("VideoEncoder_1", "VideoEncoder");
            failed += !sent;
        }
    });
    EXPECT_EQ(failed, 0);
    expect_declared_once();
}

// Sends and media_event_declarations_init at the same moment: the init and
// the sends' declaration steps take turns.
TEST_F(ConcurrentSends, InitDuringFirstSendsDeclaresOnce)
{
    std::atomic<int> failed{0};
    run_together([&](int t) {
        if (t % 2) {
            media_event_declarations_init();
            return;
        }
        for (int i = 0; i < kSendsPerThread; i++)
            failed += !rix_send_profile_changed_event("Profile_1");
    });
    EXPECT_EQ(failed, 0);
    expect_declared_once();
}

// Inits and a clean at the same moment, from a declared state, take turns:
// whichever ran last, the next clean withdraws what is live and the next
// init declares again.
TEST_F(ConcurrentSends, InitAndCleanTogetherLeaveOneState)
{
    event_producer_control_reset();
    for (int round = 0; round < 200; round++) {
        SCOPED_TRACE(round);
        media_event_declarations_init();
        run_together([](int t) {
            if (t == 0)
                media_event_declarations_clean();
            else
                media_event_declarations_init();
        });
        media_event_declarations_clean();
        ASSERT_EQ(event_producer_control_live_producers(), 0u);
        ASSERT_EQ(event_producer_control_live_declarations(), 0u);
        media_event_declarations_init();
        ASSERT_EQ(event_producer_control_live_producers(), 1u);
        ASSERT_EQ(event_producer_control_live_declarations(), 2u);
        media_event_declarations_clean();
        rixtest::take_event_calls();
    }
}

} // namespace
