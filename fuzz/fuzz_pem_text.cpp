// SPDX-License-Identifier: MIT
/* PEM texts: the input is the text handed to rix_pem_to_der_base64. The body
 * that find_pem_body finds is checked against its rule (the lines after the
 * first "CERT" line, up to the last line break before the next "-"), and the
 * conversion must agree with it: the body without its line breaks, the
 * caller's text cut at the body's end, or the text left whole on failure. */
#include <cstring>

#include <glib.h>

#include "fuzz_input.h"
#include "security/pem_body.h"
#include "rixutil.h"

namespace {

void check_body(const std::string &pem, const rix::PemBody &body)
{
    const char *text = pem.c_str();
    if (body.error) {
        rixfuzz::require(!body.begin || !body.end, "no body on failure", pem);
        return;
    }
    const size_t header = pem.find("CERT");
    rixfuzz::require(header != std::string::npos, "a body only after a \"CERT\"", pem);
    const size_t begin = pem.find('\n', header) + 1;
    rixfuzz::require(body.begin == text + begin, "the body begins on the line after the header", pem);
    const size_t footer = pem.find('-', begin);
    rixfuzz::require(footer != std::string::npos && footer + 1 < pem.size(), "a body has a footer", pem);
    const size_t end = pem.rfind('\n', footer);
    rixfuzz::require(end != std::string::npos && end > begin && body.end == text + end,
                     "the body ends at the last line break before the footer", pem);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rixfuzz::silence_logging();
    const std::string pem = rixfuzz::text_of(data, size);
    const rix::PemBody body = rix::find_pem_body(pem.c_str());
    check_body(pem, body);

    // The conversion, on a writable copy that holds nothing past its end.
    char *writable = g_strdup(pem.c_str());
    char *out = nullptr;
    const int result = rix_pem_to_der_base64(&out, writable);
    if (body.error) {
        rixfuzz::require(result == 1 && !out && pem == writable, "a failure leaves everything untouched", pem);
    } else {
        std::string expected;
        for (const char *p = body.begin; p < body.end; ++p) {
            if (*p != '\n')
                expected += *p;
        }
        rixfuzz::require(result == 0 && out && expected == out, "the body without its line breaks", pem);
        rixfuzz::require(std::strlen(writable) == static_cast<size_t>(body.end - pem.c_str()) &&
                             pem.compare(0, std::strlen(writable), writable) == 0,
                         "the text is cut at the end of the body", pem);
    }
    g_free(out);
    g_free(writable);
    return 0;
}
