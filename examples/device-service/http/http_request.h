/* The framing of one HTTP request in the bytes a connection has sent so far,
 * done before gSOAP sees any of it: the server reads whole requests itself
 * (under a deadline, many connections at once) and hands gSOAP exactly one
 * request at a time, so that a Content-Length that lies about the body
 * cannot make it read into the next request or wait for bytes that never
 * come. */
#pragma once

#include <cstddef>

namespace rixdevice {

enum class Framing {
    Incomplete,     // more bytes are needed
    Complete,       // a whole request: header_size + body_size bytes
    BadRequest,     // not an HTTP/1.x request, or a header line that is not one
    LengthRequired, // a POST without Content-Length
    NotImplemented, // a Transfer-Encoding (no chunked bodies here)
    HeaderTooLarge, // no end of the header within kMaxHeaderSize
    BodyTooLarge,   // a Content-Length past the limit: body_size bytes follow
};

struct HttpFrame {
    Framing framing = Framing::Incomplete;
    std::size_t header_size = 0; // through the blank line; 0 until it arrived
    std::size_t body_size = 0;
    bool expects_continue = false;
    // The "Expect: 100-continue" line, which the server answers itself.
    std::size_t expect_line = 0;
    std::size_t expect_line_size = 0;
};

constexpr std::size_t kMaxHeaderSize = 8192;

// Frames the request at the start of @data; @max_request bounds header and
// body together.
HttpFrame frame_request(const char *data, std::size_t size, std::size_t max_request);

} // namespace rixdevice
