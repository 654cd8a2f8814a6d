/* SPDX-License-Identifier: MIT */
/* The HTTP side of the daemon on a loopback port. Each connection is
 * watched by one of the request threads, each with an epoll set and a
 * gSOAP context of its own, which reads, frames (a deadline for each
 * request, an idle time between them), serves and answers its requests
 * where its socket woke it: no hand-over between threads on the way. A
 * thread holds a connection only while its socket has bytes for it or
 * takes bytes from it, so a client that sends slowly, stops half-way, holds
 * its connection open or does not read its answers costs a connection
 * slot, never a request thread. A thread held up by a slow request (the
 * camera's services may take seconds) has the other connections it watches
 * handed to threads that are free, so that their clients do not wait for
 * it. Requests of one connection are served one after another, in order
 * (keep-alive and pipelining). One more thread accepts connections, closes
 * those whose time has run out and does the handing over. When every slot
 * is taken, the oldest connection with no request in progress is closed to
 * make room, and one client address may hold only so many of the slots,
 * so that one client cannot lock the others out; a new connection that
 * finds no room is answered 503 and closed. */
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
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
    friend struct Connection;
    struct Worker {
        Worker(Server *owner, struct soap *context) : server(owner), soap(context) {}
        Server *server;
        struct soap *soap;
        GThread *thread = nullptr;
        int epoll_fd = -1;                  // its connections, and stop_fd_
        std::atomic<gint64> busy_since{0};  // when the request it serves began; 0: none
        size_t homed = 0;                   // connections watched by it, under lock_
        // Under mutex: the connections it watches, by their ids (an id is
        // never reused, so an event of a connection closed or handed on
        // meanwhile finds nothing), and what the connection thread reads of
        // them; what a connection holds is its holder's while held.
        std::mutex mutex;
        std::unordered_map<uint64_t, Connection *> connections;
    };
    // Every request thread's mutex, for the connection thread's walks;
    // taken after lock_, in the order of workers_.
    class WorkerLocks {
    public:
        explicit WorkerLocks(const std::vector<Worker *> &workers);
        ~WorkerLocks();

    private:
        const std::vector<Worker *> &workers_;
    };
    struct Adopted {
        int fd;
        std::string peer;
        std::string address;
    };
    static gpointer connection_thread(gpointer self);
    static gpointer request_thread(gpointer worker);
    // The connection thread's; under lock_ and WorkerLocks where marked.
    void watch_connections();
    void accept_connections();
    void take_adopted();
    void add_connection(int fd, std::string peer, const std::string &address); // under lock_ and WorkerLocks
    bool make_room(const std::string &peer);                                    // under lock_ and WorkerLocks
    void check_deadlines(gint64 now);                                           // under lock_ and WorkerLocks
    void rescue(gint64 now);                                                    // under lock_
    Worker *home_for() const;                                                   // under lock_ and WorkerLocks
    bool watch(Connection *connection, Worker *home);                           // under lock_ and WorkerLocks
    // A request thread's, on the connection it holds.
    Connection *take(Worker *worker, uint64_t id);
    void work_on(Worker *worker, Connection *connection);
    void advance(Worker *worker, Connection *connection);
    bool read_from(Connection *connection, bool &drained);
    bool write_to(Connection *connection, gint64 now);
    bool serve_input(Worker *worker, Connection *connection);
    bool watch_again(Worker *worker, Connection *connection);
    void serve(Worker *worker, Connection *connection);
    void answer(Connection *connection, bool keep);
    void restart_quit_timer(gint64 now);
    // Either side.
    void answer_and_close(Connection *connection, const char *status);
    void note_deadline(gint64 deadline);
    void remove(Connection *connection); // under lock_ and its home's mutex
    void wake_watcher();

    ServerOptions options_;
    std::string address_;                   // the start of the URLs of plain connections
    struct soap *listener_ = nullptr;
    int port_ = 0;
    int wake_fd_ = -1;                      // wakes the connection thread
    int watch_fd_ = -1;                     // the connection thread's: listener and wake_fd_
    int stop_fd_ = -1;                      // readable once the request threads are to end
    gint64 accept_paused_until_ = 0;
    bool accepting_ = true;
    std::atomic<bool> stopping_{false};
    std::atomic<gint64> quit_timer_restarted_{0};
    std::mutex lock_;
    // Under lock_: the connections, oldest first.
    std::list<Connection *> connections_;
    uint64_t next_id_ = 1;
    std::atomic<gint64> next_deadline_{G_MAXINT64}; // no connection's deadline is before this
    std::atomic<gint64> watch_until_{G_MAXINT64};   // when the connection thread wakes by itself
    std::vector<Adopted> adopted_;
    GThread *watcher_ = nullptr;
    std::vector<Worker *> workers_;
};

} // namespace rixdevice
