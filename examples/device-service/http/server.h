/* SPDX-License-Identifier: MIT */
/* The HTTP side of the daemon on a loopback port. One thread watches every
 * connection and reads requests whole (framing, a deadline for each
 * request, an idle time between them); only a complete request goes to one
 * of the request threads, each with a gSOAP context of its own, so a client
 * that sends slowly, stops half-way or just holds its connection open costs
 * a connection slot, never a request thread; a request thread sends its
 * answer as far as the socket takes it without waiting and leaves the rest
 * to the watching thread, so a client that does not read its answers costs
 * no request thread either. Requests of one connection are
 * served one after another, in order (keep-alive and pipelining). When
 * every slot is taken, the oldest connection with no request in progress is
 * closed to make room, and one client address may hold only so many of the
 * slots, so that one client cannot lock the others out; a new connection
 * that finds no room is answered 503 and closed. */
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include <glib.h>

struct soap;
struct sockaddr_storage;

namespace rixdevice {

struct ServerOptions {
    int port = 0;               // 0: any free port
    int request_threads = 8;
    size_t max_request = 65536; // bytes of one request, HTTP header included
    int idle_seconds = 2;       // an idle keep-alive connection is closed after this long
    int request_seconds = 5;    // deadline of a whole request, from its first byte
    int max_connections = 256;  // open connections; more are answered 503
    int max_client_connections = 32; // open connections of one client address
    std::string address;        // "http://127.0.0.1:PORT", the start of the URLs
};

struct Connection;

class Server {
public:
    Server() = default;
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Binds 127.0.0.1:@options.port and starts the threads. FALSE with
    // @error set when the port cannot be bound or a thread cannot be
    // started (the threads started are stopped again).
    bool start(const ServerOptions &options, GError **error);
    // The bound port.
    int port() const { return port_; }
    // Takes @fd, a connected socket of another front (for instance TLS's
    // plain side), as a connection of @peer whose answers name @address
    // ("https://127.0.0.1:PORT"). Any thread.
    void adopt(int fd, const struct sockaddr_storage &peer, const std::string &address);
    // Stops accepting, lets the request threads finish the requests they
    // have, closes every connection and joins the threads; harmless when not
    // started.
    void stop();

private:
    struct Worker {
        Server *server;
        struct soap *soap;
        GThread *thread;
    };
    static gpointer connection_thread(gpointer self);
    static gpointer request_thread(gpointer worker);
    void watch_connections();
    void accept_connections();
    void add_connection(int fd, std::string peer, const std::string &address);
    void take_adopted();
    bool make_room(const std::string &peer);
    void check_deadlines(gint64 now);
    void set_deadline(Connection *connection, gint64 deadline);
    void rearm(Connection *connection);
    void read_from(Connection *connection);
    void write_to(Connection *connection);
    void frame(Connection *connection);
    void answer_and_close(Connection *connection, const char *status);
    void close_connection(Connection *connection);
    void take_back_served();
    void served(Connection *connection);
    static void send_answer(Connection *connection);

    ServerOptions options_;
    std::string address_;                   // the start of the URLs of plain connections
    struct soap *listener_ = nullptr;
    int port_ = 0;
    int wake_fd_ = -1;
    int epoll_fd_ = -1;
    gint64 accept_paused_until_ = 0;
    bool accepting_ = true;
    gint64 next_deadline_ = 0;              // no connection's deadline is before this
    std::atomic<bool> stopping_{false};
    std::list<Connection *> connections_;   // the connection thread's, oldest first
    std::vector<Connection *> closed_;      // closed this turn, deleted at its end
    std::mutex served_lock_;
    std::vector<Connection *> served_;      // handed back by request threads
    struct Adopted {
        int fd;
        std::string peer;
        std::string address;
    };
    std::vector<Adopted> adopted_;          // under served_lock_
    GAsyncQueue *requests_ = nullptr;       // connections with a whole request
    GThread *watcher_ = nullptr;
    std::vector<Worker *> workers_;
};

} // namespace rixdevice
