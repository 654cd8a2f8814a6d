// SPDX-License-Identifier: MIT
/* The device service's HTTP framer on a byte stream of pipelined requests,
 * cut into reads as a connection might deliver it. Byte 0 chooses the mode
 * and the cuts. Framed as one read or in pieces, the stream must give the
 * same requests; every request handed on must be what gSOAP may read (the
 * request line, only the headers written by the framer, a Content-Length
 * that is the body's, within the size limit). In the other mode the input is
 * a body sent chunked, which must come out as it went in. */
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "http/http_request.h"

namespace {

constexpr std::size_t kMaxRequest = 4096;

struct Outcome {
    rixdevice::Framing framing;
    std::string request;
    std::size_t consumed;
};

// Frames @stream as the server does, giving the framer the bytes in reads
// of the sizes @cut returns.
template <typename Cut>
std::vector<Outcome> frame_stream(const std::string &stream, Cut cut)
{
    std::vector<Outcome> outcomes;
    rixdevice::RequestFramer framer(kMaxRequest);
    std::string input;
    std::size_t read = 0;
    for (;;) {
        if (read < stream.size()) {
            std::size_t count = std::min(cut(), stream.size() - read);
            input.append(stream, read, count);
            read += count;
        }
        for (;;) {
            rixdevice::Framing framing = framer.frame(input.data(), input.size());
            if (framing == rixdevice::Framing::Incomplete)
                break;
            if (framing != rixdevice::Framing::Complete) {
                // The connection ends here; how much a refused chunked body
                // had sent depends on the reads.
                outcomes.push_back({framing, {}, 0});
                return outcomes;
            }
            rixfuzz::require(framer.consumed() > 0 && framer.consumed() <= input.size(),
                             "a request is within the bytes read", stream);
            outcomes.push_back({framing, framer.take_request(), framer.consumed()});
            std::size_t header = framer.request_header_size();
            const std::string &request = outcomes.back().request;
            rixfuzz::require(header <= request.size() && request.compare(header - 4, 4, "\r\n\r\n") == 0,
                             "the header ends where the framer says", stream);
            input.erase(0, framer.consumed());
            framer.reset();
            std::string head = request.substr(0, header);
            std::string body_length = "\r\nContent-Length: " + std::to_string(request.size() - header) + "\r\n\r\n";
            rixfuzz::require(head.compare(0, 5, "POST ") == 0, "only POST is handed on", stream);
            rixfuzz::require(head.size() >= body_length.size() &&
                                 head.compare(head.size() - body_length.size(), body_length.size(), body_length) == 0,
                             "the length is the body's", stream);
            rixfuzz::require(request.size() - header <= kMaxRequest, "the body is within the limit", stream);
            // Only the lines the framer writes, each once.
            std::size_t at = head.find("\r\n") + 2;
            std::vector<std::string> names;
            for (std::size_t end; (end = head.find("\r\n", at)) != at; at = end + 2) {
                std::string name = head.substr(at, head.find(':', at) - at);
                rixfuzz::require(name == "Content-Type" || name == "Content-Length" || name == "Connection",
                                 "only the framer's own headers", stream + "\n" + head);
                for (const std::string &seen : names)
                    rixfuzz::require(seen != name, "each header once", stream + "\n" + head);
                names.push_back(name);
            }
        }
        if (read == stream.size()) {
            outcomes.push_back({rixdevice::Framing::Incomplete, {}, 0});
            return outcomes;
        }
    }
}

// Read sizes from 1 to 64 bytes, as given by the stream's seed.
struct Cuts {
    unsigned state;
    std::size_t operator()()
    {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 16) % 64;
    }
};

void pipelined(const std::string &stream, unsigned seed)
{
    std::vector<Outcome> whole = frame_stream(stream, [&] { return stream.size() + 1; });
    std::vector<Outcome> pieces = frame_stream(stream, Cuts{seed});
    rixfuzz::require(whole.size() == pieces.size(), "the same requests however the stream is cut", stream);
    for (std::size_t i = 0; i < whole.size(); i++) {
        rixfuzz::require(whole[i].framing == pieces[i].framing, "the same framing however the stream is cut", stream);
        rixfuzz::require(whole[i].request == pieces[i].request && whole[i].consumed == pieces[i].consumed,
                         "the same request however the stream is cut", stream);
    }
}

void chunked(const std::string &body, unsigned seed)
{
    std::string stream = "POST /onvif/device_service HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    Cuts sizes{seed};
    char line[32];
    for (std::size_t at = 0; at < body.size();) {
        std::size_t count = std::min(sizes(), body.size() - at);
        std::snprintf(line, sizeof line, seed & 2 ? "%zX;x=\"y\"\r\n" : "%zx\r\n", count);
        stream += line + body.substr(at, count) + "\r\n";
        at += count;
    }
    stream += seed & 4 ? "0\r\nX-Check: 1\r\n\r\n" : "0\r\n\r\n";
    std::vector<Outcome> outcomes = frame_stream(stream, Cuts{seed >> 3});
    std::size_t header = stream.find("\r\n\r\n") + 4;
    if (header + body.size() > kMaxRequest) {
        rixfuzz::require(outcomes.front().framing == rixdevice::Framing::BodyTooLarge, "a body past the limit is refused",
                         stream);
        return;
    }
    rixfuzz::require(outcomes.front().framing == rixdevice::Framing::Complete &&
                         outcomes.front().consumed == stream.size(),
                     "a chunked body is framed whole", stream);
    const std::string &request = outcomes.front().request;
    rixfuzz::require(request.size() >= body.size() && request.compare(request.size() - body.size(), body.size(), body) == 0,
                     "a chunked body comes out as it went in", stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] & 1)
        chunked(rest, data[0] >> 1);
    else
        pipelined(rest, data[0] >> 1);
    return 0;
}
