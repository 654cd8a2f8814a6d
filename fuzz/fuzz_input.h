/* SPDX-License-Identifier: MIT */
/* What the fuzz targets share: the input as a C text, the input cut into
 * fields, and a check that stops the run on a broken property. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace rixfuzz {

// The input up to its first NUL: the texts the library is given are C texts.
inline std::string text_of(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    return text.substr(0, text.find('\0'));
}

// The input cut at each NUL byte into at least @count fields (missing ones
// empty), so that one input can give a function several texts.
inline std::vector<std::string> fields_of(const uint8_t *data, size_t size, size_t count)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == '\0')
            fields.emplace_back();
        else
            fields.back() += static_cast<char>(data[i]);
    }
    if (fields.size() < count)
        fields.resize(count);
    return fields;
}

// Ends the run, so that libFuzzer keeps the input, when @holds is false.
inline void require(bool holds, const char *property, const std::string &input)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\ninput: ", property);
    for (unsigned char c : input)
        std::fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Library warnings about refused input are expected: keep them off stderr.
void silence_logging();

} // namespace rixfuzz
