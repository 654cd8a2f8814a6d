/* One framed request served through a request thread's gSOAP context: the
 * body passes the XML check first, gSOAP reads the request from memory (it
 * never reads the socket, so it gets exactly the bytes that the framing
 * counted), and the answer goes to the connection's socket. Faults of the
 * engine are ONVIF faults (soap_fault_gsoap_to_onvif). */
#pragma once

#include <cstddef>
#include <string_view>

struct soap;

namespace rixdevice {

// Makes @soap read from memory and leave its socket to the server; once,
// before the context serves anything.
void prepare_request_context(struct soap *soap);

// Serves @request (header_size bytes of HTTP header, then the body) on
// @socket. @keep_alive tells how many more requests the connection may
// carry. Returns whether it stays open.
bool serve_request(struct soap *soap, int socket, std::string_view request, std::size_t header_size,
                   int keep_alive);

// Answers a request whose body is past the size limit with the
// not-well-formed fault; the connection is closed after it.
void refuse_oversize(struct soap *soap, int socket);

} // namespace rixdevice
