// SPDX-License-Identifier: MIT
#include "http/http_request.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace rixdevice {

namespace {

// A chunk's size line, extensions included, is at most this long.
constexpr std::size_t kMaxChunkLine = 1024;
// The chunked encoding of a body may take this many times the size limit:
// room for small chunks, never an input without end.
constexpr std::size_t kChunkedOverhead = 2;

// HTTP's token characters, by byte.
constexpr auto kTokenChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; c++)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    for (const char *c = "!#$%&'*+-.^_`|~"; *c; c++)
        table[static_cast<unsigned char>(*c)] = true;
    return table;
}();

bool is_token_char(char c)
{
    // The cast matters where char is signed: a byte above 0x7F would otherwise index the table
    // with a negative number.
    return kTokenChars[static_cast<unsigned char>(c)];
}

bool is_token(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!is_token_char(c))
            return false;
    return true;
}

// Returns 0 to 15, or -1 for a character that is no hex digit; the chunk-size loop stops on that
// negative value.
int hex_digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

bool is_control(char c)
{
    // Tab passes, as header values may hold it. Through the cast, bytes from 0x80 up count as
    // large values and not as controls, so they pass too.
    return (static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7F;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); i++) {
        // Only ASCII letters are folded, by setting bit 0x20 ('C' 0x43 becomes 'c' 0x63), so the
        // result does not depend on the locale.
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] | 0x20) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] | 0x20) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "METHOD SP target SP HTTP/1.x", the target without blanks or controls.
bool request_line(std::string_view line, std::string_view &method, std::string_view &target,
                  std::string_view &version)
{
    std::size_t first = line.find(' ');
    std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // Refuses a line with fewer than two blanks, or with two in a row, which would leave the
    // target empty. A third blank ends up in the version, which then matches neither accepted
    // text.
    if (second == std::string_view::npos || second == first + 1)
        return false;
    method = line.substr(0, first);
    target = line.substr(first + 1, second - first - 1);
    version = line.substr(second + 1);
    for (char c : target)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return is_token(method) && (version == "HTTP/1.1" || version == "HTTP/1.0");
}

// A header line "name: value" whose name is a token, without controls.
bool field_line(std::string_view line, std::string_view &name, std::string_view &value)
{
    std::size_t colon = line.find(':');
    // No folded lines, no blank before the colon: a header that two readers
    // could take two ways is refused.
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon)))
        return false;
    for (char c : line)
        if (is_control(c))
            return false;
    name = line.substr(0, colon);
    value = trimmed(line.substr(colon + 1));
    return true;
}

// A quoted-string's text without its quotes and escapes; false when
// @text is no quoted-string.
bool unquoted(std::string_view text, std::string &out)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    for (std::size_t i = 1; i + 1 < text.size(); i++) {
        if (text[i] == '"')
            return false;
        // The index moves on to the escaped character. If that is the closing quote, as in the
        // four characters "a\", the string was never closed and is refused.
        if (text[i] == '\\' && ++i + 1 >= text.size())
            return false;
        out += text[i];
    }
    return true;
}

// The media type of a Content-Type value that is served, written as gSOAP
// gets it; empty when it is not served. SOAP 1.2 comes as
// application/soap+xml; text/xml is SOAP 1.1's, which gets its version
// mismatch fault. Only UTF-8 is read.
std::string served_media_type(std::string_view value)
{
    std::size_t semicolon = value.find(';');
    std::string_view type = trimmed(value.substr(0, semicolon));
    std::string media;
    if (equal_ignoring_case(type, "application/soap+xml"))
        media = "application/soap+xml";
    else if (equal_ignoring_case(type, "text/xml"))
        media = "text/xml";
    else
        return {};
    // Each round handles one parameter and leaves the position of the next ';', or npos after the
    // last one. Every parameter must be well formed, though only charset affects the result.
    while (semicolon != std::string_view::npos) {
        std::size_t start = semicolon + 1;
        // A quoted value may hold ';'.
        std::size_t at = start;
        bool quoted = false;
        for (; at < value.size() && (quoted || value[at] != ';'); at++) {
            if (value[at] == '\\' && quoted)
                at++;
            else if (value[at] == '"')
                quoted = !quoted;
        }
        // An open quote at the end is refused. This must come before the position is used: after a
        // trailing backslash inside quotes it stands one past the value's end.
        if (quoted)
            return {};
        semicolon = at < value.size() ? at : std::string_view::npos;
        std::string_view parameter = trimmed(value.substr(start, at - start));
        if (parameter.empty())
            continue; // "type;" as some clients send it
        std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos || !is_token(parameter.substr(0, equals)))
            return {};
        std::string_view name = parameter.substr(0, equals);
        std::string_view raw = parameter.substr(equals + 1);
        std::string text;
        if (!is_token(raw) && !unquoted(raw, text))
            return {};
        // For a token, and for an empty quoted string, the text is the raw value. An empty quoted
        // charset thus keeps its quotes and fails the comparison with utf-8.
        if (text.empty())
            text = std::string(raw);
        if (equal_ignoring_case(name, "charset") && !equal_ignoring_case(text, "utf-8"))
            return {};
    }
    return media + "; charset=utf-8";
}

// Whether a comma-separated list of tokens has @token.
bool list_has(std::string_view list, std::string_view token)
{
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        if (equal_ignoring_case(trimmed(list.substr(0, comma)), token))
            return true;
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

} // namespace

// Assigning a fresh framer puts every field back to its default, so a field added later needs no
// more than an initializer in the class.
void RequestFramer::reset()
{
    *this = RequestFramer(max_request_);
}

Framing RequestFramer::frame(const char *data, std::size_t size)
{
    // The header is parsed in one call only; later calls go straight to the body, with the sizes
    // and the body kind that header() stored.
    if (!header_done_) {
        Framing framing = header(data, size);
        if (framing != Framing::Complete)
            return framing;
    }
    if (body_ == Body::Length) {
        // Bytes past the declared length belong to the next request and are left alone; consumed_
        // tells the caller where they start.
        if (size < header_size_ + length_)
            return Framing::Incomplete;
        consumed_ = header_size_ + length_;
        return finish(std::string_view(data + header_size_, length_));
    }
    return chunked_body(data, size);
}

// Reads the header once it is all there; Complete when a body is to follow.
Framing RequestFramer::header(const char *data, std::size_t size)
{
    std::string_view text(data, size < kMaxHeaderSize ? size : kMaxHeaderSize);
    // The four-byte terminator may be split between two calls, so the search steps back three
    // bytes: after 100 bytes without a match it resumes at 97.
    std::size_t end = text.find("\r\n\r\n", searched_ < 3 ? 0 : searched_ - 3);
    if (end == std::string_view::npos) {
        searched_ = text.size();
        return size >= kMaxHeaderSize ? Framing::HeaderTooLarge : Framing::Incomplete;
    }
    // Set before the checks below, so the fields are never parsed a second time; length_ is built
    // up digit by digit and would grow wrong.
    header_done_ = true;
    header_size_ = end + 4;

    std::string_view method, target, version;
    std::size_t line_end = text.find("\r\n");
    if (!request_line(text.substr(0, line_end), method, target, version))
        return Framing::BadRequest;
    bool has_length = false, chunked = false, transfer_coded = false, encoded = false;
    bool typed = false, close = false, keep_alive = false;
    std::string media;
    // The last field's line end is the first half of the terminator, so line_end becomes end and
    // the next start, end + 2, stops the loop. A header without fields stops it at once in the
    // same way.
    for (std::size_t at = line_end + 2; at < end; at = line_end + 2) {
        line_end = text.find("\r\n", at);
        std::string_view name, value;
        if (!field_line(text.substr(at, line_end - at), name, value))
            return Framing::BadRequest;
        if (equal_ignoring_case(name, "Content-Length")) {
            // A second Content-Length is refused even if it is equal. Nine digits at most keep the
            // value below 1,000,000,000, so neither it nor the sum with the header size overflows
            // 32 bits; signs and lists fail the digit check.
            if (has_length || value.empty() || value.size() > 9 ||
                value.find_first_not_of("0123456789") != std::string_view::npos)
                return Framing::BadRequest;
            has_length = true;
            for (char c : value)
                length_ = length_ * 10 + static_cast<std::size_t>(c - '0');
        } else if (equal_ignoring_case(name, "Transfer-Encoding")) {
            // One coding, chunked, once.
            if (transfer_coded)
                return Framing::BadRequest;
            transfer_coded = true;
            chunked = equal_ignoring_case(value, "chunked");
        } else if (equal_ignoring_case(name, "Content-Encoding")) {
            // Once any field names a coding other than identity, a later identity does not undo
            // it.
            encoded = encoded || !equal_ignoring_case(value, "identity");
        } else if (equal_ignoring_case(name, "Content-Type")) {
            if (typed)
                return Framing::BadRequest;
            typed = true;
            media = served_media_type(value);
            if (media.empty())
                media = "-"; // refused below, once the method is known to be POST
        } else if (equal_ignoring_case(name, "Connection")) {
            // Connection may be repeated, so the options add up over all its fields. If both are
            // found, close wins when the header is rewritten.
            close = close || list_has(value, "close");
            keep_alive = keep_alive || list_has(value, "keep-alive");
        } else if (equal_ignoring_case(name, "Expect")) {
            expects_continue_ = equal_ignoring_case(value, "100-continue");
        }
    }
    // Tested after all fields, so a malformed GET is answered as a bad request and only a
    // well-formed one as a method that is not allowed.
    if (method != "POST")
        return Framing::MethodNotAllowed;
    // A length beside a coding is how requests are smuggled past a proxy; an
    // HTTP/1.0 peer knows no coding.
    if (transfer_coded && (has_length || version != "HTTP/1.1"))
        return Framing::BadRequest;
    if (transfer_coded && !chunked)
        return Framing::NotImplemented;
    if (encoded || media == "-")
        return Framing::UnsupportedMediaType;
    if (!has_length && !chunked)
        return Framing::LengthRequired;

    head_ = "POST ";
    head_.append(target).append(" ").append(version).append("\r\n");
    if (!media.empty())
        head_ += "Content-Type: " + media + "\r\n";
    if (close)
        head_ += "Connection: close\r\n";
    else if (keep_alive)
        head_ += "Connection: keep-alive\r\n";
    if (chunked) {
        body_ = Body::Chunked;
        at_ = header_size_;
        return Framing::Complete;
    }
    body_ = Body::Length;
    // The limit covers header and body together, and a request of exactly max_request_ bytes still
    // passes. The refusal comes before any of the body has to arrive.
    if (header_size_ + length_ > max_request_) {
        consumed_ = header_size_ + length_;
        return Framing::BodyTooLarge;
    }
    return Framing::Complete;
}

// Decodes what has arrived of a chunked body, from where the last call
// stopped; trailer fields are checked and dropped.
Framing RequestFramer::chunked_body(const char *data, std::size_t size)
{
    std::string_view text(data, size);
    for (;;) {
        // Bounds the encoded bytes, which the decoded limit does not: one-byte chunks take six
        // bytes each ("1", line end, byte, line end). Since the body's end is unknown here, all
        // that has arrived is to be dropped.
        if (at_ > header_size_ + kChunkedOverhead * max_request_) {
            consumed_ = size;
            return Framing::BodyTooLarge;
        }
        if (chunk_ == Chunk::Data) {
            // Takes what is there of the chunk, perhaps nothing. As at_ moves along, each byte is
            // copied once however the data is split over calls.
            std::size_t count = std::min(chunk_left_, size - at_);
            body_text_.append(data + at_, count);
            at_ += count;
            chunk_left_ -= count;
            if (chunk_left_)
                return Framing::Incomplete;
            chunk_ = Chunk::DataEnd;
        }
        if (chunk_ == Chunk::DataEnd) {
            // A lone CR may still be completed by the next call, but any other single byte is
            // already wrong and is refused without waiting.
            if (size - at_ < 2)
                return size > at_ && data[at_] != '\r' ? Framing::BadRequest : Framing::Incomplete;
            if (text.substr(at_, 2) != "\r\n")
                return Framing::BadRequest;
            at_ += 2;
            chunk_ = Chunk::Size;
        }
        // Only Size and Trailer get here. All trailer lines share one budget: after 8000 bytes,
        // 192 are left for the next line. The min keeps the unsigned subtraction from wrapping.
        std::size_t limit =
            chunk_ == Chunk::Size ? kMaxChunkLine : kMaxHeaderSize - std::min(trailer_size_, kMaxHeaderSize);
        std::size_t line_end = text.substr(0, std::min(size, at_ + limit + 2)).find("\r\n", at_);
        // at_ still points to the line's start, so an incomplete line is searched again from
        // there. With limit + 2 bytes present and no line end, the line is too long.
        if (line_end == std::string_view::npos)
            return size - at_ >= limit + 2 ? Framing::BadRequest : Framing::Incomplete;
        std::string_view line = text.substr(at_, line_end - at_);
        at_ = line_end + 2;
        if (chunk_ == Chunk::Trailer) {
            trailer_size_ += line.size() + 2;
            if (line.empty()) {
                consumed_ = at_;
                Framing framing = finish(body_text_);
                body_text_.clear();
                return framing;
            }
            std::string_view name, value;
            if (!field_line(line, name, value))
                return Framing::BadRequest;
            continue;
        }
        // chunk-size [ chunk-ext ]: the extensions mean nothing here.
        std::size_t digits = 0;
        std::size_t chunk = 0;
        // "1a;x" gives two digits and 1 * 16 + 10 = 26. Growth stops once the value exceeds
        // max_request_, so a long run of digits cannot wrap round to a small size.
        for (int digit; digits < line.size() && (digit = hex_digit(line[digits])) >= 0; digits++)
            if (chunk <= max_request_) // past it, the chunk is refused whatever follows
                chunk = chunk * 16 + static_cast<std::size_t>(digit);
        std::string_view extension = trimmed(line.substr(digits));
        if (!digits || (!extension.empty() && extension.front() != ';'))
            return Framing::BadRequest;
        for (char c : extension)
            if (is_control(c))
                return Framing::BadRequest;
        if (chunk == 0) {
            chunk_ = Chunk::Trailer;
            continue;
        }
        // Checked before any of the chunk's data is taken, so body_text_ never grows past the
        // limit.
        if (header_size_ + body_text_.size() + chunk > max_request_) {
            consumed_ = size;
            return Framing::BodyTooLarge;
        }
        chunk_left_ = chunk;
        chunk_ = Chunk::Data;
    }
}

Framing RequestFramer::finish(std::string_view body)
{
    std::string length = std::to_string(body.size());
    // The 20 is the length of "Content-Length: " (16) plus the two line ends (4).
    request_.reserve(head_.size() + length.size() + 20 + body.size());
    // Appends, so request_ must be empty: a framer needs reset() before its next request. The
    // length is that of the decoded body, so a chunked request reads like a plain one.
    request_.append(head_).append("Content-Length: ").append(length).append("\r\n\r\n");
    request_header_size_ = request_.size();
    request_.append(body);
    return Framing::Complete;
}

} // namespace rixdevice
