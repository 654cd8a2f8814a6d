/* SPDX-License-Identifier: MIT */
/* What this machine's OpenSSL supports for a TLS server with its defaults,
 * read past the library. */
#pragma once

#include <string>
#include <vector>

#include <openssl/ssl.h>

namespace rixtest {

inline std::vector<std::string> supported_cipher_names()
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    SSL *ssl = SSL_new(context);
    STACK_OF(SSL_CIPHER) *ciphers = SSL_get1_supported_ciphers(ssl);
    std::vector<std::string> names;
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i)
        names.emplace_back(SSL_CIPHER_get_name(sk_SSL_CIPHER_value(ciphers, i)));
    sk_SSL_CIPHER_free(ciphers);
    SSL_free(ssl);
    SSL_CTX_free(context);
    return names;
}

} // namespace rixtest
