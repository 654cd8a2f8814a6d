/* SPDX-License-Identifier: MIT */
/* The certificate-set store of the stand-in below a fresh RIXUTIL_ROOT,
 * holding the test certificates, and the calls the library made to it. */
#pragma once

#include <string>
#include <vector>

#include <cert_set_control.h>

#include "temp_root.h"

namespace rixtest {

// The PEM text of the test certificate @name ("server", "client", "root-ca",
// "device").
std::string test_certificate(const std::string &name);

// The store holds the certificates "server" and "client" (client/server),
// "root-ca" (CA) and "device" (both, a self-signed device certificate), and
// the sets "https" (server; root-ca) and "empty".
class CertificateStoreTest : public TempRootTest {
protected:
    void SetUp() override;
    // The store is closed and no copy of a set is left alive.
    void TearDown() override;

    void add_certificate(const std::string &id, const std::string &pem) const;
    void add_set(const std::string &name, const std::vector<std::string> &certificates,
                 const std::vector<std::string> &authorities) const;
    // The set's file as it is on disk ("" when there is none), and the two
    // lists that it holds.
    std::string set_file(const std::string &name) const;
    struct StoredSet {
        std::vector<std::string> certificates;
        std::vector<std::string> authorities;
        bool operator==(const StoredSet &other) const
        {
            return certificates == other.certificates && authorities == other.authorities;
        }
    };
    StoredSet stored_set(const std::string &name) const;

    // The calls made since the last take.
    static std::vector<CertSetCallRecord> take_calls();
    // The same, each as "name(subject: ids)=result", e.g. "is_ca(root-ca)=1",
    // "insert_cert(https: server,device)=0", "release=0".
    static std::vector<std::string> take_call_texts();
};

} // namespace rixtest
