#include "server.h"

#include <sys/socket.h>
#include <unistd.h>

#include "rixdeviceH.h"
#include "rixutil.h"

namespace rixdevice {

namespace {

// What the queue of accepted connections carries: a socket, or the request
// to stop (0 is never queued, so the socket is stored as fd + 1).
gpointer to_item(SOAP_SOCKET socket)
{
    return GINT_TO_POINTER(socket + 1);
}
SOAP_SOCKET from_item(gpointer item)
{
    return GPOINTER_TO_INT(item) - 1;
}
const gpointer kStopItem = GINT_TO_POINTER(-1);

enum class Begun { Nothing, Request };

// The first part of serving a request, as gSOAP's soap_begin_serve does it,
// but without sending the fault of an engine error: the caller sends it as
// an ONVIF fault. Tells whether a request had begun to arrive.
Begun begin_request(struct soap *soap)
{
    soap_begin(soap);
    if (soap_begin_recv(soap))
        return Begun::Nothing;
    // gSOAP takes XML without a SOAP 1.2 envelope (a SOAP 1.1 one, for
    // instance) as plain XML content and reports the HTTP method instead.
    if (soap_envelope_begin_in(soap) && soap->error >= SOAP_STOP)
        soap->error = SOAP_VERSIONMISMATCH;
    if (!soap->error && !soap_recv_header(soap))
        soap_body_begin_in(soap);
    return Begun::Request;
}

// Whether the connection ends without an answer: the peer closed it or went
// quiet before sending a request, or gSOAP has answered already.
bool ends_silently(int error, Begun begun)
{
    return error == SOAP_STOP || (error == SOAP_EOF && begun == Begun::Nothing);
}

} // namespace

Server::~Server()
{
    stop();
}

bool Server::start(const ServerOptions &options, GError **error)
{
    listener_ = soap_new1(SOAP_IO_KEEPALIVE | SOAP_C_UTFSTRING);
    listener_->bind_flags = SO_REUSEADDR;
    listener_->accept_timeout = 1; // seconds between looks at stopping_
    listener_->recv_timeout = options.idle_seconds;
    listener_->send_timeout = options.idle_seconds;
    listener_->recv_maxlength = options.max_request;
    listener_->max_keep_alive = 1000;
    if (!soap_valid_socket(soap_bind(listener_, "127.0.0.1", options.port, 64))) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "cannot bind 127.0.0.1:%d: %s", options.port,
                    soap_fault_string(listener_) ? soap_fault_string(listener_) : "gSOAP error");
        soap_free(listener_);
        listener_ = nullptr;
        return false;
    }
    struct sockaddr_storage bound;
    socklen_t length = sizeof bound;
    getsockname(listener_->master, reinterpret_cast<struct sockaddr *>(&bound), &length);
    port_ = ntohs(reinterpret_cast<struct sockaddr_in *>(&bound)->sin_port);

    std::string address = options.address.empty() ? "http://127.0.0.1:" + std::to_string(port_) : options.address;
    connections_ = g_async_queue_new();
    // The request contexts are copied before any thread uses the listener.
    for (int i = 0; i < options.request_threads; i++) {
        auto *worker = new Worker{this, soap_copy(listener_), nullptr};
        worker->soap->user = nullptr;
        rix_create_soap_userdata(worker->soap);
        rix_set_wsscheme_addr_userdata(worker->soap, g_strdup(address.c_str()));
        workers_.push_back(worker);
    }
    for (Worker *worker : workers_)
        worker->thread = g_thread_new("request", request_thread, worker);
    acceptor_ = g_thread_new("accept", accept_thread, this);
    return true;
}

void Server::stop()
{
    if (!listener_)
        return;
    stopping_ = true;
    g_thread_join(acceptor_);
    for (size_t i = 0; i < workers_.size(); i++)
        g_async_queue_push(connections_, kStopItem);
    for (Worker *worker : workers_) {
        g_thread_join(worker->thread);
        rix_free_soap_userdata(worker->soap);
        soap_free(worker->soap);
        delete worker;
    }
    workers_.clear();
    gpointer left;
    while ((left = g_async_queue_try_pop(connections_)))
        close(from_item(left));
    g_async_queue_unref(connections_);
    soap_destroy(listener_);
    soap_end(listener_);
    soap_free(listener_);
    listener_ = nullptr;
}

gpointer Server::accept_thread(gpointer self)
{
    auto *server = static_cast<Server *>(self);
    while (!server->stopping_) {
        SOAP_SOCKET socket = soap_accept(server->listener_);
        if (soap_valid_socket(socket)) {
            g_async_queue_push(server->connections_, to_item(socket));
            server->listener_->socket = SOAP_INVALID_SOCKET;
        }
    }
    return nullptr;
}

gpointer Server::request_thread(gpointer data)
{
    auto *worker = static_cast<Worker *>(data);
    Server *server = worker->server;
    struct soap *soap = worker->soap;
    for (;;) {
        gpointer item = g_async_queue_pop(server->connections_);
        if (item == kStopItem)
            break;
        soap->socket = from_item(item);
        server->serve_connection(soap);
        soap_destroy(soap);
        soap_end(soap);
        soap_closesock(soap);
    }
    return nullptr;
}

void Server::serve_connection(struct soap *soap)
{
    soap->keep_alive = soap->max_keep_alive + 1;
    do {
        if (soap->keep_alive > 0 && soap->max_keep_alive > 0)
            soap->keep_alive--;
        rix_util_reset_rix_quit_timer();
        Begun begun = begin_request(soap);
        if (soap->error == SOAP_OK)
            soap_serve_request(soap);
        if (soap->error != SOAP_OK) {
            if (ends_silently(soap->error, begun))
                return;
            // A request whose XML ends early is not well-formed.
            if (soap->error == SOAP_EOF)
                soap->error = SOAP_SYNTAX_ERROR;
            soap->header = nullptr;
            soap->keep_alive = 0;
            soap_fault_gsoap_to_onvif(soap);
            soap_send_fault(soap);
            return;
        }
        soap_destroy(soap);
        soap_end(soap);
    } while (soap->keep_alive && !stopping_);
}

} // namespace rixdevice
