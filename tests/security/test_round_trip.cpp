// SPDX-License-Identifier: MIT
/* A certificate set as a client sends and receives it: XML parsed by gSOAP,
 * written through the store to its file, read back into a record and
 * serialised by gSOAP again; and a stored certificate handed out as DER
 * Base64 and decoded by OpenSSL. */
#include <sstream>
#include <string>

#include <glib.h>
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "certificate_store.h"
#include "rixutil.h"
#include "soap_context.h"
#include "string_lists.h"

namespace {

constexpr char xml_declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The record is allocated in the given soap context, so that context must outlive every use of it.
// A failed parse is reported by EXPECT, which does not stop the test, so the record is returned
// either way.
XsoapCertificateSet *read_record(struct soap *soap, const std::string &xml)
{
    std::istringstream input(xml);
    soap->is = &input;
    auto *record = soap_new_XsoapCertificateSet(soap);
    EXPECT_EQ(soap_read_XsoapCertificateSet(soap, record), SOAP_OK) << xml;
    // The stream is local to this function; a context that kept its address would hold a dangling
    // pointer after the return.
    soap->is = nullptr;
    return record;
}

std::string write_record(struct soap *soap, const XsoapCertificateSet *record)
{
    std::ostringstream output;
    soap->os = &output;
    EXPECT_EQ(soap_write_XsoapCertificateSet(soap, record), SOAP_OK);
    // Detached for the same reason as the input stream: the context lives on in the caller, the
    // output stream does not.
    soap->os = nullptr;
    return output.str();
}

class RoundTrip : public rixtest::CertificateStoreTest {};

TEST_F(RoundTrip, OfACertificateSetReachesTheStoresFileAndComesBackAsXml)
{
    const std::string request =
        std::string(xml_declaration) +
        "<XsoapCertificateSet><certificates><items>client</items><items>device</items></certificates>"
        "<ca-certificates><items>root-ca</items></ca-certificates></XsoapCertificateSet>";
    rixtest::SoapContext request_soap;
    // A value that neither outcome in these tests reports, so a status of 0 or 2 shows that the
    // call really set it.
    int status = 77;
    ASSERT_EQ(xsoap_certificate_from_xml(read_record(request_soap, request), "https", nullptr, nullptr, nullptr,
                                         &status),
              0);
    EXPECT_EQ(status, 0);
    // A key file list ends each element with a semicolon, the last one too. The request has no
    // trusted certificates, and no key is written for them.
    EXPECT_EQ(set_file("https"), "[" CERT_SET_GROUP "]\n" CERT_SET_KEY_CERTIFICATES "=client;device;\n"
                                 CERT_SET_KEY_CA_CERTIFICATES "=root-ca;\n");

    rixtest::SoapContext answer_soap;
    XsoapCertificateSet *answer = nullptr;
    ASSERT_EQ(xsoap_certificate_to_xml(&answer, answer_soap, "https"), 0);
    const std::string xml = write_record(answer_soap, answer);
    // The list that was absent from the request comes back as an empty element.
    EXPECT_NE(xml.find("<certificates><items>client</items><items>device</items></certificates>"
                       "<ca-certificates><items>root-ca</items></ca-certificates>"
                       "<trusted-certificates></trusted-certificates></XsoapCertificateSet>"),
              std::string::npos)
        << xml;

    // What the client reads from it.
    rixtest::SoapContext client_soap;
    // A third context parses the answer, so the result rests on the XML text alone.
    XsoapCertificateSet *received = read_record(client_soap, xml);
    EXPECT_EQ(rixtest::texts_of(received->certificates), (std::vector<std::string>{"client", "device"}));
    EXPECT_EQ(rixtest::texts_of(received->ca_certificates), std::vector<std::string>{"root-ca"});
    EXPECT_EQ(rixtest::texts_of(received->trusted_certificates), std::vector<std::string>{});
}

TEST_F(RoundTrip, OfANilIdIsRefused)
{
    const std::string request =
        std::string(xml_declaration) +
        "<XsoapCertificateSet xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><certificates>"
        "<items>server</items><items xsi:nil=\"true\"/></certificates></XsoapCertificateSet>";
    rixtest::SoapContext soap;
    XsoapCertificateSet *record = read_record(soap, request);
    // The nil item still counts: the list has size 2 with a null second entry. The assertion keeps
    // the access to items[1] in range.
    ASSERT_EQ(record->certificates->size, 2);
    EXPECT_EQ(record->certificates->items[1], nullptr);
    // Taken before the call, to show that the one valid id, server, is not stored when its
    // neighbour is refused.
    const std::string before = set_file("https");
    int status = 77;
    EXPECT_EQ(xsoap_certificate_from_xml(record, "https", nullptr, nullptr, nullptr, &status), 1);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(set_file("https"), before);
}

TEST_F(RoundTrip, OfAStoredCertificateGivesItsDerBack)
{
    gchar *pem = nullptr;
    ASSERT_TRUE(g_file_get_contents((root_ / CERT_SET_CERTIFICATE_DIR "/server.pem").c_str(), &pem, nullptr,
                                    nullptr));
    char *base64 = nullptr;
    EXPECT_EQ(rix_pem_to_der_base64(&base64, pem), 0);
    g_free(pem);
    ASSERT_NE(base64, nullptr);
    gsize length = 0;
    guchar *der = g_base64_decode(base64, &length);
    g_free(base64);
    // d2i_X509 moves the pointer it is given past the bytes it read, so a copy is passed and der
    // still holds the address that g_free needs.
    const unsigned char *cursor = der;
    X509 *certificate = d2i_X509(nullptr, &cursor, static_cast<long>(length));
    g_free(der);
    ASSERT_NE(certificate, nullptr);
    // With a null buffer OpenSSL allocates the text itself, hence the OPENSSL_free below.
    char *subject = X509_NAME_oneline(X509_get_subject_name(certificate), nullptr, 0);
    EXPECT_STREQ(subject, "/O=Rix Test/CN=camera.local");
    OPENSSL_free(subject);
    X509_free(certificate);
}

} // namespace
