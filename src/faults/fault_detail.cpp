// SPDX-License-Identifier: MIT
/* Fault texts as XML. The detail is written into literal XML that gSOAP sends
 * as it is, and callers pass texts that carry client input, so every
 * character that could end the element or open markup is escaped here; and
 * every text of a fault is made of characters that XML 1.0 allows, an invalid
 * UTF-8 sequence or a forbidden character becoming U+FFFD, so that no client
 * input can make the answer unreadable. */
#include "fault_detail.h"

#include <cstring>

#include "rixutil.h"

namespace rix {

namespace {

constexpr char kOpen[] = "<SOAP-ENV:Text>";
constexpr char kClose[] = "</SOAP-ENV:Text>";
constexpr char kReplacement[] = "\xef\xbf\xbd"; // U+FFFD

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

struct Character {
    size_t length; // bytes taken from the text: the character, or the invalid sequence
    bool allowed;  // a well-formed UTF-8 character that XML 1.0 allows
};

// The character at @p (not at the terminator). An invalid sequence is its
// longest prefix that could still begin a well-formed one, at least a byte,
// so that a character cut short is replaced once.
Character character_at(const char *text)
{
    auto p = reinterpret_cast<const unsigned char *>(text);
    unsigned char lead = p[0];
    if (lead < 0x80)
        return {1, lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r'};

    size_t continuation;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return {1, false};
    }
    for (size_t i = 1; i <= continuation; i++) {
        if (p[i] < low || p[i] > high) // the terminator stops here too
            return {i, false};
        low = 0x80;
        high = 0xBF;
    }
    // U+FFFE and U+FFFF are no XML characters.
    bool noncharacter = lead == 0xEF && p[1] == 0xBF && p[2] >= 0xBE;
    return {continuation + 1, !noncharacter};
}

// How a text goes into the fault.
enum class Form {
    Markup, // literal XML: entities for the special characters
    Text,   // a text that gSOAP escapes itself
    QName,  // a qualified name, which gSOAP would read a quote in as the
            // start of a "URI":name form and declare a namespace for
};

// Writes @text in @form to @out (when not NULL); returns the length written
// (or that would be).
size_t write_xml_text(const char *text, Form form, char *out)
{
    size_t length = 0;
    for (const char *p = text; *p;) {
        const char *piece;
        size_t piece_length;
        const char *entity = form == Form::Markup ? entity_for(*p) : nullptr;
        if (entity) {
            piece = entity;
            piece_length = std::strlen(entity);
            p++;
        } else {
            Character c = character_at(p);
            bool allowed = c.allowed && !(form == Form::QName && *p == '"');
            piece = allowed ? p : kReplacement;
            piece_length = allowed ? c.length : sizeof kReplacement - 1;
            p += c.length;
        }
        if (out)
            std::memcpy(out + length, piece, piece_length);
        length += piece_length;
    }
    return length;
}

// The length of @text's leading run of printable ASCII outside @special.
size_t plain_prefix(const char *text, const char *special)
{
    const char *p = text;
    while (static_cast<unsigned char>(*p) >= 0x20 && static_cast<unsigned char>(*p) < 0x80 &&
           !std::strchr(special, *p))
        p++;
    return p - text;
}

bool is_xml_text(const char *text, Form form)
{
    for (const char *p = text; *p;) {
        Character c = character_at(p);
        if (!c.allowed || (form == Form::QName && *p == '"'))
            return false;
        p += c.length;
    }
    return true;
}

char *append(char *out, const char *text, size_t length)
{
    std::memcpy(out, text, length);
    return out + length;
}

} // namespace

namespace {

// Writes @text as markup to @out (when not NULL); returns the length written
// (or that would be). Most texts need no entity and no replacement: they are
// copied whole.
size_t write_markup(const char *text, char *out)
{
    size_t plain_length = plain_prefix(text, kSpecial);
    if (text[plain_length] != '\0')
        return write_xml_text(text, Form::Markup, out);
    if (out)
        std::memcpy(out, text, plain_length);
    return plain_length;
}

} // namespace

size_t wrapped_detail_size(const char *text)
{
    // The element tags take 31 bytes; with the terminator, 32 beyond the text.
    return write_markup(text, nullptr) + sizeof kOpen + sizeof kClose - 1;
}

void write_wrapped_detail(char *block, const char *text)
{
    char *out = append(block, kOpen, sizeof kOpen - 1);
    out += write_markup(text, out);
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

namespace {

const char *in_form(struct soap *soap, const char *text, Form form)
{
    if (!text || is_xml_text(text, form))
        return text;
    size_t length = write_xml_text(text, form, nullptr);
    auto *block = static_cast<char *>(xsoap_malloc0(soap, length + 1));
    if (block)
        write_xml_text(text, form, block);
    return block;
}

} // namespace

const char *xml_characters_of(struct soap *soap, const char *text)
{
    return in_form(soap, text, Form::Text);
}

const char *xml_qname_of(struct soap *soap, const char *text)
{
    return in_form(soap, text, Form::QName);
}

} // namespace rix
