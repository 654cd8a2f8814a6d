// SPDX-License-Identifier: MIT
/* The event-producer stand-in on its own: what it refuses, as the media
 * events rely on it refusing, and what withdrawing and releasing leave. */
#include <gtest/gtest.h>

#include <gio/gio.h>

#include "event_calls.h"

namespace {

class EventProducerStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        event_producer_control_reset();
        event_producer_control_discard_sends(TRUE);
        producer = event_producer_new("test");
        other = event_producer_new("other");
        id = event_producer_register(producer, "tns1.Test", "Token", "", EVENT_ITEM_DATA, nullptr);
        other_id = event_producer_register(other, "tns1.Other", "Token", "", EVENT_ITEM_DATA, nullptr);
        ASSERT_NE(id, 0u);
        ASSERT_NE(other_id, 0u);
    }
    void TearDown() override
    {
        // One of these may be NULL: the test that releases `other` itself clears the pointer, so
        // that it is not freed twice.
        event_producer_free(producer);
        event_producer_free(other);
        EXPECT_EQ(event_producer_control_live_events(), 0u);
        event_producer_control_reset();
    }

    EventProducer *producer = nullptr;
    EventProducer *other = nullptr;
    guint id = 0;
    guint other_id = 0;
};

TEST_F(EventProducerStandIn, RefusesWhatIsNotDeclared)
{
    EXPECT_EQ(event_producer_new(nullptr), nullptr);
    EXPECT_EQ(event_producer_new(""), nullptr);
    EXPECT_EQ(event_producer_register(nullptr, "tns1.T", "Token", "", EVENT_ITEM_DATA, nullptr), 0u);
    EXPECT_EQ(event_producer_register(producer, "", "Token", "", EVENT_ITEM_DATA, nullptr), 0u);
    // Naming the same item twice in one declaration is refused.
    EXPECT_EQ(event_producer_register(producer, "tns1.T", "Token", "", EVENT_ITEM_DATA, "Token", "",
                                      EVENT_ITEM_DATA, nullptr),
              0u);
    EXPECT_EQ(event_producer_register(producer, "tns1.T", "Token", "", 3, nullptr), 0u);

    EXPECT_EQ(event_producer_prepare_event(nullptr, id), nullptr);
    EXPECT_EQ(event_producer_prepare_event(producer, 0), nullptr);
    EXPECT_EQ(event_producer_prepare_event(producer, other_id), nullptr);
    // The sum lies above both ids, so neither producer has it: ids 1 and 2 would give 4.
    EXPECT_EQ(event_producer_prepare_event(producer, other_id + id + 1), nullptr);

    Event *event = event_producer_prepare_event(producer, id);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event_set_value(event, "Type", "x"), 0);
    EXPECT_EQ(event_set_value(nullptr, "Token", "x"), 0);
    EXPECT_NE(event_set_value(event, "Token", "x"), 0);
    GError *error = nullptr;
    // The event was prepared by `producer`, so sending it through `other` fails even though both
    // are live.
    EXPECT_EQ(event_producer_send_event(other, event, &error), 0);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT));
    // Also sets the pointer back to NULL, which GLib requires before the same variable can receive
    // another error.
    g_clear_error(&error);

    // A withdrawn declaration prepares nothing and sends nothing more.
    event_producer_undeclare(producer, id);
    EXPECT_EQ(event_producer_prepare_event(producer, id), nullptr);
    EXPECT_EQ(event_producer_send_event(producer, event, &error), 0);
    EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT));
    g_clear_error(&error);
    // Withdrawing the declaration does not release an event prepared from it.
    event_free(event);
}

TEST_F(EventProducerStandIn, ReleasingAProducerWithdrawsItsDeclarations)
{
    EXPECT_EQ(event_producer_control_live_declarations(), 2u);
    event_producer_undeclare(other, id); // not its declaration: nothing
    EXPECT_EQ(event_producer_control_live_declarations(), 2u);
    event_producer_free(other);
    other = nullptr;
    EXPECT_EQ(event_producer_control_live_producers(), 1u);
    EXPECT_EQ(event_producer_control_live_declarations(), 1u);
}

TEST_F(EventProducerStandIn, FailuresCountFromTheSkippedCalls)
{
    // Skip one call, then fail two: made[0] succeeds, made[1] and made[2] fail, made[3] succeeds.
    // The two producers from SetUp came earlier and do not count as skipped.
    event_producer_control_fail(EVENT_PRODUCER_CALL_NEW, 1, 2);
    EventProducer *made[4];
    for (EventProducer *&p : made)
        p = event_producer_new("n");
    EXPECT_NE(made[0], nullptr);
    EXPECT_EQ(made[1], nullptr);
    EXPECT_EQ(made[2], nullptr);
    EXPECT_NE(made[3], nullptr);
    for (EventProducer *p : made)
        event_producer_free(p);
}

} // namespace
