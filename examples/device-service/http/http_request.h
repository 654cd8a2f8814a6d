/* SPDX-License-Identifier: MIT */
/* The framing of one HTTP request in the bytes a connection has sent so far,
 * done before gSOAP sees any of it: the server reads whole requests itself
 * (under a deadline, many connections at once) and hands gSOAP exactly one
 * request at a time, so that a Content-Length that lies about the body
 * cannot make it read into the next request or wait for bytes that never
 * come. gSOAP is given the request as the framer understood it: the request
 * line, then only the headers checked here, written anew, and the body, a
 * chunked one decoded and counted; so no header that the framer refused or
 * ignored can mean something to gSOAP's own, laxer, HTTP parser. */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace rixdevice {

enum class Framing {
    Incomplete,           // more bytes are needed
    Complete,             // a whole request: consumed() bytes
    BadRequest,           // not an HTTP/1.x request, or framing two readers could take two ways
    LengthRequired,       // a POST without Content-Length or chunked body
    MethodNotAllowed,     // any method but POST
    UnsupportedMediaType, // a Content-Type or Content-Encoding that is not served
    NotImplemented,       // a transfer coding other than chunked
    HeaderTooLarge,       // no end of the header within kMaxHeaderSize
    BodyTooLarge,         // past the size limit: consumed() bytes are to be dropped
};

constexpr std::size_t kMaxHeaderSize = 8192;

// One framer per connection, for one request at a time. It remembers how far
// it got, so a request that arrives a byte at a time is scanned once.
class RequestFramer {
public:
    // @max_request bounds the request header and its (decoded) body together.
    explicit RequestFramer(std::size_t max_request) : max_request_(max_request) {}

    // Frames the request at the start of @data: the connection's bytes from
    // the first of this request on. Every call until reset() passes the same
    // bytes, perhaps more of them. Once the result is neither Incomplete nor
    // Complete, the connection cannot be framed any further.
    Framing frame(const char *data, std::size_t size);

    // Whether the header has arrived and asks for "100 Continue".
    bool expects_continue() const { return header_done_ && expects_continue_; }
    // Complete: the bytes of the request; BodyTooLarge: the bytes to drop
    // before answering (perhaps more than have arrived).
    std::size_t consumed() const { return consumed_; }
    // Complete: the request as gSOAP is to read it (handed over once), and
    // the size of its header.
    std::string take_request() { return std::move(request_); }
    std::size_t request_header_size() const { return request_header_size_; }

    // Ready for the next request, whose bytes start where consumed() ended.
    void reset();

private:
    enum class Body { None, Length, Chunked };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    Framing header(const char *data, std::size_t size);
    Framing chunked_body(const char *data, std::size_t size);
    Framing finish(std::string_view body);

    std::size_t max_request_;
    std::size_t searched_ = 0; // the header's end is not before this
    bool header_done_ = false;
    bool expects_continue_ = false;
    Body body_ = Body::None;
    std::size_t header_size_ = 0;
    std::size_t length_ = 0;
    Chunk chunk_ = Chunk::Size;
    std::size_t at_ = 0;        // how far the chunked body is decoded
    std::size_t chunk_left_ = 0;
    std::size_t trailer_size_ = 0;
    std::size_t consumed_ = 0;
    std::string head_;          // what gSOAP gets of the header, but the length
    std::string body_text_;     // the decoded chunked body so far
    std::string request_;
    std::size_t request_header_size_ = 0;
};

} // namespace rixdevice
