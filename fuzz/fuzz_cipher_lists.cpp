// SPDX-License-Identifier: MIT
/* Cipher lists: the input, cut at each NUL, is a list of cipher names for
 * xsoap_cipher_from_xml, and whole it is a cipher text for
 * xsoap_cipher_to_xml. A list is taken exactly when it is not empty and every
 * name is one that this machine's OpenSSL supports for a TLS server; its text
 * is the names joined by ":" and splits back into the same list. Any text
 * splits at every ":" and nowhere else. */
#include <set>

#include <glib.h>
#include "fuzz_input.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "string_lists.h"
#include "supported_ciphers.h"

namespace {

const std::set<std::string> &supported_names()
{
    static const std::vector<std::string> found = rixtest::supported_cipher_names();
    static const std::set<std::string> names(found.begin(), found.end());
    return names;
}

std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    size_t start = 0;
    for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        pieces.push_back(text.substr(start, colon - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string> to_xml(struct soap *soap, const std::string &text, const std::string &input)
{
    XsoapStringList *list = nullptr;
    xsoap_cipher_to_xml(&list, soap, text.c_str());
    rixfuzz::require(list != nullptr, "a list in context memory", input);
    return rixtest::texts_of(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rixfuzz::silence_logging();
    const std::string input(reinterpret_cast<const char *>(data), size);
    // A field "(nil)" stands for a nil item, so that nil texts are tried.
    const std::vector<std::string> fields = rixfuzz::fields_of(data, size, 0);
    std::vector<char *> items;
    bool all_supported = size > 0;
    for (const std::string &field : fields) {
        const bool nil = field == "(nil)";
        items.push_back(nil ? nullptr : const_cast<char *>(field.c_str()));
        all_supported = all_supported && !nil && supported_names().count(field) > 0;
    }
    XsoapStringList list{};
    list.size = size > 0 ? static_cast<int>(items.size()) : 0;
    list.items = size > 0 ? items.data() : nullptr;

    struct soap *soap = soap_new();
    char *out = nullptr;
    const int result = xsoap_cipher_from_xml(&out, &list);
    rixfuzz::require(result == (all_supported ? 0 : 1), "taken exactly when every name is supported", input);
    if (result == 0) {
        std::string expected;
        for (const std::string &field : fields)
            expected += (expected.empty() ? "" : ":") + field;
        rixfuzz::require(out && expected == out, "the names joined by \":\"", input);
        rixfuzz::require(to_xml(soap, out, input) == fields, "the text splits back into the list", input);
    } else {
        rixfuzz::require(!out, "no text on failure", input);
    }
    g_free(out);

    const std::string text = rixfuzz::text_of(data, size);
    rixfuzz::require(to_xml(soap, text, input) == split(text), "a text splits at every \":\"", input);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return 0;
}
