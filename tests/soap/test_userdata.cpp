// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"
#include "soap_context.h"

using rixtest::LogCapture;
using rixtest::precondition;
using rixtest::SoapContext;
using Messages = std::vector<rixtest::LogMessage>;

namespace {

// The owned slots, each through its own accessors. The sanitizer build turns
// a value released twice, or never, into a failure.
struct OwnedSlot {
    const char *name;
    // Pointer to the slot's field, to check the record itself apart from the getter.
    void *RixSoapUserdata::*member;
    void (*set)(struct soap *, void *);
    void *(*get)(struct soap *);
};

// The setter for this slot needs a char *, so these two adapt its accessors to the void *
// signatures of the table.
void set_scheme(struct soap *soap, void *value) { rix_set_wsscheme_addr_userdata(soap, static_cast<char *>(value)); }
void *get_scheme(struct soap *soap) { return rix_get_wsscheme_addr_userdata(soap); }

const OwnedSlot kOwnedSlots[] = {
    {"tev", &RixSoapUserdata::tev, rix_set_tev_userdata, rix_get_tev_userdata},
    {"wssecurity", &RixSoapUserdata::wssecurity, rix_set_wssecurity_userdata, rix_get_wssecurity_userdata},
    {"wsservice", &RixSoapUserdata::wsservice, rix_set_wsservice_userdata, rix_get_wsservice_userdata},
    {"wsscheme_addr", &RixSoapUserdata::wsscheme_addr, set_scheme, get_scheme},
};

TEST(SoapUserdata, EachSlotKeepsItsValueUntilTheRecordIsFreed)
{
    SoapContext soap;
    RixSoapUserdata *record = rix_create_soap_userdata(soap);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(soap.get()->user, record);
    for (const OwnedSlot &slot : kOwnedSlots) {
        SCOPED_TRACE(slot.name);
        EXPECT_EQ(slot.get(soap), nullptr);
        // Must come from the heap, as the record releases it later.
        void *value = g_strdup(slot.name);
        slot.set(soap, value);
        EXPECT_EQ(slot.get(soap), value);
        EXPECT_EQ(record->*slot.member, value);
    }
    int api = 0;
    rix_set_api_userdata(soap, &api);
    EXPECT_EQ(record->api, &api);

    // A second create hands back the same record, untouched.
    EXPECT_EQ(rix_create_soap_userdata(soap), record);
    EXPECT_STREQ(static_cast<char *>(rix_get_tev_userdata(soap)), "tev");

    // Releases the four owned values; the api value (on the stack here) is
    // not released.
    rix_free_soap_userdata(soap);
    EXPECT_EQ(soap.get()->user, nullptr);
    // With no record left, the second call does nothing.
    rix_free_soap_userdata(soap);
    for (const OwnedSlot &slot : kOwnedSlots)
        EXPECT_EQ(slot.get(soap), nullptr) << slot.name;
}

TEST(SoapUserdata, SettingAgainLeavesTheFirstValueToItsHolder)
{
    SoapContext soap;
    rix_create_soap_userdata(soap);
    char *first = g_strdup("first");
    rix_set_tev_userdata(soap, first);
    rix_set_tev_userdata(soap, g_strdup("second"));
    // Frees only "second": the record has forgotten the first value, which stays readable and is
    // freed by the test.
    rix_free_soap_userdata(soap);
    EXPECT_STREQ(first, "first");
    g_free(first);
}

TEST(SoapUserdata, RemoveHandsTheValueOverAndFreeReleasesIt)
{
    SoapContext soap;
    rix_create_soap_userdata(soap);
    char *tev = g_strdup("tev");
    char *wssecurity = g_strdup("wssecurity");
    int api = 0;
    rix_set_tev_userdata(soap, tev);
    rix_set_wssecurity_userdata(soap, wssecurity);
    rix_set_api_userdata(soap, &api);

    // Removing empties the slot and passes ownership back, so a second remove gives null.
    EXPECT_EQ(rix_remove_tev_userdata(soap), tev);
    EXPECT_EQ(rix_remove_wssecurity_userdata(soap), wssecurity);
    EXPECT_EQ(rix_remove_api_userdata(soap), &api);
    EXPECT_EQ(rix_get_tev_userdata(soap), nullptr);
    EXPECT_EQ(rix_remove_tev_userdata(soap), nullptr);
    EXPECT_EQ(rix_remove_api_userdata(soap), nullptr);

    // Back in the record, tev and wssecurity are released alone.
    rix_set_tev_userdata(soap, tev);
    rix_set_wssecurity_userdata(soap, wssecurity);
    rix_free_tev_userdata(soap);
    rix_free_wssecurity_userdata(soap);
    EXPECT_EQ(rix_get_tev_userdata(soap), nullptr);
    EXPECT_EQ(rix_get_wssecurity_userdata(soap), nullptr);
    // The slot is empty by now, so this frees nothing, and the record freed next has no owned
    // value left.
    rix_free_tev_userdata(soap);
    rix_free_soap_userdata(soap);
}

TEST(SoapUserdata, ContextWithoutRecordIsEmpty)
{
    SoapContext soap;
    // Reading, removing and freeing accept a context without a record and log nothing; the setters
    // do not, as the next test shows.
    EXPECT_EQ(rix_get_tev_userdata(soap), nullptr);
    EXPECT_EQ(rix_get_wsscheme_addr_userdata(soap), nullptr);
    EXPECT_EQ(rix_remove_wssecurity_userdata(soap), nullptr);
    EXPECT_EQ(rix_remove_api_userdata(soap), nullptr);
    rix_free_tev_userdata(soap);
    rix_free_wssecurity_userdata(soap);
    rix_free_soap_userdata(soap);
    EXPECT_EQ(LogCapture::take(), Messages{});
}

TEST(SoapUserdata, SetterWithoutRecordIsACallerError)
{
    SoapContext soap;
    int value = 0;
    // The value lives on the stack: the setter refuses it without making a record, so nothing
    // takes it over or frees it.
    rix_set_tev_userdata(soap, &value);
    rix_set_api_userdata(soap, &value);
    EXPECT_EQ(soap.get()->user, nullptr);
    // With a null context the message names soap, not the record.
    rix_set_wsscheme_addr_userdata(nullptr, nullptr);
    EXPECT_EQ(rix_get_tev_userdata(nullptr), nullptr);
    EXPECT_EQ(LogCapture::take(),
              (Messages{precondition("rix_set_tev_userdata", "userdata != NULL"),
                        precondition("rix_set_api_userdata", "userdata != NULL"),
                        precondition("rix_set_wsscheme_addr_userdata", "soap != NULL"),
                        precondition("rix_get_tev_userdata", "soap != NULL")}));
}

} // namespace
