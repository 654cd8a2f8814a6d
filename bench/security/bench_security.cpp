/* Cipher-list checks against the bare OpenSSL steps that they are made of,
 * and the PEM body cut against what a caller would do without it: read the
 * PEM block with OpenSSL's reader and encode its DER bytes as Base64. Times drift with
 * the load of the machine, so both pairs are repeated, interleaved and
 * compared on their medians. */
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

void bare_openssl_ciphers(benchmark::State &state)
{
    for (auto _ : state) {
        SSL_CTX *context = SSL_CTX_new(TLS_server_method());
        SSL *ssl = SSL_new(context);
        STACK_OF(SSL_CIPHER) *ciphers = SSL_get1_supported_ciphers(ssl);
        benchmark::DoNotOptimize(ciphers);
        sk_SSL_CIPHER_free(ciphers);
        SSL_free(ssl);
        SSL_CTX_free(context);
    }
}

void cipher_from_xml(benchmark::State &state)
{
    XsoapStringList list;
    list.size = G_N_ELEMENTS(cipher_names);
    list.items = const_cast<char **>(cipher_names);
    for (auto _ : state) {
        char *text = nullptr;
        if (xsoap_cipher_from_xml(&text, &list) != 0) {
            state.SkipWithError("a cipher name is not supported here");
            break;
        }
        g_free(text);
    }
}

// OpenSSL's own PEM reader, which decodes the Base64 body into the DER
// bytes without parsing the certificate, and the DER encoded as Base64.
void openssl_pem_base64(benchmark::State &state)
{
    for (auto _ : state) {
        BIO *bio = BIO_new_mem_buf(server_pem.data(), static_cast<int>(server_pem.size()));
        char *name = nullptr, *header = nullptr;
        unsigned char *der = nullptr;
        long length = 0;
        if (!PEM_read_bio(bio, &name, &header, &der, &length)) {
            BIO_free(bio);
            state.SkipWithError("OpenSSL read no PEM block");
            break;
        }
        gchar *text = g_base64_encode(der, static_cast<gsize>(length));
        benchmark::DoNotOptimize(text);
        g_free(text);
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(der);
        BIO_free(bio);
    }
}

void pem_to_der_base64(benchmark::State &state)
{
    // The function cuts the text it is given: each call gets a fresh copy.
    std::vector<char> buffer(server_pem.size() + 1);
    for (auto _ : state) {
        std::memcpy(buffer.data(), server_pem.c_str(), buffer.size());
        char *text = nullptr;
        rix_pem_to_der_base64(&text, buffer.data());
        benchmark::DoNotOptimize(text);
        g_free(text);
    }
}

BENCHMARK(bare_openssl_ciphers)->Apply(rixbench::repeated);
BENCHMARK(cipher_from_xml)->Apply(rixbench::repeated);
BENCHMARK(openssl_pem_base64)->Apply(rixbench::repeated);
BENCHMARK(pem_to_der_base64)->Apply(rixbench::repeated);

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

    using rixbench::median;
    return rixbench::run_interleaved(argc, argv,
                                     {{"cipher list of five names / bare OpenSSL steps",
                                       median("bare_openssl_ciphers"), median("cipher_from_xml"), 1.1},
                                      {"PEM to DER Base64 / OpenSSL PEM reader and Base64 encode",
                                       median("openssl_pem_base64"), median("pem_to_der_base64"), 0.5}});
}
