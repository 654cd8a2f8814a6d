// SPDX-License-Identifier: MIT
// Device management's certificates: the camera's certificate set of its
// HTTPS server (certificate_store.h), read through librixutil's certificate
// sets and PEM conversion, and certificates that clients load into it,
// parsed before anything is stored and checked by the library for their
// kind.
#include <cstring>
#include <string>
#include <vector>

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/certificate_store.h"
#include "onvif/operation_support.h"
#include "onvif/security.h"

using namespace rixdevice;

namespace {

int refuse_unreadable(struct soap *soap)
{
    soap_fault_generic(soap, kActionFailedRow, "The certificate set cannot be read");
    return SOAP_FAULT;
}

// The certificates of @ids as ONVIF answers them: each its DER. NULL when
// context memory runs out.
struct tt__Certificate *certificates(struct soap *soap, const XsoapStringList *ids, int *count)
{
    // The array has room for the whole set, while count grows only as records are filled. With
    // three ids of which the second is gone, records 0 and 1 are filled, count is 2 and the last
    // slot stays unused. A negative size is taken as 0.
    auto *records = new_records<struct tt__Certificate>(soap, ids->size > 0 ? ids->size : 0);
    *count = 0;
    // When the array could not be allocated, the loop is skipped and NULL goes back to the caller
    // with a count of 0.
    for (int i = 0; records && i < ids->size; i++) {
        std::string der;
        if (!certificate_der(ids->items[i], der))
            continue; // gone from the store since the set was read
        auto *binary = new_record<struct tt__BinaryData>(soap);
        auto *bytes = static_cast<unsigned char *>(xsoap_malloc(soap, der.size()));
        if (!binary || !bytes)
            return nullptr;
        std::memcpy(bytes, der.data(), der.size());
        binary->Data.__ptr = bytes;
        binary->Data.__size = static_cast<int>(der.size());
        struct tt__Certificate &record = records[(*count)++];
        // The id is not copied: the record points at the set's own string, so the set must live
        // until the answer has been sent.
        record.CertificateID = ids->items[i];
        record.Certificate = binary;
    }
    return records;
}

int get(struct soap *soap, bool ca, struct tt__Certificate **records, int *count)
{
    // Access is checked before the set is touched, so a refused client learns nothing about its
    // contents.
    if (authorize(soap, Access::ReadSystemSensitive) != SOAP_OK)
        return SOAP_FAULT;
    XsoapCertificateSet *set = nullptr;
    // The two failures are told apart by the set pointer: if a set was made but could not be
    // filled, the client gets a fault; if there is none, memory ran out.
    if (xsoap_certificate_to_xml(&set, soap, kHttpsCertificateSet) != 0)
        return set ? refuse_unreadable(soap) : SOAP_EOM;
    *records = certificates(soap, ca ? set->ca_certificates : set->certificates, count);
    // Only a null array means that memory ran out; a count of 0 is an ordinary answer.
    return *records ? SOAP_OK : SOAP_EOM;
}

int load(struct soap *soap, bool ca, const struct tt__Certificate *records, int count)
{
    if (authorize(soap, Access::WriteSystem) != SOAP_OK)
        return SOAP_FAULT;
    // This has to come before the loop, which indexes the array up to count.
    if (!is_read(count, records))
        return SOAP_EOM;
    // The whole request is gathered first and handed over in one call, so nothing is stored while
    // records are still being copied.
    std::vector<NewCertificate> loaded;
    for (int i = 0; i < count; i++) {
        const struct tt__Certificate &record = records[i];
        NewCertificate certificate;
        // A std::string must not be built from a null pointer, so a missing id becomes an empty
        // one, left for add_certificates to judge.
        certificate.id = record.CertificateID ? record.CertificateID : "";
        // A record without certificate data keeps an empty DER. The length is forced to 0 when the
        // pointer is null, whatever size came with it.
        if (record.Certificate)
            certificate.der.assign(reinterpret_cast<const char *>(record.Certificate->Data.__ptr),
                                   record.Certificate->Data.__ptr ? record.Certificate->Data.__size : 0);
        loaded.push_back(std::move(certificate));
    }
    // Each outcome becomes its own ONVIF fault. Only a bad id depends on the kind of certificate:
    // CA and server certificates have separate fault rows for it.
    switch (add_certificates(soap, loaded, ca)) {
    case CertificateLoad::Done:
        return SOAP_OK;
    case CertificateLoad::BadId:
        soap_fault_device_management(soap, ca ? kCACertificateIdIndex : kCertificateIdIndex, nullptr);
        return SOAP_FAULT;
    case CertificateLoad::BadFormat:
        soap_fault_device_management(soap, kCertificateFormatIndex, nullptr);
        return SOAP_FAULT;
    case CertificateLoad::WrongKind:
        soap_fault_device_management(soap, kInvalidCertificateIndex, nullptr);
        return SOAP_FAULT;
    case CertificateLoad::Full:
        soap_fault_device_management(soap, kMaxCertificatesIndex, nullptr);
        return SOAP_FAULT;
    // Any outcome not named above, including one added to the enum later, is answered as a failed
    // write.
    default:
        soap_fault_generic(soap, kActionFailedRow, "The certificate set cannot be written");
        return SOAP_FAULT;
    }
}

} // namespace

// The four handlers differ only in the CA flag and in the members they pass. The two Get handlers
// hand over the addresses of the response's array and size, which get() fills in place.
SOAP_FMAC5 int SOAP_FMAC6 __tds__GetCertificates(struct soap *soap, struct _tds__GetCertificates *,
                                                 struct _tds__GetCertificatesResponse *response)
{
    return get(soap, false, &response->NvtCertificate, &response->__sizeNvtCertificate);
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetCACertificates(struct soap *soap, struct _tds__GetCACertificates *,
                                                   struct _tds__GetCACertificatesResponse *response)
{
    return get(soap, true, &response->CACertificate, &response->__sizeCACertificate);
}

// The response has nothing to fill in: success is shown by SOAP_OK alone.
SOAP_FMAC5 int SOAP_FMAC6 __tds__LoadCertificates(struct soap *soap, struct _tds__LoadCertificates *request,
                                                  struct _tds__LoadCertificatesResponse *)
{
    return load(soap, false, request->NVTCertificate, request->__sizeNVTCertificate);
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__LoadCACertificates(struct soap *soap, struct _tds__LoadCACertificates *request,
                                                    struct _tds__LoadCACertificatesResponse *)
{
    return load(soap, true, request->CACertificate, request->__sizeCACertificate);
}
