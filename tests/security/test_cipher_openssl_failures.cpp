/* OpenSSL failing under xsoap_cipher_from_xml. This program's own
 * definitions of the three OpenSSL calls take the place of libssl's, which
 * they call unless a test makes them fail. */
#include <dlfcn.h>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "log_capture.h"
#include "rixutil.h"
#include "string_lists.h"

namespace {

enum class Failing { nothing, context, instance, ciphers };
Failing failing = Failing::nothing;

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

SSL_CTX *SSL_CTX_new(const SSL_METHOD *method)
{
    static auto next = real<SSL_CTX *(*)(const SSL_METHOD *)>("SSL_CTX_new");
    return failing == Failing::context ? nullptr : next(method);
}

SSL *SSL_new(SSL_CTX *context)
{
    static auto next = real<SSL *(*)(SSL_CTX *)>("SSL_new");
    return failing == Failing::instance ? nullptr : next(context);
}

STACK_OF(SSL_CIPHER) *SSL_get1_supported_ciphers(SSL *ssl)
{
    static auto next = real<STACK_OF(SSL_CIPHER) *(*)(SSL *)>("SSL_get1_supported_ciphers");
    return failing == Failing::ciphers ? nullptr : next(ssl);
}

} // extern "C"

namespace {

TEST(CipherListsFromXml, ReportWhichOpenSslStepFailed)
{
    const struct {
        Failing step;
        const char *message;
    } cases[] = {
        {Failing::context, "Could not create SSL context"},
        {Failing::instance, "Could not create SSL instance from context"},
        {Failing::ciphers, "Could not retreive openssl ciphers"},
    };
    rixtest::StringList list({"TLS_AES_128_GCM_SHA256"});
    for (const auto &c : cases) {
        failing = c.step;
        char *out = nullptr;
        EXPECT_EQ(xsoap_cipher_from_xml(&out, list.get()), 1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(rixtest::LogCapture::take(),
                  std::vector<rixtest::LogMessage>{rixtest::error_level(c.message)});
    }
    failing = Failing::nothing;
    char *out = nullptr;
    EXPECT_EQ(xsoap_cipher_from_xml(&out, list.get()), 0);
    g_free(out);
}

} // namespace
