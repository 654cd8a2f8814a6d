// SPDX-License-Identifier: MIT
/* Certificate sets between their XML record and the certificate-set store:
 * the IDs of a record are checked against the store and written as the set's
 * new contents, and a set is read back into a record in context memory. */
#include "rixutil.h"

#include <initializer_list>
#include <utility>

#include <cert_set.h>
#include <cert_util.h>

#include "rixsoapH.h"

#include "glib_holders.h"
#include "log.h"
#include "precondition.h"
#include "soap/context_records.h"
#include "string_list.h"

namespace {

using IdArray = rix::Owned<GPtrArray, cert_util_ptr_array_destroy>;
using SetCopy = rix::Owned<CertSet, cert_set_free_set>;
using KindCheck = int (*)(const char *id);

bool is_known(const char *id, KindCheck check) { return id && check(id); }

// Refuses @id as not being @expected_kind: status 3 with a warning when the
// store knows it as one of @other_kinds, else status 2.
void refuse(const char *id, std::initializer_list<KindCheck> other_kinds, const char *expected_kind,
            int *status)
{
    for (KindCheck other : other_kinds) {
        if (is_known(id, other)) {
            RIX_LOG_WARNING("%sCertificate id '%s' is not %s certificate", id, expected_kind);
            *status = RIX_CERTIFICATE_SET_WRONG_KIND;
            return;
        }
    }
    *status = RIX_CERTIFICATE_SET_UNKNOWN_ID;
}

// Copies the IDs of @list that the store knows as @accepted into @ids, NULL
// terminated. Stops at the first other ID, refused as not @expected_kind.
bool collect_ids(const XsoapStringList *list, KindCheck accepted, KindCheck other, const char *expected_kind,
                 GPtrArray *ids, int *status)
{
    for (int i = 0; i < rix::string_list_size(list); ++i) {
        const char *id = rix::string_list_item(list, i);
        if (!is_known(id, accepted)) {
            refuse(id, {other}, expected_kind, status);
            return false;
        }
        g_ptr_array_add(ids, g_strdup(id));
    }
    g_ptr_array_add(ids, nullptr);
    return true;
}

int store_record(const XsoapCertificateSet *record, const char *set_name, int *status)
{
    IdArray certificates(g_ptr_array_new());
    IdArray authorities(g_ptr_array_new());
    *status = RIX_CERTIFICATE_SET_NOT_WRITTEN;

    CertSet *set = set_name ? cert_set_lookup(set_name) : nullptr;
    if (!set)
        return 1;
    SetCopy before(cert_set_copy_set(set));

    if (!collect_ids(record->certificates, cert_set_is_cert, cert_set_is_ca, "a client/server",
                     certificates.get(), status) ||
        !collect_ids(record->ca_certificates, cert_set_is_ca, cert_set_is_cert, "a CA", authorities.get(),
                     status))
        return 1;
    // The store keeps no trusted certificates: any ID here is refused.
    if (rix::string_list_size(record->trusted_certificates) > 0) {
        refuse(rix::string_list_item(record->trusted_certificates, 0), {cert_set_is_cert, cert_set_is_ca},
               "a trusted", status);
        return 1;
    }

    int code = cert_set_insert_cert(set, reinterpret_cast<char **>(certificates->pdata));
    if (code == 0)
        code = cert_set_insert_ca(set, reinterpret_cast<char **>(authorities->pdata));
    if (code != 0) {
        RIX_LOG_ERROR("%sFailed to insert certificate set: %s", cert_util_error_msg(code));
        return 1;
    }
    code = cert_set_write(before.get(), set, status);
    if (code != 0) {
        RIX_LOG_ERROR("%sFailed to write certificate set: %s", cert_util_error_msg(code));
        return 1;
    }
    return 0;
}

bool open_store()
{
    int code = cert_set_init();
    if (code != 0)
        RIX_LOG_ERROR("%sFailed to init cert set library: %s", cert_util_error_msg(code));
    return code == 0;
}

XsoapCertificateSet *new_empty_record(struct soap *soap)
{
    auto *record = rix::new_context_record<XsoapCertificateSet>(soap);
    if (!record)
        return nullptr;
    record->certificates = rix::new_string_list(soap);
    record->ca_certificates = rix::new_string_list(soap);
    record->trusted_certificates = rix::new_string_list(soap);
    if (!record->certificates || !record->ca_certificates || !record->trusted_certificates)
        return nullptr;
    return record;
}

int read_record(struct soap *soap, const char *set_name, XsoapCertificateSet *record)
{
    CertSet *set = set_name ? cert_set_lookup(set_name) : nullptr;
    if (!set)
        return 1;
    rix::StrvPtr certificates(cert_set_get_cert(set));
    rix::StrvPtr authorities(cert_set_get_ca(set));
    for (auto [list, ids] : {std::pair{record->certificates, certificates.get()},
                             std::pair{record->ca_certificates, authorities.get()}}) {
        if (ids && ids[0] && !rix::fill_string_list(soap, list, ids))
            return 1;
    }
    return 0;
}

} // namespace

extern "C" {

// The three pointers between the set name and the status are the daemon's;
// the library does not read them.
int xsoap_certificate_from_xml(const XsoapCertificateSet *record, const char *set_name, void *, void *,
                               void *, int *status) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(record != nullptr, 1);
    RIX_RETURN_VAL_IF_FAIL(status != nullptr, 1);
    if (!open_store())
        return 1;
    int result = store_record(record, set_name, status);
    cert_set_release();
    return result;
}

int xsoap_certificate_from_xml_unsafe(const XsoapCertificateSet *record, const char *set_name, void *,
                                      void *, void *, int *status) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(record != nullptr, 1);
    RIX_RETURN_VAL_IF_FAIL(status != nullptr, 1);
    return store_record(record, set_name, status);
}

int xsoap_certificate_to_xml(XsoapCertificateSet **out, struct soap *soap, const char *set_name) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(out != nullptr, 1);
    *out = nullptr;
    RIX_RETURN_VAL_IF_FAIL(soap != nullptr, 1);
    *out = new_empty_record(soap);
    if (!*out || !open_store())
        return 1;
    int result = read_record(soap, set_name, *out);
    cert_set_release();
    return result;
}

} // extern "C"
