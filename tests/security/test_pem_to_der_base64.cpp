// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "certificate_store.h"
#include "log_capture.h"
#include "rixutil.h"
#include "take_text.h"

namespace {

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::test_certificate;
using rixtest::warning;

X509 *parse_pem(const std::string &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return certificate;
}

// The certificate's DER as OpenSSL encodes it, in Base64.
std::string der_base64(X509 *certificate)
{
    unsigned char *der = nullptr;
    int length = i2d_X509(certificate, &der);
    gchar *text = g_base64_encode(der, length);
    OPENSSL_free(der);
    return rixtest::take_text(text);
}

// Runs the conversion on a writable copy of @pem; @pem becomes what is left
// of the copy.
int convert(std::string &pem, std::string *out)
{
    std::vector<char> buffer(pem.begin(), pem.end());
    buffer.push_back('\0');
    char sentinel[] = "untouched";
    char *result = sentinel;
    int code = rix_pem_to_der_base64(&result, buffer.data());
    pem = buffer.data();
    *out = result == sentinel ? "untouched" : rixtest::take_text(result);
    return code;
}

// The PEM's lines, each without its line break.
std::vector<std::string> lines_of(const std::string &pem)
{
    std::vector<std::string> lines;
    gchar **split = g_strsplit(pem.c_str(), "\n", -1);
    for (gchar **line = split; *line; ++line)
        lines.emplace_back(*line);
    g_strfreev(split);
    return lines;
}

TEST(PemToDerBase64, IsTheDerThatOpenSslEncodesAndDecodesBack)
{
    for (const char *name : {"server", "client", "root-ca", "device"}) {
        const std::string original = test_certificate(name);
        X509 *certificate = parse_pem(original);
        ASSERT_NE(certificate, nullptr) << name;

        std::string pem = original;
        std::string base64;
        EXPECT_EQ(convert(pem, &base64), 0) << name;
        EXPECT_EQ(base64, der_base64(certificate)) << name;

        gsize length = 0;
        guchar *der = g_base64_decode(base64.c_str(), &length);
        const unsigned char *cursor = der;
        X509 *decoded = d2i_X509(nullptr, &cursor, static_cast<long>(length));
        ASSERT_NE(decoded, nullptr) << name;
        EXPECT_EQ(X509_cmp(decoded, certificate), 0) << name;
        X509_free(decoded);
        g_free(der);
        X509_free(certificate);

        // The text now ends with the body's last line.
        std::vector<std::string> lines = lines_of(original);
        EXPECT_EQ(lines.front(), "-----BEGIN CERTIFICATE-----");
        EXPECT_EQ(pem, original.substr(0, original.find("\n-----END")));
        EXPECT_EQ(base64.find('\n'), std::string::npos);
    }
}

TEST(PemToDerBase64, TakesTheFirstCertificateBlock)
{
    const std::string server = test_certificate("server");
    const std::string key = "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkq\n-----END PRIVATE KEY-----\n";
    std::string base64, expected;
    std::string alone = server;
    ASSERT_EQ(convert(alone, &expected), 0);

    for (std::string pem : {server + test_certificate("client"), key + server}) {
        EXPECT_EQ(convert(pem, &base64), 0);
        EXPECT_EQ(base64, expected);
    }
}

TEST(PemToDerBase64, KeepsCarriageReturns)
{
    // BEGIN line, body lines, END line, and the empty text after the last
    // line break.
    const std::vector<std::string> lines = lines_of(test_certificate("client"));
    std::string crlf, expected;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        crlf += lines[i] + "\r\n";
        if (i > 0 && i + 2 < lines.size())
            expected += lines[i] + "\r";
    }
    std::string pem = crlf;
    std::string base64;
    EXPECT_EQ(convert(pem, &base64), 0);
    EXPECT_EQ(base64, expected);
    EXPECT_EQ(pem, crlf.substr(0, crlf.find("\n-----END")));
}

TEST(PemToDerBase64, CutsAnyTextAtTheBodysEnd)
{
    const struct {
        std::string pem, base64, rest;
    } cases[] = {
        {"CERT\nAB\n-x", "AB", "CERT\nAB"},
        {"x CERT y\nA\nB\nC\n--", "ABC", "x CERT y\nA\nB\nC"},
        // A body whose first character is a line break.
        {"CERT\n\nAB\n-x", "AB", "CERT\n\nAB"},
    };
    for (auto c : cases) {
        std::string base64;
        EXPECT_EQ(convert(c.pem, &base64), 0) << c.rest;
        EXPECT_EQ(base64, c.base64);
        EXPECT_EQ(c.pem, c.rest);
    }
}

TEST(PemToDerBase64, RefusesTextsWithoutABodyAndLeavesThemUnchanged)
{
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const struct {
        std::string pem;
        std::string message;
    } cases[] = {
        {"", "Invalid PEM format"},
        {"-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkq\n-----END PRIVATE KEY-----\n", "Invalid PEM format"},
        {"-----BEGIN cert-----\nAB\n-----END cert-----\n", "Invalid PEM format"},
        {begin, "Failed to find PEM body"},
        {begin + "\n", "Failed to find PEM body"},
        {begin + "\nMIIB\nMIIC\n", "Failed to find PEM footer"},
        {begin + "\nMIIB\n-", "Failed to find PEM footer"},
        {begin + "\nMIIB-----END CERTIFICATE-----\n", "Failed to find PEM body"},
        {begin + "\n\n-----END CERTIFICATE-----\n", "Failed to find PEM body"},
    };
    for (const auto &c : cases) {
        std::string pem = c.pem;
        std::string base64;
        EXPECT_EQ(convert(pem, &base64), 1) << c.pem;
        EXPECT_EQ(base64, "untouched");
        EXPECT_EQ(pem, c.pem);
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{warning(c.message)}) << c.pem;
    }
}

TEST(PemToDerBase64, RefusesNullArgumentsAsPreconditions)
{
    char pem[] = "CERT\nAB\n-x";
    char *out = nullptr;
    EXPECT_EQ(rix_pem_to_der_base64(nullptr, pem), 1);
    EXPECT_EQ(rix_pem_to_der_base64(&out, nullptr), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(pem, "CERT\nAB\n-x");
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{rixtest::precondition("rix_pem_to_der_base64", "out != nullptr"),
                                       rixtest::precondition("rix_pem_to_der_base64", "pem != nullptr")}));
}

} // namespace
