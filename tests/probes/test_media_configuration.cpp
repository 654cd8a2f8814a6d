// SPDX-License-Identifier: MIT
/* The answers drawn from the media configuration: whether a PTZ
 * configuration belongs to a video source, the media profiles' tokens and
 * the use count of a value, over the stand-ins of the configuration store
 * and the parameter-file reader, both reading real key files below a fresh
 * RIXUTIL_ROOT. */
#include <gtest/gtest.h>

#include "glib_holders.h"
#include "log_capture.h"
#include "param_file.h"
#include "param_file_control.h"
#include "rixutil.h"
#include "take_text.h"
#include "temp_root.h"
#include "ws_conf.h"
#include "ws_conf_control.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::take_text;

namespace {

// Checks the library's answers from the media configuration against key files written below a
// temporary root. The fixture setup clears planned failures, then writes the media file and an
// empty library configuration. The PTZ and use-count tests open a store and pass it to the
// library, while the profile-name tests let the library read the file itself at each call. A test
// that rewrites the media file and needs a store opens it after writing. Failures are planned by
// naming a call and how many times it may succeed first.
constexpr const char *kMediaConfig = "/etc/ws/onvif/media/media.conf";
constexpr const char *kLibraryConfig = "/etc/sysconfig/librixutil.conf";

// Both video sources have SourceToken 0 but differ in Token, so a test can tell which of the two
// numbers was used. Among the profiles, the group without a final full stop is not one, the group
// ending in a bare full stop is, and profile_4 lacks the video source key.
constexpr const char *kMedia = R"([WS.ONVIF.Media.VideoSource.0]
Token=0
SourceToken=0

[WS.ONVIF.Media.VideoSource.1]
Token=1
SourceToken=0

[WS.ONVIF.Media.PTZ.0]
Token=ptz0
NodeToken=1

[WS.ONVIF.Media.PTZ.1]
Token=ptz1
NodeToken=0

[WS.ONVIF.Media.PTZ.2]
Token=ptz2
NodeToken=2

[WS.ONVIF.Media.PTZ.3]
Token=ptz3

[WS.ONVIF.Media.PTZ.4]
Token=ptz4
NodeToken=one

[WS.ONVIF.Media.Profile.0]
Token=profile_0
VideoSourceConfigurationToken=vsc0

[WS.ONVIF.Media.Profile]
Token=not_a_profile
VideoSourceConfigurationToken=vsc0

[WS.ONVIF.Media.Profile.1]
Token=profile_1
VideoSourceConfigurationToken=vsc0

[WS.ONVIF.Media.Profile.]
Token=profile_2
VideoSourceConfigurationToken=vsc0

[WS.ONVIF.Media.Profile.3]
Token=profile_3
VideoSourceConfigurationToken=vsc1

[WS.ONVIF.Media.Profile.4]
Token=profile_4
)";

using StorePtr = rix::Owned<WsConf, ws_conf_close>;

// Gives each test fresh files and turns the results of the two profile-name calls into plain
// strings, so that tokens and errors can be compared in one expression.
class MediaConfiguration : public rixtest::TempRootTest {
protected:
    void SetUp() override
    {
        // Planned failures and call counts belong to the process and not to a store, so one test's
        // settings would otherwise reach the next.
        ws_conf_control_reset();
        param_file_control_reset();
        write_media(kMedia);
        // The file is empty rather than absent because the PTZ check logs a warning when it cannot
        // find it.
        root_.write_file(kLibraryConfig, "");
    }

    void write_media(const std::string &contents) { root_.write_file(kMediaConfig, contents); }

    StorePtr open_store()
    {
        rix::ErrorPtr error;
        StorePtr store(ws_conf_open((root_ / kMediaConfig).c_str(), rix::out(error)));
        // The streamed message is evaluated only when the check fails, so a null error after a
        // successful open is not touched.
        EXPECT_TRUE(store) << error->message;
        return store;
    }

    // The vector of tokens, or "(FALSE) <domain> <code>" with the error.
    std::string strv_names()
    {
        char untouched[] = "untouched";
        // The pointer starts at a local buffer so that a failing call can be shown to leave the
        // caller's variable alone; null would not tell "not written" from "cleared".
        char **names = reinterpret_cast<char **>(untouched);
        rix::ErrorPtr error;
        if (!rix_util_get_onvif_media_profiles_names_strv(&names, rix::out(error))) {
            EXPECT_EQ(names, reinterpret_cast<char **>(untouched));
            return failure(error.get());
        }
        EXPECT_FALSE(error);
        // The caller owns the returned vector, and this holder releases it after the loop has
        // copied the tokens.
        rix::StrvPtr owned(names);
        std::string joined;
        // The bar goes in once there is text before it, so "first token" followed by an empty
        // token gives "first token|".
        for (char **name = names; *name; name++)
            joined += std::string(joined.empty() ? "" : "|") + *name;
        return joined;
    }

    // Works as strv_names does, but for the call that returns all tokens in one string separated
    // by spaces.
    std::string joined_names()
    {
        char untouched[] = "untouched";
        char *names = untouched;
        rix::ErrorPtr error;
        if (!rix_util_get_onvif_media_profiles_names(&names, rix::out(error))) {
            EXPECT_EQ(names, untouched);
            return failure(error.get());
        }
        return take_text(names);
    }

    // Turns an error into text with its domain and code, leaving out the message, whose wording
    // may vary. A FALSE without an error gets a text of its own, so it cannot pass for an expected
    // failure.
    static std::string failure(const GError *error)
    {
        if (!error)
            return "(FALSE) no error";
        return std::string("(FALSE) ") + g_quark_to_string(error->domain) + " " + std::to_string(error->code);
    }
};

TEST_F(MediaConfiguration, SourceAndPtz)
{
    StorePtr store = open_store();
    struct Case {
        const char *name;
        const char *config;
        const char *source;
        const char *ptz;
        gboolean match;
    };
    const char *virtual_sources = "[Imaging]\nVirtualImageSourceSupport=true\n";
    // In each matching row the node number is the source number plus one. Source "1" normally has
    // number 0 from SourceToken and so matches ptz0 with node 1; with virtual sources its own
    // token 1 counts and it matches ptz2 with node 2. A count of 0 keeps the virtual rule, while a
    // negative count or a support value that is no boolean falls back to SourceToken.
    const Case cases[] = {
        {"node 1 drives source 0", "", "0", "ptz0", TRUE},
        {"node 0 drives no source", "", "0", "ptz1", FALSE},
        {"node 2 is not source 1's: its source number is 0", "", "1", "ptz2", FALSE},
        {"virtual sources: the source's own token", virtual_sources, "1", "ptz2", TRUE},
        {"virtual sources: node 1 is not source 1's", virtual_sources, "1", "ptz0", FALSE},
        {"virtual sources, none counted", "[Imaging]\nVirtualImageSourceSupport=true\nNumberOfVirtualImageSources=0\n",
         "1", "ptz2", TRUE},
        {"virtual sources, negative count", "[Imaging]\nVirtualImageSourceSupport=true\nNumberOfVirtualImageSources=-1\n",
         "1", "ptz0", TRUE},
        {"virtual support not a boolean", "[Imaging]\nVirtualImageSourceSupport=yes\n", "1", "ptz0", TRUE},
        {"PTZ without node", "", "0", "ptz3", FALSE},
        {"node not an integer", "", "0", "ptz4", FALSE},
        {"unknown PTZ token", "", "0", "ptz9", FALSE},
        {"unknown source token", "", "7", "ptz0", FALSE},
        {"the token's group kind matters", "", "ptz0", "0", FALSE},
        {"no source token", "", nullptr, "ptz0", FALSE},
        {"no PTZ token", "", "0", nullptr, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The store stays open over all rows and only this file changes, so the library has to
        // read it again at each call.
        root_.write_file(kLibraryConfig, c.config);
        EXPECT_EQ(rix_util_validate_source_and_ptz(store.get(), c.source, c.ptz), c.match);
    }
    EXPECT_FALSE(rix_util_validate_source_and_ptz(nullptr, "0", "ptz0"));
    // One check after the loop covers all rows: unknown, missing and null tokens are refused
    // without a message.
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(MediaConfiguration, SourceAndPtzWithoutConfigurationFile)
{
    StorePtr store = open_store();
    std::remove((root_ / kLibraryConfig).c_str());
    // A missing configuration file costs a warning but does not stop the match.
    EXPECT_TRUE(rix_util_validate_source_and_ptz(store.get(), "0", "ptz0"));
    EXPECT_EQ(LogCapture::take(),
              std::vector<LogMessage>{rixtest::warning("Failed to get Imaging VirtualImageSourceSupport")});

    // The store failing at the source number, after the node number.
    root_.write_file(kLibraryConfig, "[Imaging]\nVirtualImageSourceSupport=true\n");
    // One integer read may succeed and the next fails. The same source and PTZ match in the table
    // above, so FALSE here comes from the failure alone.
    ws_conf_control_fail(WS_CONF_CALL_GET_INT_VALUE, 1);
    EXPECT_FALSE(rix_util_validate_source_and_ptz(store.get(), "1", "ptz2"));
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(MediaConfiguration, StoreFailuresGiveFalse)
{
    StorePtr store = open_store();
    // A check looks up two tokens and reads two numbers. Failing each kind of call at its first
    // and at its second use covers all four steps, with a pair that matches when nothing fails.
    for (WsConfCall call : {WS_CONF_CALL_FIND_GRP_BY_TOKEN, WS_CONF_CALL_GET_INT_VALUE}) {
        for (unsigned successes : {0u, 1u}) {
            SCOPED_TRACE(std::to_string(call) + " after " + std::to_string(successes));
            ws_conf_control_reset();
            ws_conf_control_fail(call, successes);
            EXPECT_FALSE(rix_util_validate_source_and_ptz(store.get(), "0", "ptz0"));
        }
    }
}

TEST_F(MediaConfiguration, ProfileNames)
{
    // File order; a group named as the kind without the full stop is none.
    EXPECT_EQ(strv_names(), "profile_0|profile_1|profile_2|profile_3|profile_4");
    EXPECT_EQ(joined_names(), "profile_0 profile_1 profile_2 profile_3 profile_4");

    write_media("[WS.ONVIF.Media.VideoSource.0]\nToken=0\n[WS.ONVIF.Media.Profile.a]\nToken=first token\n"
                "[WS.ONVIF.Media.Profile.b]\nToken=\n");
    // The second token is present but empty, and it still counts as an entry. In the joined form
    // it shows only as a trailing space, and the space inside the first token looks like a
    // separator.
    EXPECT_EQ(strv_names(), "first token|");
    EXPECT_EQ(joined_names(), "first token ");

    // A file that has no profiles is a success with an empty result, not an error.
    for (const char *contents : {"", "# only a comment\n", "[WS.ONVIF.Media.VideoSource.0]\nToken=0\n"}) {
        SCOPED_TRACE(contents);
        write_media(contents);
        EXPECT_EQ(strv_names(), "");
        EXPECT_EQ(joined_names(), "");
    }
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(MediaConfiguration, ProfileNamesHandTheReadersErrorOn)
{
    const std::string file_error = std::string("(FALSE) ") + g_quark_to_string(G_FILE_ERROR) + " ";
    const std::string key_file_error = std::string("(FALSE) ") + g_quark_to_string(G_KEY_FILE_ERROR) + " ";
    struct Case {
        const char *name;
        const char *contents; // NULL: no file
        std::string failure;
    };
    const Case cases[] = {
        {"missing file", nullptr, file_error + std::to_string(G_FILE_ERROR_NOENT)},
        {"not a key file", "Token=profile_0\n", key_file_error + std::to_string(G_KEY_FILE_ERROR_GROUP_NOT_FOUND)},
        {"malformed group", "[WS.ONVIF.Media.Profile.0\nToken=a\n", key_file_error + std::to_string(G_KEY_FILE_ERROR_PARSE)},
        {"profile without a token", "[WS.ONVIF.Media.Profile.0]\nToken=a\n[WS.ONVIF.Media.Profile.1]\nName=b\n",
         key_file_error + std::to_string(G_KEY_FILE_ERROR_KEY_NOT_FOUND)},
        {"not UTF-8", "[WS.ONVIF.Media.Profile.0]\nToken=\xff\n", key_file_error + std::to_string(G_KEY_FILE_ERROR_UNKNOWN_ENCODING)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((root_ / kMediaConfig).c_str());
        if (c.contents)
            write_media(c.contents);
        EXPECT_EQ(strv_names(), c.failure);
        EXPECT_EQ(joined_names(), c.failure);
    }

    // The reader failing at its second token, after the first was taken.
    write_media(kMedia);
    param_file_control_fail(PARAM_FILE_CALL_GET_KEY_VALUE_PAIRS, 1);
    EXPECT_EQ(strv_names(), file_error + std::to_string(G_FILE_ERROR_IO));
    param_file_control_reset();
    // A token that the failing reader stored is the library's to free (the
    // leak checkers of the sanitizer and memcheck runs see it otherwise).
    param_file_control_fail_after_storing(1);
    EXPECT_EQ(strv_names(), file_error + std::to_string(G_FILE_ERROR_IO));
    param_file_control_reset();
    param_file_control_fail(PARAM_FILE_CALL_GET_ALL_GROUPS, 0);
    EXPECT_EQ(joined_names(), file_error + std::to_string(G_FILE_ERROR_IO));

    // No error location wanted.
    char **names = nullptr;
    EXPECT_FALSE(rix_util_get_onvif_media_profiles_names_strv(&names, nullptr));
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(MediaConfiguration, ProfileNamesNeedAnOutArgument)
{
    // A null out argument is a broken precondition and not a read error. Each logged message names
    // the function that was called, so each makes the check itself.
    EXPECT_FALSE(rix_util_get_onvif_media_profiles_names_strv(nullptr, nullptr));
    EXPECT_FALSE(rix_util_get_onvif_media_profiles_names(nullptr, nullptr));
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{
                  rixtest::precondition("rix_util_get_onvif_media_profiles_names_strv", "names != NULL"),
                  rixtest::precondition("rix_util_get_onvif_media_profiles_names", "names != NULL")}));
}

TEST_F(MediaConfiguration, UseCount)
{
    StorePtr store = open_store();
    const char *key = "VideoSourceConfigurationToken";
    // Profiles 0, 1 and the one with the bare full stop use vsc0. The group without the full stop
    // has the same value but is not counted.
    EXPECT_EQ(rix_util_get_usecount(store.get(), "vsc0", key), 3);
    EXPECT_EQ(rix_util_get_usecount(store.get(), "vsc1", key), 1);
    EXPECT_EQ(rix_util_get_usecount(store.get(), "vsc9", key), 0);
    // Values are compared with regard to case.
    EXPECT_EQ(rix_util_get_usecount(store.get(), "VSC0", key), 0);
    // A null value asks for the profiles that lack the key, whereas a null key or a null store
    // gives 0.
    EXPECT_EQ(rix_util_get_usecount(store.get(), nullptr, key), 1); // profile_4 has none
    EXPECT_EQ(rix_util_get_usecount(store.get(), "profile_1", "Token"), 1);
    EXPECT_EQ(rix_util_get_usecount(store.get(), "vsc0", "NoSuchKey"), 0);
    EXPECT_EQ(rix_util_get_usecount(store.get(), "vsc0", nullptr), 0);
    EXPECT_EQ(rix_util_get_usecount(nullptr, "vsc0", key), 0);
}

TEST_F(MediaConfiguration, UseCountWalksTheTokensTheStoreGave)
{
    // Five profile groups, four of them with a token.
    write_media("[WS.ONVIF.Media.Profile.0]\nToken=a\nKey=v\n[WS.ONVIF.Media.Profile.1]\nKey=v\n"
                "[WS.ONVIF.Media.Profile.2]\nToken=c\nKey=v\n[WS.ONVIF.Media.Profile.3]\nToken=d\n"
                "[WS.ONVIF.Media.Profile.4]\nToken=e\nKey=v\n");
    StorePtr store = open_store();
    // The group size includes Profile.1, which has no token, so it is one more than the number of
    // tokens to walk.
    ASSERT_EQ(ws_conf_get_group_size(store.get(), "WS.ONVIF.Media.Profile"), 5u);
    ws_conf_control_reset();
    // Profiles a, c and e hold the value and d lacks the key. Profile.1 holds it too but cannot be
    // reached without a token, so four reads give a count of 3.
    EXPECT_EQ(rix_util_get_usecount(store.get(), "v", "Key"), 3);
    EXPECT_EQ(ws_conf_control_calls(WS_CONF_CALL_GET_STR_VALUE_BY_TOKEN), 4u);

    ws_conf_control_fail(WS_CONF_CALL_GET_ALL_TOKENS, 0);
    // Profile d would count for a null value, so 0 shows that nothing was walked. The number of
    // reads stays at the four made before.
    EXPECT_EQ(rix_util_get_usecount(store.get(), nullptr, "Key"), 0);
    EXPECT_EQ(ws_conf_control_calls(WS_CONF_CALL_GET_STR_VALUE_BY_TOKEN), 4u);

    ws_conf_control_reset();
    ws_conf_control_fail(WS_CONF_CALL_GET_GROUP_SIZE, 0);
    EXPECT_EQ(rix_util_get_usecount(store.get(), "v", "Key"), 0);
    // The size is asked for first, and when that fails the tokens are not requested.
    EXPECT_EQ(ws_conf_control_calls(WS_CONF_CALL_GET_ALL_TOKENS), 0u);
}

TEST_F(MediaConfiguration, ReaderTypedKeys)
{
    write_media("[G]\nName=camera\nCount=-7\nOn=true\nBad=x\n");
    std::string path = root_ / kMediaConfig;
    char *name = nullptr;
    int count = 0;
    gboolean on = FALSE;
    rix::ErrorPtr error;
    // The keys come as triples of name, type and destination, and a null pointer ends the list.
    ASSERT_TRUE(param_file_get_key_value_pairs_from_group(rix::out(error), path.c_str(), "G", "Name", G_TYPE_STRING,
                                                          &name, "Count", G_TYPE_INT, &count, "On",
                                                          G_TYPE_BOOLEAN, &on, nullptr));
    EXPECT_EQ(take_text(name), "camera");
    EXPECT_EQ(count, -7);
    EXPECT_TRUE(on);

    // A failing triple writes no destination, the ones before it included.
    name = nullptr;
    count = 1;
    EXPECT_FALSE(param_file_get_key_value_pairs_from_group(rix::out(error), path.c_str(), "G", "Name", G_TYPE_STRING,
                                                           &name, "Bad", G_TYPE_INT, &count, nullptr));
    EXPECT_TRUE(g_error_matches(error.get(), G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(count, 1);
    double real = 0;
    // The value -7 would parse as a number, but the reader does not accept the type double and
    // reports an invalid value.
    EXPECT_FALSE(param_file_get_key_value_pairs_from_group(rix::out(error), path.c_str(), "G", "Count", G_TYPE_DOUBLE,
                                                           &real, nullptr));
    EXPECT_TRUE(g_error_matches(error.get(), G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE));
    EXPECT_FALSE(param_file_get_key_value_pairs_from_group(rix::out(error), path.c_str(), "H", "Name", G_TYPE_STRING,
                                                           &name, nullptr));
    EXPECT_TRUE(g_error_matches(error.get(), G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND));
}

} // namespace
