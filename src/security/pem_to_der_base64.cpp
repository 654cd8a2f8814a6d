// SPDX-License-Identifier: MIT
/* A PEM certificate's DER as one line of Base64: the body of its first
 * certificate block with the line breaks left out; nothing is decoded. */
#include "rixutil.h"

#include "log.h"
#include "pem_body.h"
#include "precondition.h"

extern "C" {

int rix_pem_to_der_base64(char **out, char *pem) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(out != nullptr, 1);
    RIX_RETURN_VAL_IF_FAIL(pem != nullptr, 1);
    rix::PemBody body = rix::find_pem_body(pem);
    if (body.error) {
        RIX_LOG_WARNING("%s%s", body.error);
        return 1;
    }
    auto *text = static_cast<char *>(g_malloc(body.end - body.begin + 1));
    char *copy = text;
    for (const char *p = body.begin; p < body.end; ++p) {
        if (*p != '\n')
            *copy++ = *p;
    }
    *copy = '\0';
    // The caller's text now ends with the body's last line.
    pem[body.end - pem] = '\0';
    *out = text;
    return 0;
}

} // extern "C"
