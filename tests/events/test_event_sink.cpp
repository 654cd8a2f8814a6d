// SPDX-License-Identifier: MIT
/* The simulated camera's event sink, driven over the bus as the event
 * library's stand-in drives it: what it keeps, lists and prints. */
#include <gtest/gtest.h>

#include <cstdio>

#include "bus_environment.h"
#include "event_sink.h"
#include "glib_holders.h"

namespace {

// Publishes to the simulated event sink with plain D-Bus calls and compares three views of the
// result: the SimEvents list, the printed file and the count of Publish calls. Both helpers go
// through call(), which returns a reply the caller owns, or NULL on failure.
class EventSink : public rixtest::SimTest {
protected:
    GVariant *call(const char *method, GVariant *arguments, const char *reply_type, GError **error)
    {
        rix::ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
        return g_dbus_connection_call_sync(bus.get(), rixsim::kEventSinkBusName, rixsim::kEventSinkPath,
                                           rixsim::kEventSinkInterface, method, arguments,
                                           G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                           error);
    }

    bool publish(const char *topic, const char *value)
    {
        rix::ErrorPtr error;
        rix::VariantPtr reply(call("Publish", g_variant_new_parsed("('producer', %s, [('Token', %s)])", topic, value),
                                   "()", rix::out(error)));
        return reply != nullptr;
    }
};

TEST_F(EventSink, KeepsListsAndPrintsWhatItReceives)
{
    std::FILE *printed = std::tmpfile();
    ASSERT_NE(printed, nullptr);
    rixsim::print_published_events(sim, printed);
    sim.reset(); // keeps printing

    // The value holds quotes, a line feed and a two-byte UTF-8 letter. In the event's text the
    // first two are escaped and the letter stays as it is.
    EXPECT_TRUE(publish("tns1.A", "a \"b\"\n\xc3\x9c"));
    sim.arm_fault(rixsim::kEventSinkInterface, "Publish", rixsim::Fault::error("com.zorv.Sim.Error.Busy", "busy"));
    EXPECT_FALSE(publish("tns1.B", "refused"));
    sim.clear_faults();
    // Ends the printing but not the recording, so the third event is listed yet missing from the
    // file.
    rixsim::print_published_events(sim, nullptr);
    EXPECT_TRUE(publish("tns1.C", "c"));

    const std::string first = "tns1.A from producer: Token=\"a \\\"b\\\"\\n\xc3\x9c\"";
    const std::string third = "tns1.C from producer: Token=\"c\"";
    rix::VariantPtr listed(call("SimEvents", nullptr, "(as)", nullptr));
    ASSERT_NE(listed, nullptr);
    rix::CharPtr listed_text(g_variant_print(listed.get(), FALSE));
    // The comma before the closing bracket makes this a tuple of one array, matching the reply
    // type (as).
    rix::CharPtr expected(g_variant_print(
        rix::VariantPtr(g_variant_ref_sink(g_variant_new_parsed("([%s, %s],)", first.c_str(), third.c_str()))).get(),
        FALSE));
    EXPECT_STREQ(listed_text.get(), expected.get());
    // The refused call counts too: three calls, two events kept.
    EXPECT_EQ(sim.count_calls(rixsim::kEventSinkInterface, "Publish"), 3u);

    std::rewind(printed);
    char line[256] = "";
    ASSERT_NE(std::fgets(line, sizeof line, printed), nullptr);
    EXPECT_EQ(line, first + "\n");
    // End of file after one line shows that neither the refused event nor the one sent after
    // printing ended was written.
    EXPECT_EQ(std::fgets(line, sizeof line, printed), nullptr);
    std::fclose(printed);

    sim.reset();
    EXPECT_EQ(rixsim::published_events(sim).size(), 0u);
}

} // namespace
