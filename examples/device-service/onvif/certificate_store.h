/* SPDX-License-Identifier: MIT */
/* The camera's certificates as the service reads and loads them. The
 * certificate set "https" of the camera's certificate-set store holds the
 * HTTPS server's certificates and the CA certificates it trusts; the store
 * keeps each certificate as a PEM file, ROOT/var/lib/certset/certificates/
 * ID.pem, which the store's interface lets callers check and list but not
 * add: a certificate that a client loads is written there by the service,
 * then put into the set through librixutil, which checks its kind. */
#pragma once

#include <string>
#include <vector>

struct soap;

namespace rixdevice {

constexpr const char *kHttpsCertificateSet = "https";
// The most certificates of one kind that the set holds.
constexpr int kMaxSetCertificates = 16;

// The DER of the store's certificate @id; FALSE when it has none.
bool certificate_der(const char *id, std::string &der);

// The PEM file of the store's certificate @id.
std::string certificate_path(const std::string &id);

struct NewCertificate {
    std::string id;
    std::string der;
};

enum class CertificateLoad {
    Done,
    BadId,     // not a plain name of 1 to 64 letters, digits, "_", "-", "."; taken; or twice
    BadFormat, // not one DER certificate
    WrongKind, // a CA certificate as a server's, or the other way round
    Full,      // more than kMaxSetCertificates of the kind
    Failed,    // the store cannot be read or written
};

// Adds @certificates to the set's CA certificates (@ca) or its own, all of
// them or none; in @soap's memory for the time of the request.
CertificateLoad add_certificates(struct soap *soap, const std::vector<NewCertificate> &certificates, bool ca);

} // namespace rixdevice
