// SPDX-License-Identifier: MIT
/* Host names and DNS names, each against the rule that the header states,
 * written here character by character. */
#include "fuzz_input.h"
#include "rixutil.h"

namespace {

bool only_letters_digits_hyphens(const std::string &text)
{
    for (char c : text) {
        if (!g_ascii_isalnum(c) && c != '-')
            return false;
    }
    return true;
}

bool is_host_name(const std::string &name)
{
    // The empty test comes first because front() and back() are undefined on an empty string; a
    // single letter or digit passes as both ends.
    return !name.empty() && name.size() <= 63 && g_ascii_isalnum(name.front()) && g_ascii_isalnum(name.back()) &&
           only_letters_digits_hyphens(name);
}

bool is_dns_label(const std::string &label)
{
    // A digit is refused only in first place: "a1" passes, "1a" does not.
    return label.size() >= 2 && label.size() <= 63 && label.front() != '-' && !g_ascii_isdigit(label.front()) &&
           label.back() != '-' && only_letters_digits_hyphens(label);
}

bool is_dns_name(const std::string &name)
{
    if (name.empty() || name.size() > 255)
        return false;
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        if (!is_dns_label(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start)))
            return false;
        if (dot == std::string::npos)
            return true;
        // After a trailing dot, start equals the size, which substr still accepts: "ab." yields an
        // empty second label, and is_dns_label refuses it.
        start = dot + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rixfuzz::silence_logging();
    std::string text = rixfuzz::text_of(data, size);
    // Comparing the two verdicts for equality stops the run on a name wrongly accepted as well as
    // on one wrongly refused.
    rixfuzz::require((rix_validate_hostname(text.c_str()) == 0) == is_host_name(text), "the host name rule", text);
    rixfuzz::require((rix_validate_dns_name(text.c_str()) == 0) == is_dns_name(text), "the DNS name rule", text);
    return 0;
}
