// SPDX-License-Identifier: MIT
/* Parameter reads against the simulated parameter service: values, the
 * not-available answer, the batch and validated reads, and every way the
 * service can fail or answer badly. */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "bus_environment.h"
#include "glib_holders.h"
#include "log_capture.h"
#include "parameters.h"
#include "rixutil.h"
#include "take_text.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::take_text;
using rixsim::Fault;
using rixsim::kParameterInterface;

namespace {

// Reads parameters through rixutil from the simulated service and separates the outcomes a caller
// can meet: a value, a parameter that is not available, a refused argument and a failed call. The
// single read reports the second through a flag, and the plain and validated reads build on it, as
// their shared log messages show. The batch read returns a variant and words its log messages
// differently. Tests compare the whole captured log, so an extra message fails them just as a
// missing one does.
constexpr const char *kServiceUnknown =
    "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: "
    "The name com.zorv.PolicyKitKorvel was not provided by any .service files";

// Takes over the reference, so a result can be passed in directly. Types are printed where the
// text alone would be ambiguous: an int32 prints as 7, while a uint32 would print as uint32 7.
std::string printed(GVariant *value)
{
    rix::VariantPtr owned(value);
    return value ? rix::CharPtr(g_variant_print(value, TRUE)).get() : "(NULL)";
}

class ParameterReads : public rixtest::SimTest {};

TEST_F(ParameterReads, ValuesComeBackAsCopies)
{
    // Only the exact not-available text is special; an empty value is a value.
    for (const char *value : {"yes", "", "param not available", "Param Not Available "}) {
        SCOPED_TRACE(value);
        rixsim::set_parameter(sim, "root.A", value);
        // Starts as TRUE, so the call must actively clear it when it finds a value.
        gboolean not_available = TRUE;
        EXPECT_EQ(take_text(rix_util_get_parameter_or_na("root.A", &not_available)), value);
        EXPECT_FALSE(not_available);
        // The flag is optional: with NULL the value still comes back.
        EXPECT_EQ(take_text(rix_util_get_parameter_or_na("root.A", nullptr)), value);
        EXPECT_EQ(take_text(rix_util_get_parameter("root.A")), value);
    }
    auto calls = sim.calls(kParameterInterface, "GetParameter");
    // Stops the test here if nothing was recorded, as the next line reads entry 0.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].text, "('root.A',)");
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(ParameterReads, MissingParameterIsNotAvailableAndNotLogged)
{
    gboolean not_available = FALSE;
    EXPECT_EQ(rix_util_get_parameter_or_na("root.Missing", &not_available), nullptr);
    EXPECT_TRUE(not_available);
    // Without the flag, a missing parameter looks the same as a failed read; only the log tells
    // them apart, since a failure is logged and this is not.
    EXPECT_EQ(rix_util_get_parameter("root.Missing"), nullptr);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(ParameterReads, NullArgumentsAreCallerErrors)
{
    // Neither TRUE nor FALSE, so any write to the flag would show. A NULL name returns before the
    // flag is touched.
    gboolean not_available = 7;
    EXPECT_EQ(rix_util_get_parameter_or_na(nullptr, &not_available), nullptr);
    EXPECT_EQ(not_available, 7);
    EXPECT_EQ(rix_util_get_parameter(nullptr), nullptr);
    EXPECT_EQ(rix_prm_read_validate(nullptr, "yes", nullptr), nullptr);
    EXPECT_EQ(rix_util_get_parameters(nullptr), nullptr);
    // Three calls give the same message with the same function name, because the plain and the
    // validated read pass their NULL on to rix_util_get_parameter_or_na(), where the check sits.
    LogMessage single = rixtest::precondition("rix_util_get_parameter_or_na", "parameter != NULL");
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{single, single, single,
                                       rixtest::precondition("rix_util_get_parameters", "parameters != NULL")}));
    EXPECT_EQ(sim.calls().size(), 0u);
}

// One way for the service to fail, shared by the single and the batch test. The two expect
// different messages for the same fault.
struct FailedRead {
    const char *name;
    std::function<void(rixsim::Simulator &)> arrange;
    std::string message; // logged at level 256
};

TEST_F(ParameterReads, FailedSingleReadsGiveNullAndLogTheReason)
{
    // The "(is)" row does contain a string, but in second place: the read looks at the first
    // member alone and does not search for one.
    const FailedRead cases[] = {
        {"service absent", [](auto &s) { s.set_service_present(rixsim::kParameterBusName, false); },
         kServiceUnknown},
        {"error answer",
         [](auto &s) { s.arm_fault(kParameterInterface, "GetParameter", Fault::error("com.zorv.Error.Busy", "busy")); },
         "GDBus.Error:com.zorv.Error.Busy: busy"},
        {"first member not a string",
         [](auto &s) { s.arm_fault(kParameterInterface, "GetParameter", Fault::wrong_type(g_variant_new("(is)", 1, "x"))); },
         "Method GetParameter returned type (is), expected a string as its first member"},
        {"empty reply",
         [](auto &s) { s.arm_fault(kParameterInterface, "GetParameter", Fault::wrong_type(g_variant_new("()"))); },
         "Method GetParameter returned type (), expected a string as its first member"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.reset();
        // The parameter exists in each row, so NULL can only be the work of the fault arranged
        // next.
        rixsim::set_parameter(sim, "root.A", "yes");
        c.arrange(sim);
        // Must turn to FALSE: a failed read is not the same as a parameter the service reports as
        // not available.
        gboolean not_available = TRUE;
        EXPECT_EQ(rix_util_get_parameter_or_na("root.A", &not_available), nullptr);
        EXPECT_FALSE(not_available);
        EXPECT_EQ(rix_prm_read_validate("root.A", nullptr), nullptr);
        // One message for each of the two reads, as the fault stays armed for both.
        EXPECT_EQ(LogCapture::take(),
                  (std::vector<LogMessage>{rixtest::error_level(c.message), rixtest::error_level(c.message)}));
    }
}

TEST_F(ParameterReads, ExtraReplyMembersAreIgnored)
{
    // root.A is not set in this test, so "yes" comes from the armed reply. The mirror image of the
    // "(is)" row above: the string is first, and the 3 behind it does no harm.
    sim.arm_fault(kParameterInterface, "GetParameter", Fault::wrong_type(g_variant_new("(si)", "yes", 3)));
    EXPECT_EQ(take_text(rix_util_get_parameter("root.A")), "yes");
}

TEST_F(ParameterReads, NameThatDBusCannotCarryIsRefusedWithoutACall)
{
    // The byte 0xff cannot occur in valid UTF-8, which D-Bus requires of strings.
    gboolean not_available = TRUE;
    EXPECT_EQ(rix_util_get_parameter_or_na("root.\xff", &not_available), nullptr);
    EXPECT_FALSE(not_available);
    // One bad name is enough to refuse the whole batch, the good one included.
    gchar *names[] = {const_cast<gchar *>("root.A"), const_cast<gchar *>("root.\xff"), nullptr};
    EXPECT_EQ(rix_util_get_parameters(names), nullptr);
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{
                  rixtest::error_level("An argument of GetParameter is NULL or not valid UTF-8"),
                  rixtest::error_level("Call to PolicyKitKorvel failed with error: "
                                       "An argument of GetParameters is NULL or not valid UTF-8")}));
    EXPECT_EQ(sim.calls().size(), 0u);
}

// The size of the GetParameter message for @name, as GDBus sends it.
gsize get_parameter_message_size(const std::string &name)
{
    // Builds the same method call and serialises it only to learn its length; the bytes themselves
    // are freed at once.
    rix::Owned<GDBusMessage, g_object_unref> message(g_dbus_message_new_method_call(
        rixsim::kParameterBusName, rixsim::kParameterPath, kParameterInterface, "GetParameter"));
    g_dbus_message_set_body(message.get(), g_variant_new("(s)", name.c_str()));
    gsize size = 0;
    g_free(g_dbus_message_to_blob(message.get(), &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr));
    return size;
}

constexpr gsize kBusLimit = 32 * 1024 * 1024;

// The longest name whose GetParameter message fits the bus's limit exactly.
std::string longest_name()
{
    // Starts 1024 bytes short to leave room for the header, then measures and adds what is
    // missing. If the first message came to the limit less 900 bytes, 900 letters would be
    // appended. This comes out exact because the name is the last thing in the message, and each
    // further letter adds one byte.
    std::string name = "root." + std::string(kBusLimit - 1024, 'a');
    name.resize(name.size() + kBusLimit - get_parameter_message_size(name), 'a');
    return name;
}

// A message of exactly the bus's limit is sent, and the bus daemon takes it.
TEST_F(ParameterReads, MessageAtTheBusLimitIsSent)
{
    std::string largest = longest_name();
    // Checks the arithmetic of longest_name() first, as the test would prove nothing about the
    // limit with a message one byte off.
    ASSERT_EQ(get_parameter_message_size(largest), kBusLimit);
    gboolean not_available = FALSE;
    EXPECT_EQ(rix_util_get_parameter_or_na(largest.c_str(), &not_available), nullptr);
    // Nobody set such a parameter, so "not available" is the service's own answer and shows that
    // the message made the full trip.
    EXPECT_TRUE(not_available);
    EXPECT_EQ(sim.calls(kParameterInterface, "GetParameter").size(), 1u);
}

// A message above the bus's limit would make the bus daemon drop the shared
// connection: it is refused before sending, and the connection stays usable.
TEST_F(ParameterReads, OversizeCallIsRefusedAndTheBusStaysUsable)
{
    rix::ErrorPtr error;
    // Held through the whole test, so the shared connection stays alive and its address can be
    // compared with the one found at the end.
    rix::ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, rix::out(error)));
    ASSERT_TRUE(bus);

    gboolean not_available = FALSE;
    // The first name is one byte over the limit, the tightest case; the second is twice the limit
    // by itself.
    for (const std::string &name : {longest_name() + "a", "root." + std::string(64 * 1024 * 1024, 'a')}) {
        EXPECT_EQ(rix_util_get_parameter_or_na(name.c_str(), &not_available), nullptr);
        EXPECT_FALSE(not_available);
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::error_level(
                                          "A call of GetParameter exceeds the bus's limit of 33554432 bytes per "
                                          "message")});
    }
    // Each name is about 1 MiB and would fit easily, but 40 of them pass 33554432 bytes together:
    // the limit applies to the message, not to a single name.
    std::vector<std::string> many(40, "root." + std::string(1024 * 1024, 'b'));
    std::vector<gchar *> names;
    // The array borrows the strings' own buffers, so many must neither change nor go away before
    // the call returns.
    for (std::string &name : many)
        names.push_back(name.data());
    // The list has no length argument; this NULL marks its end.
    names.push_back(nullptr);
    EXPECT_EQ(rix_util_get_parameters(names.data()), nullptr);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::error_level(
                                      "Call to PolicyKitKorvel failed with error: A call of GetParameters exceeds "
                                      "the bus's limit of 33554432 bytes per message")});
    EXPECT_EQ(sim.calls().size(), 0u);

    rixsim::set_parameter(sim, "root.A", "yes");
    EXPECT_EQ(take_text(rix_util_get_parameter("root.A")), "yes");
    rix::ConnectionPtr after(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, rix::out(error)));
    // The same object as before, and not closed: the connection was kept, not replaced by a new
    // one.
    EXPECT_EQ(after.get(), bus.get());
    EXPECT_FALSE(g_dbus_connection_is_closed(bus.get()));
}

TEST_F(ParameterReads, BatchReadHandsOnTheFirstReplyMember)
{
    rixsim::set_parameter(sim, "root.A", "yes");
    gchar *names[] = {const_cast<gchar *>("root.B"), const_cast<gchar *>("root.A"), nullptr};
    // In a batch a missing parameter is no NULL and no flag: its entry carries the service's
    // not-available text, and the caller has to recognise it.
    EXPECT_EQ(printed(rix_util_get_parameters(names)), "{'root.B': 'Param Not Available', 'root.A': 'yes'}");
    EXPECT_EQ(sim.calls(kParameterInterface, "GetParameters")[0].text, "(['root.B', 'root.A'],)");

    // Whatever its type: the batch read does not look into it.
    sim.arm_fault(kParameterInterface, "GetParameters", Fault::wrong_type(g_variant_new("(is)", 7, "x")));
    EXPECT_EQ(printed(rix_util_get_parameters(names)), "7");

    gchar *none[] = {nullptr};
    // Drops the two batch calls above from the record, so the count of 0 refers to the empty list
    // alone. An empty list gives NULL without a call and without a log message.
    sim.clear_calls();
    EXPECT_EQ(rix_util_get_parameters(none), nullptr);
    EXPECT_EQ(sim.calls().size(), 0u);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(ParameterReads, FailedBatchReadsLogTheRemoteErrorName)
{
    // For an error sent over the bus the batch logs its bare name, com.zorv.Error.Busy, where the
    // single read logs "GDBus.Error:com.zorv.Error.Busy: busy". A reply of the wrong shape carries
    // no remote name, so the full message is logged.
    const FailedRead cases[] = {
        {"service absent", [](auto &s) { s.set_service_present(rixsim::kParameterBusName, false); },
         "Call to PolicyKitKorvel failed with error: org.freedesktop.DBus.Error.ServiceUnknown"},
        {"error answer",
         [](auto &s) { s.arm_fault(kParameterInterface, "GetParameters", Fault::error("com.zorv.Error.Busy", "busy")); },
         "Call to PolicyKitKorvel failed with error: com.zorv.Error.Busy"},
        {"empty reply",
         [](auto &s) { s.arm_fault(kParameterInterface, "GetParameters", Fault::wrong_type(g_variant_new("()"))); },
         "Call to PolicyKitKorvel failed with error: Method GetParameters returned type (), expected a first member"},
    };
    gchar *names[] = {const_cast<gchar *>("root.A"), nullptr};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the absent service back and disarms the fault of the previous row.
        sim.reset();
        c.arrange(sim);
        EXPECT_EQ(rix_util_get_parameters(names), nullptr);
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::error_level(c.message)});
    }
}

TEST_F(ParameterReads, ValidatedReadMatchesWithoutRegardToCase)
{
    rixsim::set_parameter(sim, "root.Audio", "Yes");
    // The result is the candidate as the caller spelled it, not the stored "Yes", so callers can
    // compare it exactly.
    EXPECT_EQ(take_text(rix_prm_read_validate("root.Audio", "yes", "no", nullptr)), "yes");
    // Both "YES" and "yes" match; the earlier one in the list wins.
    EXPECT_EQ(take_text(rix_prm_read_validate("root.Audio", "no", "YES", "yes", nullptr)), "YES");
    EXPECT_EQ(take_text(rix_prm_read_validate("root.Audio", "on", "off", nullptr)), "(NULL)");
    // With no candidates there is nothing to validate, and the stored spelling comes back as it
    // is.
    EXPECT_EQ(take_text(rix_prm_read_validate("root.Audio", nullptr)), "Yes");
    EXPECT_EQ(take_text(rix_prm_read_validate("root.Missing", nullptr)), "(NULL)");
    rixsim::set_parameter(sim, "root.Empty", "");
    // An empty candidate is a real one and does not end the list; only the NULL does. It matches
    // the empty stored value.
    EXPECT_EQ(take_text(rix_prm_read_validate("root.Empty", "x", "", nullptr)), "");
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(ParameterReads, ConcurrentReadsEachGetTheirOwnValue)
{
    constexpr int kThreads = 8;
    for (int t = 0; t < kThreads; t++)
        rixsim::set_parameter(sim, "root.P" + std::to_string(t), "value " + std::to_string(t));
    // One slot per thread: no two readers write the same element, so no lock is needed.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; t++) {
        // t is copied because the loop goes on changing it while the thread runs.
        readers.emplace_back([t, &wrong] {
            std::string name = "root.P" + std::to_string(t);
            for (int i = 0; i < 50; i++) {
                // Each name has its own value, so a reply delivered to the wrong caller shows up
                // as a mismatch. It is counted here and checked once on the test thread.
                if (take_text(rix_util_get_parameter(name.c_str())) != "value " + std::to_string(t))
                    wrong[t]++;
            }
        });
    }
    // The joins come before the comparison, so the counters are final when they are read.
    for (auto &reader : readers)
        reader.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

} // namespace
