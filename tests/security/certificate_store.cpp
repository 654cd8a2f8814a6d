// SPDX-License-Identifier: MIT
#include "certificate_store.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <glib.h>
#include <gtest/gtest.h>



namespace rixtest {

namespace {

// Reads in binary mode, so the text can be compared byte for byte. A file that cannot be opened
// gives an empty string and no error.
std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Ends each id with a semicolon, the default list separator of GKeyFile: server and client become
// "server;client;", and no ids give an empty value. An id must not hold a semicolon itself, or it
// would be read back as two.
std::string list_value(const std::vector<std::string> &ids)
{
    std::string value;
    for (const std::string &id : ids)
        value += id + ";";
    return value;
}

} // namespace

std::string test_certificate(const std::string &name)
{
    return read_file(std::string(RIXTEST_CERTIFICATE_DIR) + "/" + name + ".pem");
}

// Gives each test the same store: four certificates, the set https with one certificate and one
// authority, and a set without entries. The ids client and device belong to neither set.
void CertificateStoreTest::SetUp()
{
    cert_set_control_reset();
    std::filesystem::create_directories(root_ / CERT_SET_SET_DIR);
    for (const char *id : {"server", "client", "root-ca", "device"})
        add_certificate(id, test_certificate(id));
    add_set("https", {"server"}, {"root-ca"});
    add_set("empty", {}, {});
}

void CertificateStoreTest::TearDown()
{
    // These checks must come before the reset below. A test has to release every handle and free
    // every copy it took, or it fails here; the checks are not fatal, so the reset still runs.
    EXPECT_EQ(cert_set_control_open_count(), 0);
    EXPECT_EQ(cert_set_control_live_copies(), 0);
    cert_set_control_reset();
}

void CertificateStoreTest::add_certificate(const std::string &id, const std::string &pem) const
{
    root_.write_file(std::string(CERT_SET_CERTIFICATE_DIR) + "/" + id + ".pem", pem);
}

// Writes the key file text directly, without the library under test, so a set's starting state
// does not depend on the code being tested.
void CertificateStoreTest::add_set(const std::string &name, const std::vector<std::string> &certificates,
                                   const std::vector<std::string> &authorities) const
{
    root_.write_file(std::string(CERT_SET_SET_DIR) + "/" + name + ".set",
                     "[" CERT_SET_GROUP "]\n" CERT_SET_KEY_CERTIFICATES "=" + list_value(certificates) +
                         "\n" CERT_SET_KEY_CA_CERTIFICATES "=" + list_value(authorities) + "\n");
}

std::string CertificateStoreTest::set_file(const std::string &name) const
{
    return read_file(root_ / (std::string(CERT_SET_SET_DIR) + "/" + name + ".set"));
}

// Parses the file with GKeyFile and returns both lists in file order. If parsing fails, the test
// is marked as failed and the lists come back empty.
CertificateStoreTest::StoredSet CertificateStoreTest::stored_set(const std::string &name) const
{
    std::string contents = set_file(name);
    GKeyFile *file = g_key_file_new();
    StoredSet set;
    EXPECT_TRUE(g_key_file_load_from_data(file, contents.data(), contents.size(), G_KEY_FILE_NONE, nullptr))
        << name;
    // Pairs each key with the vector it fills, so that one loop serves both lists.
    for (auto [key, list] : {std::pair{CERT_SET_KEY_CERTIFICATES, &set.certificates},
                             std::pair{CERT_SET_KEY_CA_CERTIFICATES, &set.authorities}}) {
        // A missing key gives a null pointer, which the loop skips and g_strfreev accepts, so its
        // list stays empty.
        gchar **ids = g_key_file_get_string_list(file, CERT_SET_GROUP, key, nullptr, nullptr);
        for (gchar **id = ids; id && *id; ++id)
            list->emplace_back(*id);
        g_strfreev(ids);
    }
    g_key_file_unref(file);
    return set;
}

std::vector<CertSetCallRecord> CertificateStoreTest::take_calls()
{
    std::vector<CertSetCallRecord> calls(256);
    // Cuts the buffer to the records really filled: a count of 3 leaves 3. The limit keeps a count
    // above 256 from growing the vector with blank records.
    calls.resize(std::min(cert_set_control_take_calls(calls.data(), calls.size()), calls.size()));
    return calls;
}

std::vector<std::string> CertificateStoreTest::take_call_texts()
{
    // Indexed by the call number, so the order must match the CERT_SET_CALL_ values.
    static const char *const names[] = {"init",   "release",     "lookup",    "copy_set",
                                        "free_set", "is_cert",   "is_ca",     "insert_cert",
                                        "insert_ca", "write",    "get_cert",  "get_ca"};
    std::vector<std::string> texts;
    // Turns a record into a short line. An insert_cert on subject https with ids client and result
    // 0 becomes "insert_cert(https: client)=0", while init and release show no subject, as in
    // "init=0".
    for (const CertSetCallRecord &call : take_calls()) {
        std::string text = names[call.call];
        std::string subject = call.subject;
        if (call.call == CERT_SET_CALL_INSERT_CERT || call.call == CERT_SET_CALL_INSERT_CA)
            subject += std::string(": ") + call.ids;
        if (call.call != CERT_SET_CALL_INIT && call.call != CERT_SET_CALL_RELEASE)
            text += "(" + subject + ")";
        texts.push_back(text + "=" + std::to_string(call.result));
    }
    return texts;
}

} // namespace rixtest
