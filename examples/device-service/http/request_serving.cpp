// SPDX-License-Identifier: MIT
#include "http/request_serving.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "onvif/addressing.h"
#include "onvif/operation_names.h"
#include "onvif/operation_support.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/security.h"
#include "http/xml_check.h"
#include "request_state.h"

namespace rixdevice {

namespace {

// gSOAP reads the request and writes the answer through the request's
// record (request_state.h).
size_t receive_from_request(struct soap *soap, char *buffer, size_t length)
{
    RequestState *state = request_state(soap);
    std::size_t left = state->input_size - state->input_at;
    std::size_t count = left < length ? left : length;
    std::memcpy(buffer, state->input + state->input_at, count);
    state->input_at += count;
    return count;
}

int send_to_answer(struct soap *soap, const char *data, size_t length)
{
    request_state(soap)->answer->append(data, length);
    return SOAP_OK;
}

// The socket is the server's: gSOAP neither closes nor shuts it, nor looks
// whether the peer has shut its sending side.
int keep_socket(struct soap *)
{
    return SOAP_OK;
}
int keep_socket_of(struct soap *, SOAP_SOCKET)
{
    return SOAP_OK;
}
int keep_socket_shut(struct soap *, SOAP_SOCKET, int)
{
    return SOAP_OK;
}

void begin(struct soap *soap, int socket, std::string_view request, std::string &answer)
{
    soap_begin(soap);
    RequestState *state = request_state(soap);
    state->input = request.data();
    state->input_size = request.size();
    state->input_at = 0;
    state->answer = &answer;
    state->operation[0] = '\0';
    soap->bufidx = 0;
    soap->buflen = 0;
    soap->socket = socket;
}

void end(struct soap *soap)
{
    soap_destroy(soap);
    soap_end(soap);
    soap->socket = SOAP_INVALID_SOCKET;
    RequestState *state = request_state(soap);
    state->input = nullptr;
    state->input_size = state->input_at = 0;
    state->answer = nullptr;
    state->operation[0] = '\0';
}

// The catalogue's row for a gSOAP error that the request caused but that
// the catalogue, by its row for any other error, takes as the service's own
// failure, and for a required element left out or repeated, which strict
// parsing finds and the catalogue calls invalid arguments where the
// operations answer an invalid argument value; -1 for every other error.
int request_fault_row(int error)
{
    switch (error) {
    case SOAP_OCCURS:
    case SOAP_NULL:
    case SOAP_EMPTY:
    case SOAP_PATTERN:
    case SOAP_FIXED:
        return kArgumentValueInvalidRow;
    case SOAP_DUPLICATE_ID:
    case SOAP_MISSING_ID:
    case SOAP_HREF:
        return kInvalidArgumentsRow;
    case SOAP_NO_DATA:
    case SOAP_GET_METHOD:
    case SOAP_PUT_METHOD:
    case SOAP_PATCH_METHOD:
    case SOAP_DEL_METHOD:
    case SOAP_HTTP_METHOD:
    case SOAP_HDR:
    case SOAP_HTTP_ERROR:
    case SOAP_ZLIB_ERROR:
    case SOAP_DIME_ERROR:
    case SOAP_DIME_HREF:
    case SOAP_DIME_MISMATCH:
    case SOAP_DIME_END:
    case SOAP_MIME_ERROR:
    case SOAP_MIME_HREF:
    case SOAP_MIME_END:
    case SOAP_UTF_ERROR:
    case SOAP_LEVEL:
    case SOAP_END_TAG:
        return kWellFormedRow;
    default:
        return -1;
    }
}

// Sends the ONVIF fault of @error, with the WS-Addressing header @header
// (or none). gSOAP ends the connection after every fault; when the request was read as HTTP and the client asked to keep
// it (@keep_alive), the framing here is intact and it stays open. Returns
// whether it does.
bool send_engine_fault(struct soap *soap, int error, int keep_alive, std::string &answer,
                       struct SOAP_ENV__Header *header = nullptr)
{
    std::size_t start = answer.size();
    soap->error = error;
    soap->header = header;
    // A fault the client caused is the client's to mend (env:Sender, 400);
    // env:Receiver (500) is left to the service's own failures.
    if (int row = request_fault_row(error); row >= 0) {
        soap->version = 2;
        soap_fault_generic(soap, row, nullptr);
    }
    soap_fault_gsoap_to_onvif(soap);
    soap_send_fault(soap);
    if (keep_alive <= 0)
        return false;
    constexpr std::string_view kClose = "\r\nConnection: close\r\n";
    std::size_t head_end = answer.find("\r\n\r\n", start);
    std::size_t line = answer.find(kClose, start);
    if (line == std::string::npos || line >= head_end)
        return false;
    answer.replace(line, kClose.size(), "\r\nConnection: keep-alive\r\n");
    return true;
}

std::string escaped(const char *text)
{
    std::string out;
    for (; text && *text; text++) {
        switch (*text) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += *text;
        }
    }
    return out;
}

// A SOAP 1.1 envelope: SOAP 1.2's VersionMismatch, with the env:Upgrade
// header that names the envelope this service speaks. The generated header
// record has no place for it, so the answer is written here; its reason is
// the catalogue's.
void refuse_soap11(struct soap *soap, std::string &answer)
{
    soap->error = SOAP_VERSIONMISMATCH;
    soap_fault_gsoap_to_onvif(soap);
    const char *reason = soap_fault_string(soap);
    std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<env:Header><env:Upgrade><env:SupportedEnvelope qname=\"env:Envelope\"/></env:Upgrade></env:Header>"
        "<env:Body><env:Fault><env:Code><env:Value>env:VersionMismatch</env:Value></env:Code>"
        "<env:Reason><env:Text xml:lang=\"en\">" + escaped(reason) + "</env:Text></env:Reason>"
        "</env:Fault></env:Body></env:Envelope>\n";
    answer += "HTTP/1.1 500 Internal Server Error\r\n"
              "Content-Type: application/soap+xml; charset=utf-8\r\n"
              "Content-Length: " + std::to_string(body.size()) + "\r\n"
              "Connection: close\r\n\r\n" + body;
}

// Whether the answer that starts at @start in @answer is one whole HTTP
// message: its body as long as its Content-Length says. gSOAP writes an
// answer twice, once to measure it and once to send it; an allocation that
// fails in the second pass only cuts the body short after the header is out.
bool is_whole(const std::string &answer, std::size_t start)
{
    constexpr std::string_view kLength = "\r\nContent-Length: ";
    std::size_t head_end = answer.find("\r\n\r\n", start);
    std::size_t field = answer.find(kLength, start);
    if (head_end == std::string::npos || field == std::string::npos || field > head_end)
        return false;
    char *end = nullptr;
    unsigned long long length = std::strtoull(answer.c_str() + field + kLength.size(), &end, 10);
    return end && *end == '\r' && answer.size() - (head_end + 4) == length;
}

// In place of an answer that could not be made whole: the service's own
// failure, written here, as memory may be what is missing.
void refuse_unmade(std::string &answer, std::size_t start)
{
    static const std::string kBody =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><env:Fault>"
        "<env:Code><env:Value>env:Receiver</env:Value></env:Code>"
        "<env:Reason><env:Text xml:lang=\"en\">The answer could not be made</env:Text></env:Reason>"
        "</env:Fault></env:Body></env:Envelope>\n";
    answer.resize(start);
    answer += "HTTP/1.1 500 Internal Server Error\r\n"
              "Content-Type: application/soap+xml; charset=utf-8\r\n"
              "Content-Length: " + std::to_string(kBody.size()) + "\r\n"
              "Connection: close\r\n\r\n" + kBody;
}

// soap_begin_serve, without its sending gSOAP's own fault, then the
// operation: @by_local_names matches the body's elements by local name
// alone. Returns whether the request was read as HTTP; soap->error says how
// it went, and @fault_header gets the header of a fault's answer.
bool read_and_serve(struct soap *soap, bool by_local_names, struct SOAP_ENV__Header *&fault_header)
{
    bool read = soap_begin_recv(soap) == SOAP_OK;
    fault_header = nullptr;
    if (read) {
        // gSOAP takes XML without a SOAP 1.2 envelope as plain XML
        // content and reports the HTTP method instead.
        if (soap_envelope_begin_in(soap) && soap->error >= SOAP_STOP)
            soap->error = SOAP_VERSIONMISMATCH;
        if (!soap->error && !soap_recv_header(soap)) {
            fault_header = answer_header(soap, soap->header, true);
            if (names_foreign_reply_address(soap->header))
                refuse_reply_address(soap);
            else
                soap_body_begin_in(soap);
        }
    }
    // The body's first element names the operation, and with it its
    // access class.
    if (soap->error == SOAP_OK && soap_peek_element(soap) == SOAP_OK)
        begin_operation(soap, soap->tag);
    if (soap->error == SOAP_OK) {
        if (by_local_names)
            soap->mode |= SOAP_XML_IGNORENS;
        soap_serve_request(soap);
        soap->mode &= ~SOAP_XML_IGNORENS;
    }
    return read;
}

} // namespace

void prepare_request_context(struct soap *soap)
{
    request_state(soap);
    // Strict parsing checks every element's occurrences: without it gSOAP
    // reads a missing required enumeration as its first value.
    soap_set_imode(soap, SOAP_XML_STRICT);
    soap->frecv = receive_from_request;
    soap->fsend = send_to_answer;
    soap->fclose = keep_socket;
    soap->fclosesocket = keep_socket_of;
    soap->fshutdownsocket = keep_socket_shut;
    soap->fpoll = keep_socket;
}

bool serve_request(struct soap *soap, int socket, std::string_view request, std::size_t header_size,
                   int keep_alive, std::string &answer)
{
    std::size_t start = answer.size();
    begin(soap, socket, request, answer);
    soap->keep_alive = keep_alive;
    bool stays = false;
    switch (check_xml(request.data() + header_size, request.size() - header_size)) {
    case XmlVerdict::NotWellFormed:
    case XmlVerdict::DocumentType:
        // SOAP 1.2 forbids a document type declaration; ONVIF has no fault
        // of its own for it, so it is answered like any XML that is not a
        // SOAP message's.
        send_engine_fault(soap, SOAP_SYNTAX_ERROR, 0, answer);
        break;
    case XmlVerdict::Soap11Envelope:
        refuse_soap11(soap, answer);
        break;
    case XmlVerdict::Accepted: {
        struct SOAP_ENV__Header *fault_header = nullptr;
        bool read = read_and_serve(soap, false, fault_header);
        // Strict parsing refuses an element qualified with another ONVIF
        // namespace than the schema's (onvif-nvt's GetSystemLog sends its
        // LogType so). Such a request is read once more by local names, if
        // no other service has an operation of that name; its required
        // elements are checked again.
        if (soap->error == SOAP_TAG_MISMATCH && read && names_one_operation(request_state(soap)->operation)) {
            end(soap);
            begin(soap, socket, request, answer);
            soap->keep_alive = keep_alive;
            read = read_and_serve(soap, true, fault_header);
        }
        if (soap->error == SOAP_OK)
            stays = soap->keep_alive != 0;
        else if (soap->error != SOAP_STOP) // SOAP_STOP: gSOAP has answered
            stays = send_engine_fault(soap, soap->error == SOAP_EOF ? SOAP_SYNTAX_ERROR : soap->error,
                                      read ? soap->keep_alive : 0, answer, fault_header);
        break;
    }
    }
    end(soap);
    if (!is_whole(answer, start)) {
        refuse_unmade(answer, start);
        stays = false;
    }
    return stays;
}

void refuse_oversize(struct soap *soap, int socket, std::string &answer)
{
    begin(soap, socket, {}, answer);
    send_engine_fault(soap, SOAP_SYNTAX_ERROR, 0, answer);
    end(soap);
}

} // namespace rixdevice
