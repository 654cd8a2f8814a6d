// SPDX-License-Identifier: MIT
/* Cipher-list checks against the bare OpenSSL steps that they are made of,
 * and the PEM body cut against what a caller would write without it: find
 * the certificate block's header and footer lines and copy the lines between
 * them without their line breaks, each side on a fresh copy of the text (OpenSSL's reader and a Base64 encoding,
 * which decode and encode again, are shown as a figure). Times drift with
 * the load of the machine: each baseline and its candidate take turns in one
 * benchmark, repeated, interleaved and compared on their medians. */
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glib.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "ratio.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace {

const char *const cipher_names[] = {"TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256",
                                    "ECDHE-RSA-AES128-GCM-SHA256", "ECDHE-ECDSA-AES256-GCM-SHA384",
                                    "TLS_AES_128_GCM_SHA256"};

// The server certificate of the test store: RSA, 2048 bits.
std::string server_pem;

bool bare_openssl_ciphers()
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    SSL *ssl = context ? SSL_new(context) : nullptr;
    STACK_OF(SSL_CIPHER) *ciphers = ssl ? SSL_get1_supported_ciphers(ssl) : nullptr;
    benchmark::DoNotOptimize(ciphers);
    const bool ok = ciphers != nullptr;
    sk_SSL_CIPHER_free(ciphers);
    SSL_free(ssl);
    SSL_CTX_free(context);
    return ok;
}

bool cipher_from_xml()
{
    XsoapStringList list;
    list.size = G_N_ELEMENTS(cipher_names);
    list.items = const_cast<char **>(cipher_names);
    char *text = nullptr;
    const bool ok = xsoap_cipher_from_xml(&text, &list) == 0;
    g_free(text);
    return ok;
}

// The text as each side gets it: a fresh copy, as read from the store.
std::vector<char> &fresh_copy()
{
    static std::vector<char> buffer;
    buffer.assign(server_pem.c_str(), server_pem.c_str() + server_pem.size() + 1);
    return buffer;
}

// The body of the first certificate block, its line breaks left out.
bool plain_pem_cut()
{
    const char *header = std::strstr(fresh_copy().data(), "-----BEGIN CERTIFICATE-----");
    const char *body = header ? std::strchr(header, '\n') : nullptr;
    const char *footer = body ? std::strstr(body, "-----END CERTIFICATE-----") : nullptr;
    if (!footer)
        return false;
    char *text = static_cast<char *>(g_malloc(static_cast<gsize>(footer - body)));
    char *out = text;
    for (const char *c = body + 1; c < footer; c++)
        if (*c != '\n')
            *out++ = *c;
    *out = '\0';
    benchmark::DoNotOptimize(text);
    g_free(text);
    return true;
}

// OpenSSL's own PEM reader, which decodes the Base64 body into the DER
// bytes without parsing the certificate, and the DER encoded as Base64.
bool openssl_pem_base64()
{
    BIO *bio = BIO_new_mem_buf(server_pem.data(), static_cast<int>(server_pem.size()));
    char *name = nullptr, *header = nullptr;
    unsigned char *der = nullptr;
    long length = 0;
    const bool ok = PEM_read_bio(bio, &name, &header, &der, &length) == 1;
    if (ok) {
        gchar *text = g_base64_encode(der, static_cast<gsize>(length));
        benchmark::DoNotOptimize(text);
        g_free(text);
    }
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(der);
    BIO_free(bio);
    return ok;
}

// The function cuts the text it is given, which a fresh copy allows.
bool pem_to_der_base64()
{
    char *text = nullptr;
    const bool ok = rix_pem_to_der_base64(&text, fresh_copy().data()) == 0;
    benchmark::DoNotOptimize(text);
    g_free(text);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    gchar *pem = nullptr;
    if (!g_file_get_contents(BENCH_CERTIFICATE_DIR "/server.pem", &pem, nullptr, nullptr)) {
        std::fprintf(stderr, "no test certificate in " BENCH_CERTIFICATE_DIR "\n");
        return 1;
    }
    server_pem = pem;
    g_free(pem);

    // A PEM cut takes about a microsecond: made 16 at a time in a turn.
    rixbench::register_pair("cipher_list", bare_openssl_ciphers, cipher_from_xml);
    rixbench::register_pair("pem_cut", plain_pem_cut, pem_to_der_base64, 16);
    rixbench::register_pair("pem_openssl", openssl_pem_base64, pem_to_der_base64, 16);
    return rixbench::run_interleaved(
        argc, argv,
        {rixbench::pair_ratio("cipher list of five names / bare OpenSSL steps", "cipher_list", 1.1),
         rixbench::pair_ratio("PEM to DER Base64 / plain cut of the same text", "pem_cut", 1.25),
         rixbench::pair_ratio("PEM to DER Base64 / OpenSSL PEM reader and Base64 encode", "pem_openssl", 0)});
}
