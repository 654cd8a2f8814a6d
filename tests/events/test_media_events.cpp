// SPDX-License-Identifier: MIT
/* The media change events in a process that loaded the library as the
 * daemon does: what the load-time constructor declared, sending on the
 * simulated camera, every failure of the event library, bad texts, and the
 * alternation of declaring and withdrawing. */
#include <gtest/gtest.h>

#include <string>

#include "bus_environment.h"
#include "event_calls.h"
#include "event_sink.h"
#include "log_capture.h"
#include "rixutil.h"

using rixtest::Calls;
using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::take_event_calls;
using rixtest::operator+;

namespace {

// What loading the library left, read before any test runs: this program's
// static objects are made after the library's constructor has run.
struct LoadState {
    // Members are initialised in this order. Taking the calls also empties the record, so it must
    // happen here, before a test's reset or take discards them.
    Calls calls = take_event_calls();
    // A copy, since tests withdraw and declare again and so change the live struct.
    RixMediaEvents declared = events;
    // Kept as text because a label can be asked for only while the producer is alive, and a test
    // may have freed it by then.
    std::string producer = rixtest::handle_label(events.producer);
};
const LoadState at_load;

class MediaEvents : public rixtest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        event_producer_control_reset();
    }

    // Leaves everything declared for the next test, whatever this one did.
    void TearDown() override
    {
        // Must come first: a failure the test set and did not use up would otherwise hit the calls
        // that restore the declarations.
        event_producer_control_reset();
        media_event_declarations_init();
        // The send below is there for its declaration step, so its event must not reach the sink.
        event_producer_control_discard_sends(TRUE);
        // A send also declares what is missing, which gives a second try if the init left
        // something out.
        rix_send_profile_changed_event("restore");
        EXPECT_TRUE(events.producer && events.profile_changed_id && events.configuration_changed_id);
        // Ends the discarding again and forgets the calls made here.
        event_producer_control_reset();
        SimTest::TearDown();
    }

    // Looked up afresh each time, because a clean followed by an init or a send puts another
    // producer in place.
    static std::string producer() { return rixtest::handle_label(events.producer); }

    std::vector<std::string> received()
    {
        std::vector<std::string> texts;
        for (const rixsim::PublishedEvent &event : rixsim::published_events(sim))
            texts.push_back(event.text());
        return texts;
    }

    // Withdraws everything, forgetting the calls that did it.
    static void clean() { media_event_declarations_clean(); take_event_calls(); }
};

// The name after "from" is the one the library passes when it creates its producer.
const std::string kProfileSent =
    "tns1.Media.ProfileChanged from onvif_tr2_events: Token=\"Profile_1\"";

TEST_F(MediaEvents, LoadingCreatedTheProducerAndDeclaredBothEvents)
{
    ASSERT_NE(at_load.declared.producer, nullptr);
    EXPECT_NE(at_load.declared.profile_changed_id, 0u);
    EXPECT_NE(at_load.declared.configuration_changed_id, 0u);
    // The ids have to differ, as sending and withdrawing pick the declaration by its id alone.
    EXPECT_NE(at_load.declared.profile_changed_id, at_load.declared.configuration_changed_id);
    // Compares the whole record, so an extra call during the load would fail here too.
    EXPECT_EQ(at_load.calls, rixtest::declaring(at_load.producer, at_load.declared.profile_changed_id,
                                                at_load.declared.configuration_changed_id));
    // The declarations from the load have survived the reset in SetUp.
    EXPECT_EQ(event_producer_control_live_declarations(), 2u);
}

TEST_F(MediaEvents, ProfileChangeIsSentWithItsToken)
{
    EXPECT_TRUE(rix_send_profile_changed_event("Profile_1"));
    // The event is E1 because SetUp restarted the labels. The list also fixes the order: prepare,
    // set, send, free.
    EXPECT_EQ(take_event_calls(),
              rixtest::sending(producer(), events.profile_changed_id, "E1", {{"Token", "Profile_1"}}));
    EXPECT_EQ(received(), std::vector<std::string>{kProfileSent});
    EXPECT_EQ(sim.count_calls(rixsim::kEventSinkInterface, "Publish"), 1u);
    EXPECT_EQ(event_producer_control_live_events(), 0u);
}

TEST_F(MediaEvents, ConfigurationChangeIsSentWithTokenThenType)
{
    EXPECT_TRUE(rix_send_configuration_changed_event("VideoEncoder_1", "VideoEncoder"));
    EXPECT_EQ(take_event_calls(),
              rixtest::sending(producer(), events.configuration_changed_id, "E1",
                               {{"Token", "VideoEncoder_1"}, {"Type", "VideoEncoder"}}));
    EXPECT_EQ(received(), std::vector<std::string>{"tns1.Media.ConfigurationChanged from onvif_tr2_events: "
                                                   "Token=\"VideoEncoder_1\" Type=\"VideoEncoder\""});
}

// Each step of sending that the event library refuses: the warning, FALSE,
// the event released, nothing published, and the next send works again.
TEST_F(MediaEvents, RefusedStepsOfSendingAreLoggedAndGiveFalse)
{
    // Taken once for all cases: a refused send leaves the producer and its declarations as they
    // were.
    const std::string p = producer();
    const std::string id = std::to_string(events.configuration_changed_id);
    const std::string topic = "tns1.Media.ConfigurationChanged";
    // Each case adds the outcome. Event labels run on through the loop, as nothing resets them:
    // the first case makes no event, so the others get E1, E2 and E3.
    const std::string prepare = "event_producer_prepare_event(" + p + ", " + id + ") = ";
    struct Case {
        EventProducerCall call;
        guint skip;
        std::string message;
        Calls calls;
    } cases[] = {
        {EVENT_PRODUCER_CALL_PREPARE_EVENT, 0,
         "Failed to prepare event for " + topic + " with decalaration id " + id, {prepare + "NULL"}},
        // "Type" is not set once "Token" failed.
        {EVENT_PRODUCER_CALL_SET_VALUE, 0, "Failed to set event value (Token=VideoEncoder_1) for " + topic,
         {prepare + "E1", "event_set_value(E1, Token, VideoEncoder_1) = 0", "event_free(E1)"}},
        {EVENT_PRODUCER_CALL_SET_VALUE, 1, "Failed to set event value (Type=VideoEncoder) for " + topic,
         {prepare + "E2", "event_set_value(E2, Token, VideoEncoder_1) = 1",
          "event_set_value(E2, Type, VideoEncoder) = 0", "event_free(E2)"}},
        {EVENT_PRODUCER_CALL_SEND_EVENT, 0,
         "Failed to send event " + topic + ". event_producer_send_event failed (test)",
         rixtest::sending(p, events.configuration_changed_id, "E3",
                          {{"Token", "VideoEncoder_1"}, {"Type", "VideoEncoder"}}, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The single failure is used up within its own case. With a skip of 1, setting Token
        // passes and setting Type fails.
        event_producer_control_fail(c.call, c.skip, 1);
        EXPECT_FALSE(rix_send_configuration_changed_event("VideoEncoder_1", "VideoEncoder"));
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::warning(c.message)});
        // Where an event was prepared, the list ends with event_free, so a refused step does not
        // leak it.
        EXPECT_EQ(take_event_calls(), c.calls);
        EXPECT_EQ(event_producer_control_live_events(), 0u);
        // The sink is not reset between the cases, so it must stay empty through all four, and the
        // count of 1 after the loop belongs to the last send.
        EXPECT_EQ(received(), std::vector<std::string>{});
    }
    EXPECT_TRUE(rix_send_configuration_changed_event("VideoEncoder_1", "VideoEncoder"));
    EXPECT_EQ(received().size(), 1u);
}

TEST_F(MediaEvents, EventServiceFailuresAreLoggedWithTheirReason)
{
    sim.arm_fault(rixsim::kEventSinkInterface, "Publish",
                  rixsim::Fault::error("com.zorv.Sim.Error.Busy", "busy"));
    EXPECT_FALSE(rix_send_profile_changed_event("Profile_1"));
    EXPECT_EQ(LogCapture::take(),
              std::vector<LogMessage>{rixtest::warning(
                  "Failed to send event tns1.Media.ProfileChanged. GDBus.Error:com.zorv.Sim.Error.Busy: busy")});
    sim.clear_faults();

    // With the bus name gone the error comes from the bus and not from the sink.
    sim.set_service_present(rixsim::kEventSinkBusName, false);
    EXPECT_FALSE(rix_send_profile_changed_event("Profile_1"));
    std::vector<LogMessage> messages = LogCapture::take();
    ASSERT_EQ(messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // rest is the bus daemon's own wording and is left open.
    EXPECT_EQ(messages[0].text.rfind("Failed to send event tns1.Media.ProfileChanged. "
                                     "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: ", 0),
              0u)
        << messages[0].text;
    sim.set_service_present(rixsim::kEventSinkBusName, true);
    EXPECT_EQ(event_producer_control_live_events(), 0u);
}

TEST_F(MediaEvents, AnErrorSetAlongsideSuccessIsDropped)
{
    event_producer_control_error_on_success(TRUE);
    EXPECT_TRUE(rix_send_profile_changed_event("Profile_1"));
    EXPECT_EQ(received(), std::vector<std::string>{kProfileSent});
}

// Texts are passed on as they are; what the event library refuses gives the
// warning and FALSE.
TEST_F(MediaEvents, TokensAndTypesArePassedOnUnchanged)
{
    // This token and the four bytes of "Type" add up to exactly EVENT_MAX_VALUES_SIZE.
    const std::string longest(EVENT_MAX_VALUES_SIZE - 4, 't'); // with "Type" below: just fits
    // One byte over the limit on its own, so it is refused at Token, before the type is looked at.
    const std::string too_long(EVENT_MAX_VALUES_SIZE + 1, 't');
    struct Case {
        const char *token;
        const char *type;
        const char *refused; // the warning's "key=value", or NULL if sent
    } cases[] = {
        {"", "", nullptr},
        {"profile 1 \"quoted\"", "Ünïcode", nullptr},
        {longest.c_str(), "Type", nullptr},
        {nullptr, "VideoSource", "Token=(null)"},
        {"VideoSource_1", nullptr, "Type=(null)"},
        {"\xff\xfe", "VideoSource", "Token=\xff\xfe"},
        {"VideoSource_1", "Video\xc3", "Type=Video\xc3"},
        {too_long.c_str(), "VideoSource", nullptr /* below */},
    };
    for (const Case &c : cases) {
        // Cuts long tokens to 40 bytes to keep the trace readable. The case with a NULL token has
        // `refused` set, so no string is built from NULL.
        SCOPED_TRACE(c.refused ? c.refused : c.token ? std::string(c.token).substr(0, 40) : "");
        // Compares pointers, not texts: the table holds the very pointer that too_long.c_str()
        // gives, and the string does not change.
        bool is_too_long = c.token == too_long.c_str();
        bool refused = c.refused || is_too_long;
        EXPECT_EQ(rix_send_configuration_changed_event(c.token, c.type), refused ? FALSE : TRUE);
        if (refused) {
            // The warning quotes the refused text as it was given, whether it is over-long or not
            // valid UTF-8.
            std::string item = is_too_long ? "Token=" + too_long : c.refused;
            EXPECT_EQ(LogCapture::take(),
                      std::vector<LogMessage>{rixtest::warning("Failed to set event value (" + item +
                                                               ") for tns1.Media.ConfigurationChanged")});
            EXPECT_EQ(rixsim::published_events(sim).size(), 0u);
        } else {
            std::vector<rixsim::PublishedEvent> published = rixsim::published_events(sim);
            ASSERT_EQ(published.size(), 1u);
            // Compares names, values and order. Both pointers are set in each case that is sent,
            // so building strings from them is valid.
            EXPECT_EQ(published[0].items,
                      (std::vector<std::pair<std::string, std::string>>{{"Token", c.token}, {"Type", c.type}}));
        }
        EXPECT_EQ(event_producer_control_live_events(), 0u);
        // Empties the sink, so the sizes checked above count one case at a time.
        sim.reset();
    }
    EXPECT_FALSE(rix_send_profile_changed_event(nullptr));
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::warning(
                                      "Failed to set event value (Token=(null)) for tns1.Media.ProfileChanged")});
}

TEST_F(MediaEvents, CleaningTwiceWithdrawsOnceAndInitDeclaresAgain)
{
    const std::string first = producer();
    // Saved first, because the clean sets both ids to 0 and the expected calls need the old ones.
    const guint profile_id = events.profile_changed_id, configuration_id = events.configuration_changed_id;
    media_event_declarations_clean();
    EXPECT_EQ(take_event_calls(), rixtest::withdrawing(first, profile_id, configuration_id));
    // These cleared fields are what the next calls go by: a second clean finds nothing to
    // withdraw, and an init finds everything missing.
    EXPECT_EQ(events.producer, nullptr);
    EXPECT_EQ(events.profile_changed_id, 0u);
    EXPECT_EQ(events.configuration_changed_id, 0u);
    EXPECT_EQ(event_producer_control_live_producers(), 0u);
    EXPECT_EQ(event_producer_control_live_declarations(), 0u);

    media_event_declarations_clean();
    EXPECT_EQ(take_event_calls(), Calls{});

    media_event_declarations_init();
    ASSERT_NE(events.producer, nullptr);
    // P1 whatever the first producer was called, since SetUp restarted the labels.
    EXPECT_EQ(take_event_calls(),
              rixtest::declaring("P1", events.profile_changed_id, events.configuration_changed_id));
    media_event_declarations_init();
    // With everything declared an init makes no calls, so repeating it neither declares twice nor
    // replaces the producer.
    EXPECT_EQ(take_event_calls(), Calls{});
    EXPECT_TRUE(rix_send_profile_changed_event("Profile_1"));
    EXPECT_EQ(received(), std::vector<std::string>{kProfileSent});
}

TEST_F(MediaEvents, CleaningWithdrawsOnlyWhatWasDeclared)
{
    clean();
    // The skipped registration is the profile event's, so the configuration event's fails.
    event_producer_control_fail(EVENT_PRODUCER_CALL_REGISTER, 1, 1);
    media_event_declarations_init();
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{
                  rixtest::warning("Failed to register event producer for tns1.Media.ConfigurationChanged event"),
                  rixtest::warning("Failed to declare event tns1.Media.ConfigurationChanged")}));
    const guint profile_id = events.profile_changed_id;
    // The last entry ends in "= 0", the result of a failed registration.
    EXPECT_EQ(take_event_calls(), (Calls{"event_producer_new(onvif_tr2_events) = P1",
                                         rixtest::profile_declaration("P1", profile_id),
                                         rixtest::configuration_declaration("P1", 0)}));
    media_event_declarations_clean();
    // No undeclare for id 0: the clean withdraws the profile event, then frees the producer.
    EXPECT_EQ(take_event_calls(),
              (Calls{"event_producer_undeclare(P1, " + std::to_string(profile_id) + ")", "event_producer_free(P1)"}));
}

// A failed declaration is made by the next send, and tried by every send
// after it until it works; a producer that cannot be made leaves the send
// with declaration id 0, which the event library refuses.
TEST_F(MediaEvents, SendsMakeWhatIsMissing)
{
    clean();
    // Two failures: the init uses the first and the send below the second, so the creation in the
    // send after that succeeds.
    event_producer_control_fail(EVENT_PRODUCER_CALL_NEW, 0, 2);
    media_event_declarations_init();
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::warning("Failed to create event producer")});
    EXPECT_EQ(take_event_calls(), Calls{"event_producer_new(onvif_tr2_events) = NULL"});

    EXPECT_FALSE(rix_send_profile_changed_event("Profile_1"));
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{
                  rixtest::warning("Failed to create event producer"),
                  rixtest::warning("Failed to prepare event for tns1.Media.ProfileChanged with decalaration id 0")}));
    // The send does not stop at the missing producer. It tries to prepare the event, and that
    // refusal makes it return FALSE.
    EXPECT_EQ(take_event_calls(), (Calls{"event_producer_new(onvif_tr2_events) = NULL",
                                         "event_producer_prepare_event(NULL, 0) = NULL"}));

    // The profile event fails to be declared: the configuration event is not
    // tried in the same step.
    event_producer_control_fail(EVENT_PRODUCER_CALL_REGISTER, 0, 1);
    EXPECT_FALSE(rix_send_configuration_changed_event("VideoEncoder_1", "VideoEncoder"));
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{
                  rixtest::warning("Failed to register event producer for tns1.Media.ProfileChanged event"),
                  rixtest::warning("Failed to declare event tns1.Media.ProfileChanged"),
                  rixtest::warning(
                      "Failed to prepare event for tns1.Media.ConfigurationChanged with decalaration id 0")}));
    // The new producer is P1, as the two failed creations used no label. The configuration event
    // still has id 0 and cannot be prepared.
    EXPECT_EQ(take_event_calls(),
              (Calls{"event_producer_new(onvif_tr2_events) = P1", rixtest::profile_declaration("P1", 0),
                     "event_producer_prepare_event(P1, 0) = NULL"}));

    EXPECT_TRUE(rix_send_configuration_changed_event("VideoEncoder_1", "VideoEncoder"));
    // The producer from the failed send was kept, so this one makes just the two declarations
    // before sending.
    EXPECT_EQ(take_event_calls(),
              (Calls{rixtest::profile_declaration("P1", events.profile_changed_id),
                     rixtest::configuration_declaration("P1", events.configuration_changed_id)} +
               rixtest::sending("P1", events.configuration_changed_id, "E1",
                                {{"Token", "VideoEncoder_1"}, {"Type", "VideoEncoder"}})));
    EXPECT_EQ(event_producer_control_live_producers(), 1u);
}

// What a send declared after the declarations were withdrawn is withdrawn by
// the next clean (the unload), and kept by an init before it, rather than
// dropped and left declared for good.
TEST_F(MediaEvents, WhatASendDeclaredAfterCleaningIsWithdrawnByTheNextClean)
{
    clean();
    EXPECT_TRUE(rix_send_profile_changed_event("Profile_1"));
    guint profile_id = events.profile_changed_id, configuration_id = events.configuration_changed_id;
    // The declarations come before the event is prepared, because preparing needs the id they
    // give.
    EXPECT_EQ(take_event_calls(), rixtest::declaring("P1", profile_id, configuration_id) +
                                      rixtest::sending("P1", profile_id, "E1", {{"Token", "Profile_1"}}));
    media_event_declarations_clean();
    EXPECT_EQ(take_event_calls(), rixtest::withdrawing("P1", profile_id, configuration_id));
    EXPECT_EQ(event_producer_control_live_producers(), 0u);

    EXPECT_TRUE(rix_send_profile_changed_event("Profile_1"));
    // Read again, since this send created a new producer and made new declarations.
    profile_id = events.profile_changed_id, configuration_id = events.configuration_changed_id;
    take_event_calls();
    media_event_declarations_init();
    // No calls: the init found the producer and ids that the send had stored and kept them.
    EXPECT_EQ(take_event_calls(), Calls{});
    // The second producer since SetUp's reset. The same label after the init shows that it was not
    // replaced.
    EXPECT_EQ(producer(), "P2");
    media_event_declarations_clean();
    EXPECT_EQ(take_event_calls(), rixtest::withdrawing("P2", profile_id, configuration_id));
    EXPECT_EQ(event_producer_control_live_producers(), 0u);
}

} // namespace
