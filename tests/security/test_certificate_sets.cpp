// SPDX-License-Identifier: MIT
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <cert_set.h>
#include <cert_util.h>
#include <cert_util_control.h>
#include <gtest/gtest.h>

#include "certificate_store.h"
#include "log_capture.h"
#include "rixutil.h"
#include "soap_context.h"
#include "string_lists.h"

namespace {

using rixtest::CertificateRecord;
using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::Texts;
using rixtest::texts_of;
using rixtest::warning;
using Strings = std::vector<std::string>;

constexpr int untouched = 77;

class CertificateSets : public rixtest::CertificateStoreTest {
protected:
    int from_xml(CertificateRecord &record, const char *set_name, int *status)
    {
        return xsoap_certificate_from_xml(record.get(), set_name, &daemon_data_[0], &daemon_data_[1],
                                          &daemon_data_[2], status);
    }

    int daemon_data_[3] = {};
};

TEST_F(CertificateSets, BecomeTheSetsContentsInTheStoreAndOnDisk)
{
    // "device" is a CA fit for TLS as well: it is taken in both lists.
    CertificateRecord record(Texts{"server", "device"}, Texts{"root-ca", "device"}, Texts{});
    int status = untouched;
    EXPECT_EQ(from_xml(record, "https", &status), 0);
    EXPECT_EQ(status, 0); // what the store's write stored
    EXPECT_EQ(take_call_texts(),
              (Strings{"init=0", "lookup(https)=1", "copy_set(https)=1", "is_cert(server)=1",
                       "is_cert(device)=1", "is_ca(root-ca)=1", "is_ca(device)=1",
                       "insert_cert(https: server,device)=0", "insert_ca(https: root-ca,device)=0",
                       "write(https)=0", "free_set(https)=0", "release=0"}));
    EXPECT_EQ(stored_set("https"), (StoredSet{{"server", "device"}, {"root-ca", "device"}}));

    // Both ID arrays went back through the utility library, texts and all.
    size_t arrays = 0, texts = 0;
    cert_util_control_take_destroyed(&arrays, &texts);
    EXPECT_EQ(arrays, 2u);
    EXPECT_EQ(texts, 4u);
    for (int data : daemon_data_)
        EXPECT_EQ(data, 0);
}

TEST_F(CertificateSets, WithoutIdsEmptyTheSet)
{
    // Absent lists, empty ones and sizes below 1 are all lists of no IDs.
    CertificateRecord absent(std::nullopt, std::nullopt);
    CertificateRecord empty(Texts{}, Texts{}, Texts{});
    CertificateRecord negative(Texts{"server"}, Texts{"root-ca"}, Texts{"server"});
    for (XsoapStringList *list : {negative.get()->certificates, negative.get()->ca_certificates,
                                  negative.get()->trusted_certificates})
        list->size = -1;
    for (CertificateRecord *record : {&absent, &empty, &negative}) {
        add_set("https", {"server"}, {"root-ca"});
        int status = untouched;
        EXPECT_EQ(from_xml(*record, "https", &status), 0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(take_call_texts(),
                  (Strings{"init=0", "lookup(https)=1", "copy_set(https)=1", "insert_cert(https: )=0",
                           "insert_ca(https: )=0", "write(https)=0", "free_set(https)=0", "release=0"}));
        EXPECT_EQ(stored_set("https"), StoredSet{});
    }
}

TEST_F(CertificateSets, AreRefusedAtTheFirstOffendingIdWithTheStoreUnchanged)
{
    // Outside the certificate directory, but a real certificate: a path must
    // not reach it.
    root_.write_file(CERT_SET_STORE_DIR "/outside.pem", rixtest::test_certificate("server"));
    add_certificate("garbage", "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n");
    const std::string not_client_server = "Certificate id 'root-ca' is not a client/server certificate";
    const struct {
        std::optional<Texts> certificates, authorities, trusted;
        int status;
        std::string warning; // "" for none
    } cases[] = {
        {Texts{"nosuch"}, Texts{"root-ca"}, {}, 2, ""},
        {Texts{"root-ca"}, Texts{"root-ca"}, {}, 3, not_client_server},
        {Texts{"server", "root-ca"}, {}, {}, 3, not_client_server},
        {Texts{"nosuch", "root-ca"}, {}, {}, 2, ""},
        {Texts{nullptr}, {}, {}, 2, ""},
        {{}, Texts{"server"}, {}, 3, "Certificate id 'server' is not a CA certificate"},
        {{}, Texts{"client"}, {}, 3, "Certificate id 'client' is not a CA certificate"},
        {{}, Texts{"root-ca", "nosuch"}, {}, 2, ""},
        {{}, Texts{nullptr}, {}, 2, ""},
        {Texts{"server"}, Texts{"root-ca"}, Texts{"server"}, 3,
         "Certificate id 'server' is not a trusted certificate"},
        {{}, {}, Texts{"root-ca"}, 3, "Certificate id 'root-ca' is not a trusted certificate"},
        {{}, {}, Texts{"nosuch", "server"}, 2, ""},
        {{}, {}, Texts{nullptr}, 2, ""},
        {Texts{"garbage"}, {}, {}, 2, ""},
        // IDs that are not plain file names of the store.
        {Texts{"../outside"}, {}, {}, 2, ""},
        {Texts{"../certificates/server"}, {}, {}, 2, ""},
        {Texts{""}, {}, {}, 2, ""},
        {Texts{".server"}, {}, {}, 2, ""},
        {{}, Texts{"/etc/ssl/certs/ca-certificates"}, {}, 2, ""},
    };
    const std::string before = set_file("https");
    for (const auto &c : cases) {
        CertificateRecord record(c.certificates, c.authorities, c.trusted);
        int status = untouched;
        EXPECT_EQ(from_xml(record, "https", &status), 1) << c.warning;
        EXPECT_EQ(status, c.status) << c.warning;
        std::vector<LogMessage> expected;
        if (!c.warning.empty())
            expected.push_back(warning(c.warning));
        EXPECT_EQ(LogCapture::take(), expected);
        for (const std::string &call : take_call_texts()) {
            EXPECT_EQ(call.find("insert"), std::string::npos) << call;
            EXPECT_EQ(call.find("write"), std::string::npos) << call;
        }
        EXPECT_EQ(set_file("https"), before);
    }
}

TEST_F(CertificateSets, WithoutItemsAreUnknownIds)
{
    CertificateRecord record(Texts{"server"}, std::nullopt);
    record.get()->certificates->items = nullptr;
    int status = untouched;
    EXPECT_EQ(from_xml(record, "https", &status), 1);
    EXPECT_EQ(status, 2);
}

TEST_F(CertificateSets, ForAnUnknownSetNameLeaveTheStatusAtNotWritten)
{
    root_.write_file(CERT_SET_STORE_DIR "/https.set", set_file("https"));
    for (const char *name : {"nosuch", "", ".set", "../sets/https", "../https", "https.set"}) {
        CertificateRecord record(Texts{"server"}, Texts{"root-ca"});
        int status = untouched;
        EXPECT_EQ(from_xml(record, name, &status), 1) << name;
        EXPECT_EQ(status, 4) << name;
        EXPECT_EQ(take_call_texts(),
                  (Strings{"init=0", std::string("lookup(") + name + ")=0", "release=0"}));
    }
    CertificateRecord record(Texts{"server"}, Texts{"root-ca"});
    int status = untouched;
    EXPECT_EQ(from_xml(record, nullptr, &status), 1);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(take_call_texts(), (Strings{"init=0", "release=0"}));
}

TEST_F(CertificateSets, ReportAFailingStoreWithItsMessage)
{
    const struct {
        CertSetCall failing;
        int code;
        int result, status;
        std::vector<LogMessage> messages;
    } cases[] = {
        {CERT_SET_CALL_INIT, CERT_UTIL_ERROR_NO_STORE, 1, untouched,
         {rixtest::error_level("Failed to init cert set library: certificate store not found")}},
        {CERT_SET_CALL_LOOKUP, 1, 1, 4, {}},
        // Without the state before the change the store refuses to write.
        {CERT_SET_CALL_COPY_SET, 1, 1, 4,
         {rixtest::error_level("Failed to write certificate set: invalid argument")}},
        {CERT_SET_CALL_IS_CERT, 1, 1, 2, {}},
        {CERT_SET_CALL_IS_CA, 1, 1, 2, {}},
        {CERT_SET_CALL_INSERT_CERT, CERT_UTIL_ERROR_IO, 1, 4,
         {rixtest::error_level(
             "Failed to insert certificate set: certificate set file could not be read or written")}},
        {CERT_SET_CALL_INSERT_CA, CERT_UTIL_ERROR_UNKNOWN_CERTIFICATE, 1, 4,
         {rixtest::error_level("Failed to insert certificate set: no such certificate in the store")}},
        {CERT_SET_CALL_WRITE, CERT_UTIL_ERROR_CONFLICT, 1, 4,
         {rixtest::error_level(
             "Failed to write certificate set: certificate set was changed by another writer")}},
        {CERT_SET_CALL_WRITE, 999, 1, 4,
         {rixtest::error_level("Failed to write certificate set: unknown certificate store error")}},
    };
    const std::string before = set_file("https");
    for (const auto &c : cases) {
        cert_set_control_reset();
        cert_set_control_fail(c.failing, c.code);
        CertificateRecord record(Texts{"server", "device"}, Texts{"root-ca"});
        int status = untouched;
        EXPECT_EQ(from_xml(record, "https", &status), c.result) << c.failing;
        EXPECT_EQ(status, c.status) << c.failing;
        EXPECT_EQ(LogCapture::take(), c.messages) << c.failing;
        Strings calls = take_call_texts();
        // Closed when it was opened; never closed when opening failed.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), c.failing == CERT_SET_CALL_INIT ? "init=" + std::to_string(c.code) : "release=0")
            << c.failing;
        if (c.failing == CERT_SET_CALL_INSERT_CERT) {
            for (const std::string &call : calls)
                EXPECT_EQ(call.find("insert_ca"), std::string::npos) << call;
        }
        EXPECT_EQ(set_file("https"), before) << c.failing;
    }
}

TEST_F(CertificateSets, CannotBeWrittenWithoutAStore)
{
    std::filesystem::remove_all(root_ / CERT_SET_STORE_DIR);
    CertificateRecord record(Texts{"server"}, Texts{"root-ca"});
    int status = untouched;
    EXPECT_EQ(from_xml(record, "https", &status), 1);
    EXPECT_EQ(status, untouched);
    EXPECT_EQ(LogCapture::take(), (std::vector<LogMessage>{rixtest::error_level(
                                      "Failed to init cert set library: certificate store not found")}));
}

TEST_F(CertificateSets, UnsafeVariantWorksInTheCallersOpening)
{
    CertificateRecord record(Texts{"client"}, Texts{"root-ca"});
    int status = untouched;
    // With the store closed, it finds no set.
    EXPECT_EQ(xsoap_certificate_from_xml_unsafe(record.get(), "https", nullptr, nullptr, nullptr, &status), 1);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(take_call_texts(), (Strings{"lookup(https)=0"}));

    ASSERT_EQ(cert_set_init(), 0);
    EXPECT_EQ(xsoap_certificate_from_xml_unsafe(record.get(), "https", nullptr, nullptr, nullptr, &status), 0);
    EXPECT_EQ(cert_set_control_open_count(), 1);
    cert_set_release();
    EXPECT_EQ(status, 0);
    Strings calls = take_call_texts();
    EXPECT_EQ(calls.front(), "init=0");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "init=0"), 1);
    EXPECT_EQ(calls.back(), "release=0");
    EXPECT_EQ(stored_set("https"), (StoredSet{{"client"}, {"root-ca"}}));
}

TEST_F(CertificateSets, RefuseNullArgumentsAsPreconditions)
{
    CertificateRecord record(Texts{"server"}, Texts{"root-ca"});
    int status = untouched;
    EXPECT_EQ(xsoap_certificate_from_xml(nullptr, "https", nullptr, nullptr, nullptr, &status), 1);
    EXPECT_EQ(xsoap_certificate_from_xml(record.get(), "https", nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(xsoap_certificate_from_xml_unsafe(nullptr, "https", nullptr, nullptr, nullptr, &status), 1);
    EXPECT_EQ(status, untouched);
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{
                  rixtest::precondition("xsoap_certificate_from_xml", "record != nullptr"),
                  rixtest::precondition("xsoap_certificate_from_xml", "status != nullptr"),
                  rixtest::precondition("xsoap_certificate_from_xml_unsafe", "record != nullptr")}));
    EXPECT_TRUE(take_calls().empty());
}

class CertificateSetRecords : public rixtest::CertificateStoreTest {
protected:
    rixtest::SoapContext soap_;
};

TEST_F(CertificateSetRecords, HoldTheSetsIdsInTheStoresOrder)
{
    add_set("https", {"server", "device", "client"}, {"root-ca", "device"});
    XsoapCertificateSet *record = nullptr;
    EXPECT_EQ(xsoap_certificate_to_xml(&record, soap_, "https"), 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(texts_of(record->certificates), (Strings{"server", "device", "client"}));
    EXPECT_EQ(texts_of(record->ca_certificates), (Strings{"root-ca", "device"}));
    ASSERT_NE(record->trusted_certificates, nullptr);
    EXPECT_EQ(record->trusted_certificates->size, 0);
    EXPECT_EQ(take_call_texts(), (Strings{"init=0", "lookup(https)=1", "get_cert(https)=1",
                                          "get_ca(https)=1", "release=0"}));
}

TEST_F(CertificateSetRecords, AreAlwaysMadeEvenWhenNothingIsRead)
{
    const struct {
        const char *set_name;
        std::optional<CertSetCall> failing;
        int result;
        Strings calls;
        std::vector<LogMessage> messages;
    } cases[] = {
        {"empty", {}, 0, {"init=0", "lookup(empty)=1", "get_cert(empty)=1", "get_ca(empty)=1", "release=0"}, {}},
        {"nosuch", {}, 1, {"init=0", "lookup(nosuch)=0", "release=0"}, {}},
        {"../sets/https", {}, 1, {"init=0", "lookup(../sets/https)=0", "release=0"}, {}},
        {nullptr, {}, 1, {"init=0", "release=0"}, {}},
        {"https", CERT_SET_CALL_LOOKUP, 1, {"init=0", "lookup(https)=0", "release=0"}, {}},
        // Not opened, so not closed.
        {"https", CERT_SET_CALL_INIT, 1, {"init=" + std::to_string(CERT_UTIL_ERROR_IO)},
         {rixtest::error_level(
             "Failed to init cert set library: certificate set file could not be read or written")}},
    };
    for (const auto &c : cases) {
        cert_set_control_reset();
        if (c.failing)
            cert_set_control_fail(*c.failing, CERT_UTIL_ERROR_IO);
        XsoapCertificateSet *record = nullptr;
        EXPECT_EQ(xsoap_certificate_to_xml(&record, soap_, c.set_name), c.result);
        ASSERT_NE(record, nullptr);
        for (XsoapStringList *list :
             {record->certificates, record->ca_certificates, record->trusted_certificates}) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->size, 0);
        }
        EXPECT_EQ(take_call_texts(), c.calls);
        EXPECT_EQ(LogCapture::take(), c.messages);
    }
}

TEST_F(CertificateSetRecords, TakeAMissingIdArrayAsEmpty)
{
    for (CertSetCall failing : {CERT_SET_CALL_GET_CERT, CERT_SET_CALL_GET_CA}) {
        cert_set_control_reset();
        cert_set_control_fail(failing, 1);
        XsoapCertificateSet *record = nullptr;
        EXPECT_EQ(xsoap_certificate_to_xml(&record, soap_, "https"), 0);
        EXPECT_EQ(texts_of(record->certificates),
                  failing == CERT_SET_CALL_GET_CERT ? Strings{} : Strings{"server"});
        EXPECT_EQ(texts_of(record->ca_certificates),
                  failing == CERT_SET_CALL_GET_CA ? Strings{} : Strings{"root-ca"});
    }
}

TEST_F(CertificateSetRecords, RefuseNullArgumentsAsPreconditions)
{
    XsoapCertificateSet *record = reinterpret_cast<XsoapCertificateSet *>(&soap_);
    EXPECT_EQ(xsoap_certificate_to_xml(nullptr, soap_, "https"), 1);
    EXPECT_EQ(xsoap_certificate_to_xml(&record, nullptr, "https"), 1);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{rixtest::precondition("xsoap_certificate_to_xml", "out != nullptr"),
                                       rixtest::precondition("xsoap_certificate_to_xml", "soap != nullptr")}));
    EXPECT_TRUE(take_calls().empty());
}

} // namespace
