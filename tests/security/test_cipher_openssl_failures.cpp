// SPDX-License-Identifier: MIT
/* OpenSSL failing under xsoap_cipher_from_xml. This program's own
 * definitions of the OpenSSL calls take the place of libssl's, which they
 * call unless a test makes them fail; a failing one queues an error as
 * libssl does. They also note when cipher names are read and when the first
 * TLS object or context is released. */
#include <dlfcn.h>

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "log_capture.h"
#include "rixutil.h"
#include "string_lists.h"

namespace {

enum class Failing { nothing, context, instance, ciphers };
Failing failing = Failing::nothing;
// Steps of a clock that every noted call advances.
int clock_now = 0;
int last_name_read = 0;
int first_release = 0;

void note_release()
{
    if (first_release == 0)
        first_release = ++clock_now;
}

template <typename Result>
Result *failed()
{
    ERR_raise(ERR_LIB_SSL, ERR_R_INTERNAL_ERROR);
    return nullptr;
}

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
    if (failing == Failing::context)
        return failed<SSL_CTX>();
    return next(method);
}

void SSL_CTX_free(SSL_CTX *context)
{
    static auto next = real<void (*)(SSL_CTX *)>("SSL_CTX_free");
    note_release();
    next(context);
}

SSL *SSL_new(SSL_CTX *context)
{
    static auto next = real<SSL *(*)(SSL_CTX *)>("SSL_new");
    if (failing == Failing::instance)
        return failed<SSL>();
    return next(context);
}

void SSL_free(SSL *ssl)
{
    static auto next = real<void (*)(SSL *)>("SSL_free");
    note_release();
    next(ssl);
}

STACK_OF(SSL_CIPHER) *SSL_get1_supported_ciphers(SSL *ssl)
{
    static auto next = real<STACK_OF(SSL_CIPHER) *(*)(SSL *)>("SSL_get1_supported_ciphers");
    return failing == Failing::ciphers ? failed<STACK_OF(SSL_CIPHER)>() : next(ssl);
}

// The supported list points into the TLS object and its context.
const char *SSL_CIPHER_get_name(const SSL_CIPHER *cipher)
{
    static auto next = real<const char *(*)(const SSL_CIPHER *)>("SSL_CIPHER_get_name");
    last_name_read = ++clock_now;
    return next(cipher);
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
        // Logged, and not left for the thread's next TLS error to report.
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
    failing = Failing::nothing;
    first_release = 0;
    char *out = nullptr;
    EXPECT_EQ(xsoap_cipher_from_xml(&out, list.get()), 0);
    g_free(out);
    EXPECT_GT(last_name_read, 0);
    EXPECT_GT(first_release, last_name_read) << "names compared after their TLS object was released";
}

} // namespace
