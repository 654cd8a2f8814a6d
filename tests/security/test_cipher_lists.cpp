// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "log_capture.h"
#include "rixutil.h"
#include "soap_context.h"
#include "string_lists.h"
#include "supported_ciphers.h"
#include "take_text.h"

namespace {

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::StringList;
using rixtest::Texts;
using rixtest::texts_of;
using rixtest::warning;
using Strings = std::vector<std::string>;

bool contains(const Strings &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string joined(const Strings &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ":") + name;
    return text;
}

std::string from_xml(XsoapStringList *list)
{
    char *out = nullptr;
    EXPECT_EQ(xsoap_cipher_from_xml(&out, list), 0);
    return rixtest::take_text(out);
}

TEST(CipherListsFromXml, AreTheNamesOfSupportedSuitesJoinedInOrder)
{
    const Strings supported = rixtest::supported_cipher_names();
    // TLS 1.3 suites and a TLS 1.2 one are here on any OpenSSL 1.1.1 or later.
    for (const char *name : {"TLS_AES_256_GCM_SHA384", "TLS_AES_128_GCM_SHA256", "ECDHE-RSA-AES128-GCM-SHA256"})
        ASSERT_TRUE(contains(supported, name)) << name;

    StringList one({"TLS_AES_128_GCM_SHA256"});
    EXPECT_EQ(from_xml(one.get()), "TLS_AES_128_GCM_SHA256");
    StringList twice({"TLS_AES_256_GCM_SHA384", "ECDHE-RSA-AES128-GCM-SHA256", "TLS_AES_256_GCM_SHA384"});
    EXPECT_EQ(from_xml(twice.get()),
              "TLS_AES_256_GCM_SHA384:ECDHE-RSA-AES128-GCM-SHA256:TLS_AES_256_GCM_SHA384");

    // Every supported name, last first.
    Strings reversed(supported.rbegin(), supported.rend());
    Texts texts;
    for (const std::string &name : reversed)
        texts.push_back(name.c_str());
    StringList all(texts);
    EXPECT_EQ(from_xml(all.get()), joined(reversed));
}

TEST(CipherListsFromXml, RefuseTheFirstInvalidNameAndLeaveTheResultUntouched)
{
    const struct {
        Texts names;
        std::string message;
    } cases[] = {
        {{"tls_aes_128_gcm_sha256"}, "Cipher tls_aes_128_gcm_sha256 is invalid"},
        {{"TLS_AES_128_GCM_SHA256", "ECDHE-RSA-AES128-GCM-SHA256", "NO-SUCH-CIPHER", "nor this"},
         "Cipher NO-SUCH-CIPHER is invalid"},
        {{"TLS_AES_128_GCM_SHA256", nullptr}, "Cipher (null) is invalid"},
        {{""}, "Cipher  is invalid"},
        {{"TLS_AES_128_GCM_SHA256:ECDHE-RSA-AES128-GCM-SHA256"},
         "Cipher TLS_AES_128_GCM_SHA256:ECDHE-RSA-AES128-GCM-SHA256 is invalid"},
        // Cipher-list syntax, not cipher names.
        {{"ALL"}, "Cipher ALL is invalid"},
        {{"DEFAULT:!aNULL"}, "Cipher DEFAULT:!aNULL is invalid"},
        {{":"}, "Cipher : is invalid"},
        // Known to OpenSSL, but not offered by default.
        {{"NULL-SHA256"}, "Cipher NULL-SHA256 is invalid"},
    };
    for (const auto &c : cases) {
        StringList list(c.names);
        char sentinel[] = "untouched";
        char *out = sentinel;
        EXPECT_EQ(xsoap_cipher_from_xml(&out, list.get()), 1) << c.message;
        EXPECT_EQ(out, sentinel);
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{warning(c.message)});
    }
}

TEST(CipherListsFromXml, NeedAtLeastOneName)
{
    StringList empty({});
    StringList negative({"TLS_AES_128_GCM_SHA256"});
    negative.get()->size = -1;
    StringList without_items({"TLS_AES_128_GCM_SHA256"});
    without_items.get()->items = nullptr;
    for (const XsoapStringList *list : {static_cast<XsoapStringList *>(nullptr), empty.get(), negative.get()}) {
        char *out = nullptr;
        EXPECT_EQ(xsoap_cipher_from_xml(&out, list), 1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{warning("At least one cipher is required")});
    }
    char *out = nullptr;
    EXPECT_EQ(xsoap_cipher_from_xml(&out, without_items.get()), 1);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{warning("Cipher (null) is invalid")});

    // A size far beyond the items: the first name is still the one refused,
    // with nothing sized from the claim.
    StringList overstated({"NO-SUCH-CIPHER"});
    for (int size : {1000000000, G_MAXINT}) {
        overstated.get()->size = size;
        EXPECT_EQ(xsoap_cipher_from_xml(&out, overstated.get()), 1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{warning("Cipher NO-SUCH-CIPHER is invalid")});
    }

    StringList one({"TLS_AES_128_GCM_SHA256"});
    EXPECT_EQ(xsoap_cipher_from_xml(nullptr, one.get()), 1);
    EXPECT_EQ(LogCapture::take(),
              std::vector<LogMessage>{rixtest::precondition("xsoap_cipher_from_xml", "out != nullptr")});
}

TEST(CipherListsToXml, SplitAtEverySeparator)
{
    const struct {
        const char *text;
        Strings items;
    } cases[] = {
        {"TLS_AES_128_GCM_SHA256", {"TLS_AES_128_GCM_SHA256"}},
        {"A::B", {"A", "", "B"}},
        {":A:", {"", "A", ""}},
        {":", {"", ""}},
        {"not:checked here", {"not", "checked here"}},
    };
    rixtest::SoapContext soap;
    for (const auto &c : cases) {
        XsoapStringList *list = nullptr;
        xsoap_cipher_to_xml(&list, soap, c.text);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(texts_of(list), c.items) << c.text;
    }
}

TEST(CipherListsToXml, OfAnEmptyTextHaveNoItems)
{
    rixtest::SoapContext soap;
    XsoapStringList *list = nullptr;
    xsoap_cipher_to_xml(&list, soap, "");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size, 0);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::error_level("Invalid allocation size")});
}

TEST(CipherListsToXml, RefuseNullArgumentsAsPreconditions)
{
    rixtest::SoapContext soap;
    XsoapStringList *list = nullptr;
    xsoap_cipher_to_xml(nullptr, soap, "A");
    xsoap_cipher_to_xml(&list, nullptr, "A");
    xsoap_cipher_to_xml(&list, soap, nullptr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{rixtest::precondition("xsoap_cipher_to_xml", "out != nullptr"),
                                       rixtest::precondition("xsoap_cipher_to_xml", "soap != nullptr"),
                                       rixtest::precondition("xsoap_cipher_to_xml", "ciphers != nullptr")}));
}

} // namespace
