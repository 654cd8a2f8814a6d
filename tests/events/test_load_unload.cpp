// SPDX-License-Identifier: MIT
/* Loading and unloading the library with dlopen and dlclose while the event
 * library's stand-in records what is declared and withdrawn: each load
 * declares the two events anew (or logs what it could not declare, which
 * the first send then makes), and each unload withdraws what exists. The
 * library is not linked to this program, so every load is a first one. */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "event_calls.h"
#include "log_capture.h"
#include "rixutil.h"

using rixtest::Calls;
using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::take_event_calls;
using rixtest::operator+;

namespace {

// The library, loaded for the life of one object.
class LoadedLibrary {
public:
    // The library's constructor runs inside dlopen, so its declarations and warnings are already
    // recorded when this returns. RTLD_LOCAL keeps its symbols out of the global scope; they are
    // reached through symbol().
    LoadedLibrary() : handle_(dlopen(RIXUTIL_LIBRARY, RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE(handle_, nullptr) << dlerror();
    }
    ~LoadedLibrary() { unload(); }

    // Clearing the handle lets a test unload early: the destructor then finds nothing to close,
    // and the reference is dropped once.
    void unload()
    {
        if (handle_) {
            EXPECT_EQ(dlclose(handle_), 0) << dlerror();
        }
        handle_ = nullptr;
    }

    // A failed lookup is recorded but does not end the test, and the NULL would then be used by
    // the caller. Call this only while the library is loaded.
    template <typename T>
    T *symbol(const char *name)
    {
        void *address = handle_ ? dlsym(handle_, name) : nullptr;
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<T *>(address);
    }

    // Refers to memory inside the library, which is gone after unload(). Tests copy the struct
    // while it is loaded.
    const RixMediaEvents &events() { return *symbol<RixMediaEvents>("events"); }
    gboolean send_profile(const char *token)
    {
        // decltype takes the function's type from the header without using the function itself, so
        // nothing has to be linked.
        return symbol<decltype(rix_send_profile_changed_event)>("rix_send_profile_changed_event")(token);
    }
    gboolean send_configuration(const char *token, const char *type)
    {
        return symbol<decltype(rix_send_configuration_changed_event)>("rix_send_configuration_changed_event")(
            token, type);
    }

private:
    void *handle_;
};

bool still_loaded()
{
    // RTLD_NOLOAD gives a handle only if the library is already loaded. That handle is a reference
    // of its own and must be closed, or the check itself would keep the library loaded.
    void *handle = dlopen(RIXUTIL_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

class LoadUnload : public ::testing::Test {
protected:
    void SetUp() override
    {
        event_producer_control_reset();
        event_producer_control_discard_sends(TRUE); // no bus here
    }
    void TearDown() override { event_producer_control_reset(); }
};

TEST_F(LoadUnload, EachLoadDeclaresAndEachUnloadWithdraws)
{
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        // Restarts the labels as well, so the producer is P1 in each round. It has to come before
        // the load, whose calls are to be recorded.
        event_producer_control_reset();
        event_producer_control_discard_sends(TRUE);
        LoadedLibrary library;
        // A copy, because the ids are compared again after the unload.
        const RixMediaEvents declared = library.events();
        EXPECT_EQ(rixtest::handle_label(declared.producer), "P1");
        EXPECT_EQ(take_event_calls(),
                  rixtest::declaring("P1", declared.profile_changed_id, declared.configuration_changed_id));
        EXPECT_EQ(event_producer_control_live_declarations(), 2u);

        EXPECT_TRUE(library.send_profile("Profile_1"));
        // Drops the calls of the send, so that the later take holds just what the unload did.
        take_event_calls();
        library.unload();
        // If something still held the library, its unload code would not have run and the next
        // check would fail for that reason.
        EXPECT_FALSE(still_loaded());
        EXPECT_EQ(take_event_calls(),
                  rixtest::withdrawing("P1", declared.profile_changed_id, declared.configuration_changed_id));
        EXPECT_EQ(event_producer_control_live_producers(), 0u);
        EXPECT_EQ(event_producer_control_live_declarations(), 0u);
    }
}

// What a load could not declare: the messages it logged, the calls it made,
// and the send that makes the rest.
TEST_F(LoadUnload, WhatFailedAtLoadIsMadeByTheFirstSend)
{
    struct Case {
        const char *name;
        EventProducerCall call;
        guint skip;
        std::vector<LogMessage> messages;
        bool configuration_event; // the event the first send sends
    } cases[] = {
        {"producer", EVENT_PRODUCER_CALL_NEW, 0, {rixtest::warning("Failed to create event producer")}, false},
        {"profile event", EVENT_PRODUCER_CALL_REGISTER, 0,
         {rixtest::warning("Failed to register event producer for tns1.Media.ProfileChanged event"),
          rixtest::warning("Failed to declare event tns1.Media.ProfileChanged")},
         true},
        {"configuration event", EVENT_PRODUCER_CALL_REGISTER, 1,
         {rixtest::warning("Failed to register event producer for tns1.Media.ConfigurationChanged event"),
          rixtest::warning("Failed to declare event tns1.Media.ConfigurationChanged")},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        event_producer_control_reset();
        event_producer_control_discard_sends(TRUE);
        // Set before the load so that it hits the constructor. One failure is used up there, and
        // the first send then succeeds.
        event_producer_control_fail(c.call, c.skip, 1);
        LoadedLibrary library;
        EXPECT_EQ(LogCapture::take(), c.messages);
        const RixMediaEvents at_load = library.events();
        // One creation, the skipped registrations and, if a registration fails, that one too: 1, 2
        // and 3 calls for the three cases.
        Calls load_calls = take_event_calls();
        // The declaration step stops at its first failure.
        EXPECT_EQ(load_calls.size(), 1 + c.skip + (c.call == EVENT_PRODUCER_CALL_REGISTER ? 1u : 0u));
        EXPECT_EQ(at_load.producer != nullptr, c.call != EVENT_PRODUCER_CALL_NEW);
        // Zero in all three cases, since the configuration event is declared last and any earlier
        // failure stops the step.
        EXPECT_EQ(at_load.configuration_changed_id, 0u);

        // In the profile event case the configuration event is sent, which shows that a send
        // declares both events and not just its own.
        EXPECT_TRUE(c.configuration_event ? library.send_configuration("VideoEncoder_1", "VideoEncoder")
                                          : library.send_profile("Profile_1"));
        const RixMediaEvents sent = library.events();
        Calls made;
        // The expected calls are built from what the load left undone: creation and two
        // declarations, two declarations, or just the last one.
        if (!at_load.producer)
            made.push_back("event_producer_new(onvif_tr2_events) = P1");
        if (!at_load.profile_changed_id)
            made.push_back(rixtest::profile_declaration("P1", sent.profile_changed_id));
        made.push_back(rixtest::configuration_declaration("P1", sent.configuration_changed_id));
        Calls sending = c.configuration_event
                            ? rixtest::sending("P1", sent.configuration_changed_id, "E1",
                                               {{"Token", "VideoEncoder_1"}, {"Type", "VideoEncoder"}})
                            : rixtest::sending("P1", sent.profile_changed_id, "E1", {{"Token", "Profile_1"}});
        EXPECT_EQ(take_event_calls(), made + sending);

        library.unload();
        EXPECT_EQ(take_event_calls(),
                  rixtest::withdrawing("P1", sent.profile_changed_id, sent.configuration_changed_id));
    }
}

// An event library that refuses everything: the load, every send and the
// unload go on without it, each send trying again.
TEST_F(LoadUnload, AnEventLibraryThatRefusesEverything)
{
    // With a count of -1 the creation keeps failing: once at load and once in each of the two
    // sends.
    event_producer_control_fail(EVENT_PRODUCER_CALL_NEW, 0, -1);
    LoadedLibrary library;
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::warning("Failed to create event producer")});
    for (int send = 0; send < 2; send++) {
        EXPECT_FALSE(library.send_configuration("VideoEncoder_1", "VideoEncoder"));
        EXPECT_EQ(LogCapture::take(),
                  (std::vector<LogMessage>{rixtest::warning("Failed to create event producer"),
                                           rixtest::warning("Failed to prepare event for "
                                                            "tns1.Media.ConfigurationChanged with decalaration id 0")}));
    }
    // The first entry is from the load, then two from each send: even without a producer the send
    // goes on to prepare an event, with NULL and id 0.
    EXPECT_EQ(take_event_calls(), (Calls{"event_producer_new(onvif_tr2_events) = NULL",
                                         "event_producer_new(onvif_tr2_events) = NULL",
                                         "event_producer_prepare_event(NULL, 0) = NULL",
                                         "event_producer_new(onvif_tr2_events) = NULL",
                                         "event_producer_prepare_event(NULL, 0) = NULL"}));
    library.unload();
    // Nothing was made, so the unload has nothing to withdraw or free.
    EXPECT_EQ(take_event_calls(), Calls{});
}

} // namespace
