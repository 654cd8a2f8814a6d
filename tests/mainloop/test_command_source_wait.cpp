/* How a caller of the command source waits: a short spin while round trips
 * come back quickly, none while commands take long, and a signal that comes
 * before, during or after the spin is never missed. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "completion.h"

namespace {

using command_source::Completion;
using command_source::SpinBudget;

constexpr gint64 kMicrosecond = 1000;
constexpr gint64 kMillisecond = 1000 * kMicrosecond;

class SpinBudgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (sysconf(_SC_NPROCESSORS_ONLN) < 2)
            GTEST_SKIP() << "one processor: nobody spins";
    }

    void record(int times, gint64 round_trip_ns)
    {
        for (int i = 0; i < times; i++)
            budget.record(round_trip_ns);
    }

    SpinBudget budget;
};

TEST_F(SpinBudgetTest, SpinsFromTheStartAndLongerThanRecentRoundTrips)
{
    EXPECT_GT(budget.spin_ns(), 0);
    record(8, 12 * kMicrosecond);
    EXPECT_GT(budget.spin_ns(), 12 * kMicrosecond);
}

TEST_F(SpinBudgetTest, StopsWhileCommandsTakeLongAndResumesWhenTheyAreQuickAgain)
{
    record(8, 12 * kMicrosecond);
    record(8, 5 * kMillisecond);
    EXPECT_EQ(budget.spin_ns(), 0);
    record(20, 12 * kMicrosecond);
    EXPECT_GT(budget.spin_ns(), 12 * kMicrosecond);
}

TEST_F(SpinBudgetTest, OneVeryLongRoundTripStopsTheSpinOnlyUntilAFewQuickOnes)
{
    record(1, 10 * G_GINT64_CONSTANT(1000000000)); // a main loop that was not running
    EXPECT_EQ(budget.spin_ns(), 0);
    record(4, 12 * kMicrosecond);
    EXPECT_GT(budget.spin_ns(), 12 * kMicrosecond);
}

TEST_F(SpinBudgetTest, NeverSpinsAsLongAsASlowRoundTrip)
{
    record(1, 30 * kMicrosecond);
    EXPECT_LT(budget.spin_ns(), 1 * kMillisecond);
}

TEST(CommandSourceCompletion, ReturnsOnceSignalledWhetherBeforeDuringOrAfterTheSpin)
{
    struct Case {
        const char *when;
        gint64 spin_ns;
        gint64 signal_after_ns; // -1: signalled before the wait
    };
    const Case cases[] = {
        {"before the wait", 20 * kMicrosecond, -1},
        {"during the spin", 50 * kMillisecond, 1 * kMillisecond},
        {"after the spin, asleep", 10 * kMicrosecond, 20 * kMillisecond},
        {"with no spin at all", 0, 5 * kMillisecond},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        Completion completion;
        if (c.signal_after_ns < 0) {
            completion.signal();
            completion.wait(c.spin_ns);
            continue;
        }
        std::thread signaller([&] {
            g_usleep(c.signal_after_ns / kMicrosecond);
            completion.signal();
        });
        completion.wait(c.spin_ns);
        signaller.join();
    }
}

} // namespace
