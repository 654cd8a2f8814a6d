// SPDX-License-Identifier: MIT
#include "onvif/certificate_store.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include <glib.h>
#include <glib/gstdio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "rixsoapH.h"
#include "rixutil.h"

namespace rixdevice {

namespace {

// Reads PEM certificates from the camera's store and adds new ones to its HTTPS set. Loading runs
// in stages under one lock: check ids and convert each DER to PEM, read the current set, write the
// files, then hand the grown lists to the library. The early stages change nothing, so a refusal
// there needs no undoing. A failure after that removes the files that the call wrote.
constexpr std::size_t kMaxIdLength = 64;

// One load at a time: the library writes a set only when it is still as
// it was read, so two loads at once would make one fail for nothing.
std::mutex g_lock;

// An id becomes a file name in certificate_path(), so a slash or a leading dot is refused:
// "cam-1.a" passes, "a/b" and ".." do not, and 65 characters are one too many.
bool is_plain_id(const std::string &id)
{
    if (id.empty() || id.size() > kMaxIdLength || id[0] == '.')
        return false;
    for (char c : id)
        if (!g_ascii_isalnum(c) && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}

// The PEM text of @der when it is exactly one certificate; empty if not.
std::string pem_of(const std::string &der)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.data());
    // d2i_X509 moves this pointer past what it parsed; stopping short of the end means trailing
    // bytes, and the input is refused.
    const unsigned char *end = bytes;
    X509 *certificate = der.empty() ? nullptr : d2i_X509(nullptr, &end, static_cast<long>(der.size()));
    std::string pem;
    if (certificate && end == bytes + der.size()) {
        BIO *memory = BIO_new(BIO_s_mem());
        char *text = nullptr;
        if (memory && PEM_write_bio_X509(memory, certificate)) {
            long length = BIO_get_mem_data(memory, &text);
            // The text belongs to the BIO, so it must be copied before BIO_free().
            pem.assign(text, static_cast<std::size_t>(length));
        }
        BIO_free(memory);
    }
    X509_free(certificate);
    return pem;
}

std::vector<char *> items(const XsoapStringList *list)
{
    std::vector<char *> ids;
    for (int i = 0; list && i < list->size; i++)
        ids.push_back(list->items[i]);
    return ids;
}

} // namespace

std::string certificate_path(const std::string &id)
{
    const char *root = std::getenv("RIXUTIL_ROOT");
    return std::string(root ? root : "") + "/var/lib/certset/certificates/" + id + ".pem";
}

bool certificate_der(const char *id, std::string &der)
{
    gchar *pem = nullptr;
    if (!is_plain_id(id) || !g_file_get_contents(certificate_path(id).c_str(), &pem, nullptr, nullptr))
        return false;
    char *base64 = nullptr;
    bool ok = rix_pem_to_der_base64(&base64, pem) == 0;
    g_free(pem);
    if (!ok)
        return false;
    // The library gives the DER as base64, which is decoded here; a result of no bytes counts as
    // failure.
    gsize size = 0;
    guchar *bytes = g_base64_decode(base64, &size);
    der.assign(reinterpret_cast<char *>(bytes), size);
    g_free(bytes);
    g_free(base64);
    return size > 0;
}

CertificateLoad add_certificates(struct soap *soap, const std::vector<NewCertificate> &certificates, bool ca)
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::set<std::string> seen;
    std::vector<std::string> pems;
    for (const NewCertificate &certificate : certificates) {
        // An id is taken as soon as its file exists, whether or not the set lists it. Refusing it
        // here also keeps the rollback below from deleting an older file.
        if (!is_plain_id(certificate.id) || !seen.insert(certificate.id).second ||
            g_file_test(certificate_path(certificate.id).c_str(), G_FILE_TEST_EXISTS))
            return CertificateLoad::BadId;
        pems.push_back(pem_of(certificate.der));
        if (pems.back().empty())
            return CertificateLoad::BadFormat;
    }
    XsoapCertificateSet *set = nullptr;
    if (xsoap_certificate_to_xml(&set, soap, kHttpsCertificateSet) != 0)
        return CertificateLoad::Failed;
    std::vector<char *> own = items(set->certificates), authorities = items(set->ca_certificates);
    // A reference, not a copy: ids pushed to it land in the list that the record below points to.
    std::vector<char *> &grown = ca ? authorities : own;
    // With 15 already there, one more makes 16 and fits; two make 17 and are refused.
    if (grown.size() + certificates.size() > static_cast<std::size_t>(kMaxSetCertificates))
        return CertificateLoad::Full;

    std::vector<std::string> written;
    CertificateLoad result = CertificateLoad::Done;
    for (std::size_t i = 0; i < certificates.size() && result == CertificateLoad::Done; i++) {
        std::string path = certificate_path(certificates[i].id);
        if (g_file_set_contents_full(path.c_str(), pems[i].data(), static_cast<gssize>(pems[i].size()),
                                     G_FILE_SET_CONTENTS_CONSISTENT, 0644, nullptr))
            written.push_back(path);
        else
            result = CertificateLoad::Failed;
        // Only the pointer is stored; the caller's vector keeps the text alive until the call
        // returns.
        grown.push_back(const_cast<char *>(certificates[i].id.c_str()));
    }
    if (result == CertificateLoad::Done) {
        XsoapStringList own_list, ca_list;
        own_list.size = static_cast<int>(own.size());
        own_list.items = own.data();
        ca_list.size = static_cast<int>(authorities.size());
        ca_list.items = authorities.data();
        XsoapCertificateSet record;
        record.certificates = &own_list;
        record.ca_certificates = &ca_list;
        record.trusted_certificates = nullptr;
        int status = 0;
        if (xsoap_certificate_from_xml(&record, kHttpsCertificateSet, nullptr, nullptr, nullptr, &status) != 0)
            result = status == RIX_CERTIFICATE_SET_WRONG_KIND ? CertificateLoad::WrongKind : CertificateLoad::Failed;
    }
    // Only paths that this call wrote are removed, so the set never has to name a file that was
    // rolled back.
    if (result != CertificateLoad::Done)
        for (const std::string &path : written)
            g_unlink(path.c_str());
    return result;
}

} // namespace rixdevice
