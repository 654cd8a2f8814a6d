// SPDX-License-Identifier: MIT
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "certificate_store.h"
#include "log_capture.h"
#include "rixutil.h"
#include "soap_context.h"
#include "string_lists.h"

namespace {

using rixtest::CertificateRecord;
using rixtest::Texts;

constexpr int threads = 8;
constexpr int rounds = 8;

class SecurityConcurrency : public rixtest::CertificateStoreTest {};

TEST_F(SecurityConcurrency, CallsFromManyThreadsEachSeeTheirOwnResults)
{
    for (int t = 0; t < threads; ++t)
        add_set("set-" + std::to_string(t), {}, {});
    std::vector<int> wrong(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const std::string name = "set-" + std::to_string(t);
            const char *certificate = t % 2 ? "client" : "server";
            rixtest::SoapContext soap;
            for (int r = 0; r < rounds; ++r) {
                CertificateRecord record(Texts{certificate}, Texts{"root-ca"});
                int status = 77;
                XsoapCertificateSet *read = nullptr;
                char *ciphers = nullptr;
                rixtest::StringList names({"TLS_AES_128_GCM_SHA256"});
                if (xsoap_certificate_from_xml(record.get(), name.c_str(), nullptr, nullptr, nullptr, &status) != 0 ||
                    status != 0 || xsoap_certificate_to_xml(&read, soap, name.c_str()) != 0 ||
                    rixtest::texts_of(read->certificates) != std::vector<std::string>{certificate} ||
                    xsoap_cipher_from_xml(&ciphers, names.get()) != 0)
                    wrong[t]++;
                g_free(ciphers);
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(wrong[t], 0) << t;
        EXPECT_EQ(stored_set("set-" + std::to_string(t)),
                  (StoredSet{{t % 2 ? "client" : "server"}, {"root-ca"}}));
    }
}

TEST_F(SecurityConcurrency, WritersOfOneSetLeaveOneWholeRecord)
{
    std::vector<int> failed(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                // Each writer's record names its certificates in its own order.
                CertificateRecord record(t % 2 ? Texts{"server", "client"} : Texts{"client", "server"},
                                         t % 2 ? Texts{"root-ca", "device"} : Texts{"device", "root-ca"});
                int status = 77;
                if (xsoap_certificate_from_xml(record.get(), "https", nullptr, nullptr, nullptr, &status) != 0)
                    failed[t]++;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    // A writer that another overtook between its copy and its write is told so.
    int failures = 0;
    for (int count : failed)
        failures += count;
    std::vector<rixtest::LogMessage> messages = rixtest::LogCapture::take();
    EXPECT_EQ(static_cast<int>(messages.size()), failures);
    for (const rixtest::LogMessage &message : messages)
        EXPECT_EQ(message, rixtest::error_level(
                               "Failed to write certificate set: certificate set was changed by another writer"));
    StoredSet stored = stored_set("https");
    EXPECT_TRUE(stored == (StoredSet{{"server", "client"}, {"root-ca", "device"}}) ||
                stored == (StoredSet{{"client", "server"}, {"device", "root-ca"}}));
}

} // namespace
