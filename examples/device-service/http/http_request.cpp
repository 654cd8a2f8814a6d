#include "http/http_request.h"

#include <cstring>
#include <string_view>

namespace rixdevice {

namespace {

bool is_token_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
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

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); i++)
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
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
bool request_line(std::string_view line, std::string_view &method)
{
    std::size_t first = line.find(' ');
    std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || second == first + 1)
        return false;
    method = line.substr(0, first);
    std::string_view target = line.substr(first + 1, second - first - 1);
    std::string_view version = line.substr(second + 1);
    for (char c : target)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return is_token(method) && (version == "HTTP/1.1" || version == "HTTP/1.0");
}

} // namespace

HttpFrame frame_request(const char *data, std::size_t size, std::size_t max_request)
{
    HttpFrame frame;
    std::string_view text(data, size < kMaxHeaderSize ? size : kMaxHeaderSize);
    std::size_t end = text.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        frame.framing = size >= kMaxHeaderSize ? Framing::HeaderTooLarge : Framing::Incomplete;
        return frame;
    }
    frame.header_size = end + 4;

    std::string_view method;
    std::size_t line_end = text.find("\r\n");
    if (!request_line(text.substr(0, line_end), method)) {
        frame.framing = Framing::BadRequest;
        return frame;
    }
    bool has_length = false;
    std::size_t length = 0;
    for (std::size_t at = line_end + 2; at < end; at = line_end + 2) {
        line_end = text.find("\r\n", at);
        std::string_view line = text.substr(at, line_end - at);
        std::size_t colon = line.find(':');
        // No folded lines, no blank before the colon, no controls: a header
        // that two readers could take two ways is refused.
        if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) {
            frame.framing = Framing::BadRequest;
            return frame;
        }
        for (char c : line)
            if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7F) {
                frame.framing = Framing::BadRequest;
                return frame;
            }
        std::string_view name = line.substr(0, colon);
        std::string_view value = trimmed(line.substr(colon + 1));
        if (equal_ignoring_case(name, "Content-Length")) {
            if (has_length || value.empty() || value.size() > 9 ||
                value.find_first_not_of("0123456789") != std::string_view::npos) {
                frame.framing = Framing::BadRequest;
                return frame;
            }
            has_length = true;
            for (char c : value)
                length = length * 10 + static_cast<std::size_t>(c - '0');
        } else if (equal_ignoring_case(name, "Transfer-Encoding")) {
            frame.framing = Framing::NotImplemented;
            return frame;
        } else if (equal_ignoring_case(name, "Expect") && equal_ignoring_case(value, "100-continue")) {
            frame.expects_continue = true;
            frame.expect_line = at;
            frame.expect_line_size = line_end + 2 - at;
        }
    }
    if (!has_length && method == "POST") {
        frame.framing = Framing::LengthRequired;
        return frame;
    }
    frame.body_size = length;
    if (frame.header_size + length > max_request)
        frame.framing = Framing::BodyTooLarge;
    else
        frame.framing = size >= frame.header_size + length ? Framing::Complete : Framing::Incomplete;
    return frame;
}

} // namespace rixdevice
