// SPDX-License-Identifier: MIT
#include <climits>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <netdev_control.h>
#include <unistd.h>

#include "log_capture.h"
#include "rixutil.h"

namespace {

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::warning;

// The MTU as the kernel reports it, read past the library.
int kernel_mtu(const char *device)
{
    std::ifstream file(std::string("/sys/class/net/") + device + "/mtu");
    // A file that can't be opened leaves this -1 in place, because extraction from a failed stream
    // stores nothing. A caller that needs a real value must test for it, as the first test does
    // with ASSERT_GT.
    int mtu = -1;
    file >> mtu;
    return mtu;
}

// Taking is expected to empty the record: the loops below query several times without a reset and
// compare each round with the calls of one query.
std::vector<NetdevCallRecord> take_calls()
{
    std::vector<NetdevCallRecord> calls(64);
    // Capping the returned count at the 64 slots means that resize can only shrink the vector,
    // never pad it with blank records.
    calls.resize(std::min<std::size_t>(netdev_control_take_calls(calls.data(), calls.size()),
                                       calls.size()));
    return calls;
}

std::vector<NetdevCall> call_kinds(const std::vector<NetdevCallRecord> &calls)
{
    std::vector<NetdevCall> kinds;
    for (const NetdevCallRecord &call : calls)
        kinds.push_back(call.call);
    return kinds;
}

// The calls of a query that gets as far as reading the MTU, whether or not that reading succeeds.
// The device is freed before the library is closed.
const std::vector<NetdevCall> whole_query = {
    NETDEV_CALL_INIT, NETDEV_CALL_GET_DEVICE_BY_NAME, NETDEV_CALL_DEVICE_GET_MTU,
    NETDEV_CALL_DEVICE_FREE, NETDEV_CALL_DEINIT};

class Mtu : public ::testing::Test {
protected:
    void SetUp() override { netdev_control_reset(); }
    void TearDown() override
    {
        // Whatever happened, the library is closed and no handle is left.
        EXPECT_EQ(netdev_control_open_count(), 0);
        EXPECT_EQ(netdev_control_live_devices(), 0);
        netdev_control_reset();
    }
};

TEST_F(Mtu, IsTheLoopbacksAsTheKernelReportsIt)
{
    int expected = kernel_mtu("lo");
    ASSERT_GT(expected, 0);
    EXPECT_EQ(rix_util_get_mtu("lo"), expected);
    std::vector<NetdevCallRecord> calls = take_calls();
    EXPECT_EQ(call_kinds(calls), whole_query);
    // The query does its work on the calling thread, so each record carries this thread's kernel
    // id.
    for (const NetdevCallRecord &call : calls)
        EXPECT_EQ(call.thread, gettid());
    // Record 1 is the lookup by name. at() throws if the sequence came out too short, since the
    // EXPECT above doesn't stop the test.
    EXPECT_STREQ(calls.at(1).device, "lo");
}

TEST_F(Mtu, IsWhatTheLibraryReportsZeroIncluded)
{
    // Zero is a valid MTU and passes through silently, while a negative report becomes -1 with a
    // warning: INT_MIN comes back as -1, not as itself.
    const struct {
        int reported;
        int result;
        const char *message;
    } cases[] = {
        {1500, 1500, nullptr},
        {0, 0, nullptr},
        {INT_MAX, INT_MAX, nullptr},
        {-1, -1, "MTU value out of range"},
        {INT_MIN, -1, "MTU value out of range"},
    };
    for (const auto &c : cases) {
        netdev_control_set_mtu(c.reported);
        EXPECT_EQ(rix_util_get_mtu("lo"), c.result) << c.reported;
        std::vector<LogMessage> expected;
        if (c.message)
            expected.push_back(warning(c.message));
        EXPECT_EQ(LogCapture::take(), expected) << c.reported;
        EXPECT_EQ(call_kinds(take_calls()), whole_query) << c.reported;
    }
}

TEST_F(Mtu, ClosesWhatWasOpenedWhenACallFails)
{
    // Each case fails one call and lists what must still follow. After a failed init there is
    // nothing to close; after a failed lookup there is no device to free, but the library is
    // closed; after a failed reading both happen. Only the last failure is logged.
    const struct {
        NetdevCall failing;
        std::vector<NetdevCall> calls;
        const char *message;
    } cases[] = {
        {NETDEV_CALL_INIT, {NETDEV_CALL_INIT}, nullptr},
        {NETDEV_CALL_GET_DEVICE_BY_NAME,
         {NETDEV_CALL_INIT, NETDEV_CALL_GET_DEVICE_BY_NAME, NETDEV_CALL_DEINIT}, nullptr},
        {NETDEV_CALL_DEVICE_GET_MTU, whole_query, "Failed to get MTU value"},
    };
    for (const auto &c : cases) {
        // Clears the failure set by the previous round. Otherwise the second case would still stop
        // at init and never reach its lookup.
        netdev_control_reset();
        netdev_control_set_result(c.failing, -5);
        EXPECT_EQ(rix_util_get_mtu("lo"), -1) << c.failing;
        std::vector<LogMessage> expected;
        if (c.message)
            expected.push_back(warning(c.message));
        EXPECT_EQ(LogCapture::take(), expected) << c.failing;
        EXPECT_EQ(call_kinds(take_calls()), c.calls) << c.failing;
    }
}

TEST_F(Mtu, IsRefusedSilentlyForAnUnknownInterface)
{
    // Odd names aren't filtered beforehand: empty, non-ASCII and megabyte names all reach the
    // library's lookup, and the failed lookup still closes the library.
    const std::string megabyte(1 << 20, 'e');
    for (const char *name : {"nosuchif0", "", "lo\xc3\xa9", "a name too long for an interface",
                             megabyte.c_str()}) {
        EXPECT_EQ(rix_util_get_mtu(name), -1);
        EXPECT_EQ(call_kinds(take_calls()),
                  (std::vector<NetdevCall>{NETDEV_CALL_INIT, NETDEV_CALL_GET_DEVICE_BY_NAME,
                                           NETDEV_CALL_DEINIT}));
    }
    // Null is the exception: it is refused before the library is even opened.
    EXPECT_EQ(rix_util_get_mtu(nullptr), -1);
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(Mtu, CanBeQueriedFromManyThreadsAtOnce)
{
    int expected = kernel_mtu("lo");
    // One slot per thread, so the counting needs no lock. The slots are read only after the joins.
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                wrong[t] += rix_util_get_mtu("lo") != expected;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int count : wrong)
        EXPECT_EQ(count, 0);
}

} // namespace
