// SPDX-License-Identifier: MIT
/* TLS cipher lists between their XML form, one name per item, and OpenSSL's
 * cipher-list text, the names joined by ":". Names coming in are checked
 * against what the local OpenSSL supports for a TLS server. */
#include "rixutil.h"

#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "rixsoapH.h"

#include "glib_holders.h"
#include "log.h"
#include "precondition.h"
#include "string_list.h"

namespace {

using SslContextPtr = rix::Owned<SSL_CTX, SSL_CTX_free>;
using SslPtr = rix::Owned<SSL, SSL_free>;

void free_cipher_stack(STACK_OF(SSL_CIPHER) *ciphers) { sk_SSL_CIPHER_free(ciphers); }
using CipherStackPtr = rix::Owned<STACK_OF(SSL_CIPHER), free_cipher_stack>;

/* The ciphers that a fresh TLS server object with OpenSSL's defaults
 * supports. The list points into the object and its context, so all three
 * live and die together (the list first). */
struct SupportedCiphers {
    SslContextPtr context;
    SslPtr ssl;
    CipherStackPtr ciphers;
};

// Logs @message at the error level, and drops what OpenSSL queued for the
// failure: it would otherwise be reported with the thread's next TLS error.
bool openssl_failed(const char *message)
{
    RIX_LOG_ERROR("%s%s", message);
    ERR_clear_error();
    return false;
}

// Fills @supported; FALSE (logged) when OpenSSL cannot.
bool load_supported_ciphers(SupportedCiphers &supported)
{
    supported.context.reset(SSL_CTX_new(TLS_server_method()));
    if (!supported.context)
        return openssl_failed("Could not create SSL context");
    supported.ssl.reset(SSL_new(supported.context.get()));
    if (!supported.ssl)
        return openssl_failed("Could not create SSL instance from context");
    supported.ciphers.reset(SSL_get1_supported_ciphers(supported.ssl.get()));
    if (!supported.ciphers)
        return openssl_failed("Could not retreive openssl ciphers");
    return true;
}

// Exact, case-sensitive; a cipher without a name ends the search.
bool is_supported(const STACK_OF(SSL_CIPHER) *ciphers, const char *name)
{
    if (!name)
        return false;
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i) {
        const char *supported = SSL_CIPHER_get_name(sk_SSL_CIPHER_value(ciphers, i));
        if (!supported)
            return false;
        if (std::strcmp(supported, name) == 0)
            return true;
    }
    return false;
}

} // namespace

extern "C" {

int xsoap_cipher_from_xml(char **out, const XsoapStringList *list) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(out != nullptr, 1);
    int count = rix::string_list_size(list);
    if (count == 0) {
        RIX_LOG_WARNING("%sAt least one cipher is required");
        return 1;
    }
    SupportedCiphers supported;
    if (!load_supported_ciphers(supported))
        return 1;
    // Grown as names are accepted: the count is the caller's claim, and may
    // be far more than the items it holds.
    rix::Owned<GPtrArray, g_ptr_array_unref> names(g_ptr_array_new());
    for (int i = 0; i < count; ++i) {
        // A nil text is an invalid name.
        const char *name = rix::string_list_item(list, i);
        if (!is_supported(supported.ciphers.get(), name)) {
            RIX_LOG_WARNING("%sCipher %s is invalid", rix::shown(name));
            return 1;
        }
        g_ptr_array_add(names.get(), const_cast<char *>(name));
    }
    g_ptr_array_add(names.get(), nullptr);
    *out = g_strjoinv(":", reinterpret_cast<char **>(names->pdata));
    return 0;
}

void xsoap_cipher_to_xml(XsoapStringList **out, struct soap *soap, const char *ciphers) noexcept
{
    RIX_RETURN_IF_FAIL(out != nullptr);
    RIX_RETURN_IF_FAIL(soap != nullptr);
    RIX_RETURN_IF_FAIL(ciphers != nullptr);
    XsoapStringList *list = rix::new_string_list(soap);
    *out = list;
    if (!list)
        return;
    // An empty text gives no pieces, and the allocation of no items is
    // reported as an invalid size.
    rix::StrvPtr pieces(g_strsplit(ciphers, ":", -1));
    rix::fill_string_list(soap, list, pieces.get());
}

} // extern "C"
