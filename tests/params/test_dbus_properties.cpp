// SPDX-License-Identifier: MIT
/* D-Bus property reads and writes against a property object of the
 * simulated camera, and their failures. */
#include <gtest/gtest.h>

#include <functional>

#include "bus_environment.h"
#include "glib_holders.h"
#include "log_capture.h"
#include "properties.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixsim::Fault;
using rixsim::kPropertiesInterface;

namespace {

// Reads and writes properties of one simulated object through rixutil and pins down how failures
// are reported. The read that takes an error location hands the error back and logs nothing, while
// the plain read and the write log a warning instead. LogCapture::take() also empties the log, so
// each check covers the messages since the previous one, and the log has to be taken before the
// next call whose messages matter. Ownership of the write's argument is followed through success
// and failure alike.
constexpr const char *kBus = "com.zorv.Test";
constexpr const char *kPath = "/com/zorv/Test";
constexpr const char *kInterface = "com.zorv.Test.Thing";

class DBusProperties : public rixtest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        rixsim::set_property(sim, kBus, kPath, kInterface, "Count", g_variant_new_int32(3));
        // The trailing false makes the property read-only, which the refused write to "Fixed"
        // relies on. "Count" accepts writes and starts at 3, the value later tests compare with to
        // see that nothing was changed.
        rixsim::set_property(sim, kBus, kPath, kInterface, "Fixed", g_variant_new_string("x"), false);
    }
};

TEST_F(DBusProperties, ReadGivesTheUnwrappedValue)
{
    rix::ErrorPtr error;
    rix::VariantPtr value(rix_util_get_dbus_parameter0(kBus, kPath, kInterface, "Count", rix::out(error)));
    ASSERT_TRUE(value);
    EXPECT_FALSE(error);
    // Get answers with the value boxed in a variant. Seeing int32 here, and not the box, shows
    // that it was opened before being returned.
    EXPECT_TRUE(g_variant_is_of_type(value.get(), G_VARIANT_TYPE_INT32));
    EXPECT_EQ(g_variant_get_int32(value.get()), 3);

    // The form without an error location; the holder frees the first value as it takes over this
    // one.
    value.reset(rix_util_get_dbus_parameter(kBus, kPath, kInterface, "Fixed"));
    ASSERT_TRUE(value);
    EXPECT_STREQ(g_variant_get_string(value.get(), nullptr), "x");
    // Entry 0 is the read of "Count", the first call of this test. The recorded arguments are
    // interface and property, in that order.
    EXPECT_EQ(sim.calls(kPropertiesInterface, "Get")[0].text, "('com.zorv.Test.Thing', 'Count')");
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

// One failing read. The message is used for both forms: compared as it stands with the returned
// error, and as the tail of the logged warning.
struct FailedGet {
    const char *name;
    const char *bus;
    const char *path;
    const char *property;
    std::function<void(rixsim::Simulator &)> arrange;
    std::string message;
};

TEST_F(DBusProperties, FailedReadsHandTheErrorBackOrLogIt)
{
    // For the rows that fail through their arguments alone and need no fault in the service.
    const auto nothing = [](rixsim::Simulator &) {};
    // The first four rows fail on the bus, in the service or in the type of its reply; the last
    // three are refused for their arguments. "com/zorv/Test" fails because an object path must
    // begin with a slash, and a NULL bus or property name yields an error instead of a crash.
    const FailedGet cases[] = {
        {"no such service", "com.zorv.Nobody", kPath, "Count", nothing,
         "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: "
         "The name com.zorv.Nobody was not provided by any .service files"},
        {"no such property", kBus, kPath, "Other", nothing,
         "GDBus.Error:org.freedesktop.DBus.Error.InvalidArgs: No such property \u201cOther\u201d"},
        {"error answer", kBus, kPath, "Count",
         [](auto &s) { s.arm_fault(kPropertiesInterface, "Get", Fault::error("com.zorv.Error.Busy", "busy")); },
         "GDBus.Error:com.zorv.Error.Busy: busy"},
        {"reply not a variant", kBus, kPath, "Count",
         [](auto &s) { s.arm_fault(kPropertiesInterface, "Get", Fault::wrong_type(g_variant_new("(i)", 3))); },
         "Method Get returned type (i), expected (v)"},
        {"not an object path", kBus, "com/zorv/Test", "Count", nothing,
         "Not a valid object path: com/zorv/Test"},
        {"no bus name", nullptr, kPath, "Count", nothing, "Not a valid bus name: (null or not UTF-8)"},
        {"no property name", kBus, kPath, nullptr, nothing, "An argument of Get is NULL or not valid UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An armed fault stays in force over both reads of a row, so it has to be removed before
        // the next row is arranged.
        sim.clear_faults();
        c.arrange(sim);
        rix::ErrorPtr error;
        EXPECT_EQ(rix_util_get_dbus_parameter0(c.bus, c.path, kInterface, c.property, rix::out(error)), nullptr);
        // An assertion and not an expectation, because the next line dereferences the error.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, c.message);
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});

        // The same failing read through the logging form. Its warning names the path and the
        // property but not the bus, and shows a NULL property as (null).
        EXPECT_EQ(rix_util_get_dbus_parameter(c.bus, c.path, kInterface, c.property), nullptr);
        EXPECT_EQ(LogCapture::take(),
                  std::vector<LogMessage>{rixtest::warning(std::string("rixutil dbus get: ") + (c.path) + " " +
                                                           (c.property ? c.property : "(null)") + " error: " +
                                                           c.message)});
    }
    // A NULL location is allowed: the reason is dropped.
    EXPECT_EQ(rix_util_get_dbus_parameter0(kBus, kPath, kInterface, "Other", nullptr), nullptr);
}

TEST_F(DBusProperties, WriteIsAcceptedAndConsumesAFloatingValue)
{
    // g_variant_new() returns a floating reference, which the function called is expected to take
    // over.
    GVariant *parameters = g_variant_new("(ssv)", kInterface, "Count", g_variant_new_int32(5));
    g_variant_ref(parameters); // a second reference, to watch the floating one go
    EXPECT_TRUE(rix_util_set_dbus_parameter(kBus, kPath, parameters));
    // g_variant_ref() leaves the floating flag set, so a cleared flag means that the callee sank
    // the value. The reference taken above keeps it alive for this look, and the unref below gives
    // that one back.
    EXPECT_FALSE(g_variant_is_floating(parameters));
    g_variant_unref(parameters);
    EXPECT_EQ(g_variant_get_int32(rixsim::property(sim, kPath, kInterface, "Count").get()), 5);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

// The arguments are built by a function and not stored, so each row gets a fresh floating value at
// the moment it is used and none is created for a row that does not run.
struct FailedSet {
    const char *name;
    const char *bus;
    GVariant *(*parameters)();
    std::string message;
};

TEST_F(DBusProperties, RefusedWritesGiveFalseAndAWarning)
{
    const FailedSet cases[] = {
        {"read-only property", kBus,
         [] { return g_variant_new("(ssv)", kInterface, "Fixed", g_variant_new_string("y")); },
         "GDBus.Error:org.freedesktop.DBus.Error.PropertyReadOnly: Property is read-only"},
        {"no such service", "com.zorv.Nobody",
         [] { return g_variant_new("(ssv)", kInterface, "Count", g_variant_new_int32(1)); },
         "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: "
         "The name com.zorv.Nobody was not provided by any .service files"},
        {"arguments not (ssv)", kBus, [] { return g_variant_new("(ss)", kInterface, "Count"); },
         "The arguments of Set must be of type (ssv), not (ss)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes a second reference so that the value can still be inspected after the call.
        // Ownership passes on failure too: a caller that released the floating value itself after
        // a FALSE would release it twice.
        GVariant *parameters = g_variant_ref(c.parameters());
        EXPECT_FALSE(rix_util_set_dbus_parameter(c.bus, kPath, parameters));
        EXPECT_FALSE(g_variant_is_floating(parameters));
        g_variant_unref(parameters);
        // Unlike the warning for a read, this one names the bus and the path and leaves the
        // property out.
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::warning(
                                          std::string("rixutil dbus set: ") + c.bus + " " + kPath + " error: " +
                                          c.message)});
    }
    // Here the service itself answers with an error to a well-formed write. No extra reference is
    // kept this time, as the call consumes the value.
    sim.arm_fault(kPropertiesInterface, "Set", Fault::error("com.zorv.Error.Busy", "busy"));
    EXPECT_FALSE(rix_util_set_dbus_parameter(kBus, kPath, g_variant_new("(ssv)", kInterface, "Count",
                                                                        g_variant_new_int32(1))));
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::warning(
                                      "rixutil dbus set: com.zorv.Test /com/zorv/Test error: "
                                      "GDBus.Error:com.zorv.Error.Busy: busy")});
    // Neither the write sent to the absent service nor the one answered with an error altered the
    // stored 3.
    EXPECT_EQ(g_variant_get_int32(rixsim::property(sim, kPath, kInterface, "Count").get()), 3);
}

// A property name or value too large for one message is refused before it
// is sent, so that the bus daemon keeps the shared connection.
TEST_F(DBusProperties, OversizeCallsAreRefusedWithALimitsError)
{
    // 64 MiB, twice the limit of 33554432 bytes, so the text alone is too large whatever the rest
    // of the message adds.
    const std::string huge(64 * 1024 * 1024, 'p');
    rix::ErrorPtr error;
    EXPECT_EQ(rix_util_get_dbus_parameter0(kBus, kPath, kInterface, huge.c_str(), rix::out(error)), nullptr);
    ASSERT_TRUE(error);
    // The code is checked besides the text, so that callers can tell this refusal from other
    // failures without parsing the message.
    EXPECT_TRUE(g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_LIMITS_EXCEEDED));
    EXPECT_STREQ(error->message, "A call of Get exceeds the bus's limit of 33554432 bytes per message");

    // The same limit applied to a value instead of a name. The floating argument is consumed
    // although nothing is sent.
    GVariant *parameters = g_variant_ref(g_variant_new("(ssv)", kInterface, "Count", g_variant_new_string(huge.c_str())));
    EXPECT_FALSE(rix_util_set_dbus_parameter(kBus, kPath, parameters));
    EXPECT_FALSE(g_variant_is_floating(parameters));
    g_variant_unref(parameters);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::warning(
                                      "rixutil dbus set: com.zorv.Test /com/zorv/Test error: A call of Set exceeds "
                                      "the bus's limit of 33554432 bytes per message")});
    // The simulator saw no call at all, so both refusals happened on the caller's side.
    EXPECT_EQ(sim.calls().size(), 0u);

    // An ordinary read right afterwards shows that the connection outlived the two refusals.
    rix::VariantPtr value(rix_util_get_dbus_parameter0(kBus, kPath, kInterface, "Count", rix::out(error)));
    ASSERT_TRUE(value) << error->message;
    EXPECT_EQ(g_variant_get_int32(value.get()), 3);
}

} // namespace
