/* The HTTP side of the daemon: a gSOAP server on a loopback port, one thread
 * that accepts connections and request threads of their own, each with its
 * own gSOAP context, that serve them (HTTP keep-alive included). Engine
 * errors and unknown operations are answered as ONVIF faults through
 * soap_fault_gsoap_to_onvif. */
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <glib.h>

struct soap;

namespace rixdevice {

struct ServerOptions {
    int port = 0;              // 0: any free port
    int request_threads = 8;
    size_t max_request = 65536; // bytes of one request, HTTP header included
    // An idle keep-alive connection is closed after this long; so is a request
    // that stops sending (gSOAP reads past the body of some malformed ones).
    int idle_seconds = 2;
    std::string address;        // "http://127.0.0.1:PORT", the start of the URLs
};

class Server {
public:
    Server() = default;
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Binds 127.0.0.1:@options.port and starts the threads. FALSE with
    // @error set when the port cannot be bound.
    bool start(const ServerOptions &options, GError **error);
    // The bound port.
    int port() const { return port_; }
    // Stops accepting, lets the request threads finish their connections
    // and joins them; harmless when not started.
    void stop();

private:
    struct Worker {
        Server *server;
        struct soap *soap;
        GThread *thread;
    };
    static gpointer accept_thread(gpointer self);
    static gpointer request_thread(gpointer worker);
    void serve_connection(struct soap *soap);

    struct soap *listener_ = nullptr;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    GAsyncQueue *connections_ = nullptr;
    GThread *acceptor_ = nullptr;
    std::vector<Worker *> workers_;
};

} // namespace rixdevice
