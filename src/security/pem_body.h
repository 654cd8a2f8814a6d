/* SPDX-License-Identifier: MIT */
/* Finding the Base64 body of the first certificate block of a PEM text. */
#pragma once

namespace rix {

struct PemBody {
    const char *begin;  // the body's first character
    const char *end;    // the line break before the footer
    const char *error;  // the message when there is no body; begin and end unset
};

// The body of the first certificate block of @pem: from the line after the
// one holding the first "CERT" to the last line break before the first "-"
// after it.
PemBody find_pem_body(const char *pem);

} // namespace rix
