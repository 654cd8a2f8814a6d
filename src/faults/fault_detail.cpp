/* Detail wrapping. The text is written into literal XML that gSOAP sends as
 * it is, and callers pass texts that carry client input, so every character
 * that could end the element or open markup is escaped here. */
#include "fault_detail.h"

#include <cstring>

#include "rixutil.h"

namespace rix {

namespace {

constexpr char kOpen[] = "<SOAP-ENV:Text>";
constexpr char kClose[] = "</SOAP-ENV:Text>";

// The entity for @c, or NULL when @c stands for itself.
const char *entity_for(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    default:
        return nullptr;
    }
}

constexpr char kSpecial[] = "&<>\"'";

size_t escaped_length(const char *text)
{
    size_t length = 0;
    for (const char *p = text; *p; p++) {
        const char *entity = entity_for(*p);
        length += entity ? std::strlen(entity) : 1;
    }
    return length;
}

char *append(char *out, const char *text, size_t length)
{
    std::memcpy(out, text, length);
    return out + length;
}

char *append_escaped(char *out, const char *text)
{
    for (const char *p = text; *p; p++) {
        const char *entity = entity_for(*p);
        if (entity)
            out = append(out, entity, std::strlen(entity));
        else
            *out++ = *p;
    }
    return out;
}

} // namespace

size_t wrapped_detail_size(const char *text)
{
    // Most texts need no entity: they are copied whole.
    size_t plain_length = std::strcspn(text, kSpecial);
    bool plain = text[plain_length] == '\0';
    // The element tags take 31 bytes; with the terminator, 32 beyond the text.
    return (plain ? plain_length : escaped_length(text)) + sizeof kOpen + sizeof kClose - 1;
}

void write_wrapped_detail(char *block, const char *text)
{
    char *out = append(block, kOpen, sizeof kOpen - 1);
    out = append_escaped(out, text);
    append(out, kClose, sizeof kClose);
}

char *wrap_fault_detail(struct soap *soap, const char *text)
{
    if (!text || !*text)
        return nullptr;
    // Written whole: no need to zero it first.
    auto *block = static_cast<char *>(xsoap_malloc(soap, wrapped_detail_size(text)));
    if (block)
        write_wrapped_detail(block, text);
    return block;
}

} // namespace rix
