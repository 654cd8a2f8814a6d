// SPDX-License-Identifier: MIT
#include "http/server.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http/http_request.h"
#include "http/request_serving.h"
#include "onvif/namespaces.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace rixdevice {

struct Connection {
    enum class Phase { Reading, Writing, Closing };

    Connection(uint64_t number, int socket, std::string address, std::size_t max_request)
        : id(number), fd(socket), peer(std::move(address)), framer(max_request)
    {
    }

    const uint64_t id;
    int fd;
    std::list<Connection *>::iterator place; // in the server's connections
    std::string peer;         // the client's address, as bytes
    std::string address;      // the start of its answers' URLs; empty: the server's
    Phase phase = Phase::Reading;
    gint64 deadline = 0;      // monotonic time at which the current phase ends
    bool in_request = false;  // a request has begun to arrive
    bool held = false;        // its request thread works on it
    Server::Worker *home = nullptr; // the request thread whose epoll watches it
    // What follows is the holder's.
    bool done = false;        // to be closed when let go
    std::string input;        // bytes received and not yet framed
    RequestFramer framer;
    std::string request;      // the framed request, as gSOAP reads it
    std::size_t request_header_size = 0;
    std::string output;       // the answer, and how much of it is sent
    std::size_t output_sent = 0;
    bool keep = true;         // whether it stays open after the answer
    bool continue_sent = false;
    std::size_t discard = 0;  // bytes of an oversize body still to drop
    int served = 0;
};

namespace {

constexpr gint64 kLingerTime = G_USEC_PER_SEC;
constexpr gint64 kAcceptPause = G_USEC_PER_SEC / 10;
constexpr int kMaxKeepAlive = 1000;
constexpr std::size_t kReadBlock = 16384;
constexpr gint64 kDeadlineGrain = G_USEC_PER_SEC / 100;
constexpr int kEvents = 64;
// A request thread serving one request for longer than this has the
// connections it watches handed to other threads; while any connection is
// open, the connection thread looks that often.
constexpr gint64 kRescueDelay = G_USEC_PER_SEC / 100;

// The request threads' event of stop_fd_; connections' ids start at 1.
constexpr uint64_t kStopEvent = 0;

// The client's address of an accepted socket, as bytes to compare.
std::string peer_of(const struct sockaddr_storage &address)
{
    if (address.ss_family == AF_INET) {
        const auto &in = reinterpret_cast<const struct sockaddr_in &>(address);
        return std::string(reinterpret_cast<const char *>(&in.sin_addr), sizeof in.sin_addr);
    }
    if (address.ss_family == AF_INET6) {
        const auto &in6 = reinterpret_cast<const struct sockaddr_in6 &>(address);
        return std::string(reinterpret_cast<const char *>(&in6.sin6_addr), sizeof in6.sin6_addr);
    }
    return {};
}

// Whether @connection may be closed to make room: it waits for a request
// that has not begun, not even in bytes still unread (a request in progress
// keeps its deadline).
bool is_idle(const Connection *connection)
{
    if (connection->held)
        return false;
    if (connection->phase != Connection::Phase::Reading || connection->in_request)
        return false;
    char byte;
    return recv(connection->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

// Makes @address the start of the URLs in the answers of @soap.
void answer_with_address(struct soap *soap, const std::string &address)
{
    char *current = rix_get_wsscheme_addr_userdata(soap);
    if (current && address == current)
        return;
    g_free(current);
    rix_set_wsscheme_addr_userdata(soap, g_strdup(address.c_str()));
}

void send_now(int fd, const std::string &text)
{
    // Best effort: the peer of a refused connection may be gone already.
    ssize_t ignored = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    (void)ignored;
}

} // namespace


Server::WorkerLocks::WorkerLocks(const std::vector<Worker *> &workers) : workers_(workers)
{
    for (Worker *worker : workers_)
        worker->mutex.lock();
}

Server::WorkerLocks::~WorkerLocks()
{
    for (auto worker = workers_.rbegin(); worker != workers_.rend(); ++worker)
        (*worker)->mutex.unlock();
}

Server::~Server()
{
    stop();
}

bool Server::start(const ServerOptions &options, GError **error)
{
    options_ = options;
    listener_ = soap_new1(SOAP_IO_KEEPALIVE | SOAP_C_UTFSTRING);
    soap_set_namespaces(listener_, kNamespaces);
    listener_->bind_flags = SO_REUSEADDR;
    listener_->recv_maxlength = options.max_request;
    listener_->max_keep_alive = kMaxKeepAlive;
    listener_->socket_flags = MSG_NOSIGNAL;
    // A burst of clients up to the connection limit waits in the kernel's
    // queue; past a shorter queue their handshakes would be dropped and
    // retried a second or more later.
    if (!soap_valid_socket(soap_bind(listener_, "127.0.0.1", options.port, options.max_connections))) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "cannot bind 127.0.0.1:%d: %s", options.port,
                    soap_fault_string(listener_) ? soap_fault_string(listener_) : "gSOAP error");
        soap_free(listener_);
        listener_ = nullptr;
        return false;
    }
    fcntl(listener_->master, F_SETFL, fcntl(listener_->master, F_GETFL) | O_NONBLOCK);
    struct sockaddr_storage bound;
    socklen_t length = sizeof bound;
    getsockname(listener_->master, reinterpret_cast<struct sockaddr *>(&bound), &length);
    port_ = ntohs(reinterpret_cast<struct sockaddr_in *>(&bound)->sin_port);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    watch_fd_ = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event listen_event = {};
    listen_event.events = EPOLLIN;
    listen_event.data.ptr = &listener_;
    struct epoll_event wake_event = {};
    wake_event.events = EPOLLIN;
    wake_event.data.ptr = &wake_fd_;
    if (wake_fd_ < 0 || stop_fd_ < 0 || watch_fd_ < 0 ||
        epoll_ctl(watch_fd_, EPOLL_CTL_ADD, listener_->master, &listen_event) < 0 ||
        epoll_ctl(watch_fd_, EPOLL_CTL_ADD, wake_fd_, &wake_event) < 0) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "cannot watch connections: %s", g_strerror(errno));
        for (int fd : {wake_fd_, stop_fd_, watch_fd_})
            if (fd >= 0)
                close(fd);
        wake_fd_ = stop_fd_ = watch_fd_ = -1;
        soap_free(listener_);
        listener_ = nullptr;
        return false;
    }
    accepting_ = true;

    address_ = options.address.empty() ? "http://127.0.0.1:" + std::to_string(port_) : options.address;
    // The request contexts are copied before any thread uses the listener.
    for (int i = 0; i < options.request_threads; i++) {
        auto *worker = new Worker(this, soap_copy(listener_));
        worker->soap->user = nullptr;
        prepare_request_context(worker->soap);
        rix_create_soap_userdata(worker->soap);
        rix_set_wsscheme_addr_userdata(worker->soap, g_strdup(address_.c_str()));
        workers_.push_back(worker);
    }
    // Level-triggered and never read: once stop_fd_ is written, every
    // request thread sees it.
    struct epoll_event stop_event = {};
    stop_event.events = EPOLLIN;
    stop_event.data.u64 = kStopEvent;
    for (Worker *worker : workers_) {
        worker->epoll_fd = epoll_create1(EPOLL_CLOEXEC);
        if (worker->epoll_fd < 0 || epoll_ctl(worker->epoll_fd, EPOLL_CTL_ADD, stop_fd_, &stop_event) < 0) {
            g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "cannot watch connections: %s", g_strerror(errno));
            stop();
            return false;
        }
    }
    for (Worker *worker : workers_)
        if (!(worker->thread = g_thread_try_new("request", request_thread, worker, error)))
            break;
    if (workers_.empty() || workers_.back()->thread)
        watcher_ = g_thread_try_new("connections", connection_thread, this, error);
    if (!watcher_) {
        g_prefix_error(error, "cannot start a thread: ");
        stop();
        return false;
    }
    return true;
}

void Server::stop()
{
    if (!listener_)
        return;
    stopping_ = true;
    wake_watcher();
    if (watcher_)
        g_thread_join(watcher_);
    watcher_ = nullptr;
    // The request threads finish the requests they hold before they see
    // the end.
    uint64_t one = 1;
    ssize_t ignored = write(stop_fd_, &one, sizeof one);
    (void)ignored;
    for (Worker *worker : workers_) {
        if (worker->thread)
            g_thread_join(worker->thread);
        rix_free_soap_userdata(worker->soap);
        soap_free(worker->soap);
        if (worker->epoll_fd >= 0)
            close(worker->epoll_fd);
        delete worker;
    }
    workers_.clear();
    for (Connection *connection : connections_) {
        close(connection->fd);
        delete connection;
    }
    connections_.clear();
    for (Adopted &connection : adopted_)
        close(connection.fd);
    adopted_.clear();
    for (int fd : {wake_fd_, stop_fd_, watch_fd_})
        close(fd);
    wake_fd_ = stop_fd_ = watch_fd_ = -1;
    soap_destroy(listener_);
    soap_end(listener_);
    soap_free(listener_);
    listener_ = nullptr;
}

void Server::wake_watcher()
{
    uint64_t one = 1;
    ssize_t ignored = write(wake_fd_, &one, sizeof one);
    (void)ignored;
}

void Server::adopt(int fd, const struct sockaddr_storage &peer, const std::string &address)
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        adopted_.push_back({fd, peer_of(peer), address});
    }
    wake_watcher();
}

// The connection thread: accepts, and closes what has run out of time.

gpointer Server::connection_thread(gpointer self)
{
    static_cast<Server *>(self)->watch_connections();
    return nullptr;
}

void Server::watch_connections()
{
    struct epoll_event events[kEvents];
    while (!stopping_) {
        take_adopted();
        gint64 now = g_get_monotonic_time();
        // Out of descriptors, the listener stays readable: it rests a moment.
        if (!accepting_ && now >= accept_paused_until_) {
            struct epoll_event event = {};
            event.events = EPOLLIN;
            event.data.ptr = &listener_;
            accepting_ = epoll_ctl(watch_fd_, EPOLL_CTL_MOD, listener_->master, &event) == 0;
            if (!accepting_)
                accept_paused_until_ = now + kAcceptPause;
        }
        gint64 next = now + G_USEC_PER_SEC;
        if (!accepting_)
            next = std::min(next, accept_paused_until_);
        next = std::min(next, next_deadline_.load());
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (!connections_.empty())
                next = std::min(next, now + kRescueDelay);
        }
        watch_until_ = next;
        int timeout = static_cast<int>(std::max<gint64>(0, (next - now + 999) / 1000));
        int count = epoll_wait(watch_fd_, events, kEvents, timeout);
        watch_until_ = G_MAXINT64;
        if (count < 0) {
            if (errno != EINTR)
                g_usleep(kAcceptPause); // only ENOMEM is possible here
            continue;
        }
        for (int i = 0; i < count; i++) {
            if (events[i].data.ptr == &wake_fd_) {
                uint64_t wakes;
                ssize_t ignored = read(wake_fd_, &wakes, sizeof wakes);
                (void)ignored;
            } else if (accepting_) {
                accept_connections();
            }
        }
        now = g_get_monotonic_time();
        std::lock_guard<std::mutex> lock(lock_);
        if (now >= next_deadline_) {
            WorkerLocks workers(workers_);
            check_deadlines(now);
        }
        rescue(now);
    }
}

// Hands the connections watched by a request thread that is held up by a
// slow request to the other threads, so that their clients do not wait
// for it; one the thread holds stays with it.
void Server::rescue(gint64 now)
{
    std::vector<Worker *> slow;
    for (Worker *worker : workers_) {
        gint64 since = worker->busy_since.load(std::memory_order_relaxed);
        if (since && now - since >= kRescueDelay && worker->homed > 0)
            slow.push_back(worker);
    }
    if (slow.empty())
        return;
    WorkerLocks workers(workers_);
    for (auto place = connections_.begin(); place != connections_.end();) {
        Connection *connection = *place++;
        if (connection->held || std::find(slow.begin(), slow.end(), connection->home) == slow.end())
            continue;
        Worker *home = home_for();
        gint64 since = home->busy_since.load(std::memory_order_relaxed);
        if (since && now - since >= kRescueDelay)
            return; // every thread is held up
        epoll_ctl(connection->home->epoll_fd, EPOLL_CTL_DEL, connection->fd, nullptr);
        connection->home->homed--;
        connection->home->connections.erase(connection->id);
        if (!watch(connection, home))
            remove(connection);
    }
}

// The request thread to watch a connection: of those not held up by a
// slow request, the one that watches the fewest connections still in use
// (one closing lingers a moment, but will ask nothing more).
Server::Worker *Server::home_for() const
{
    std::unordered_map<const Worker *, size_t> in_use;
    for (const Connection *connection : connections_)
        if (connection->held || connection->phase != Connection::Phase::Closing)
            in_use[connection->home]++;
    gint64 now = g_get_monotonic_time();
    Worker *best = nullptr;
    bool best_free = false;
    for (Worker *worker : workers_) {
        gint64 since = worker->busy_since.load(std::memory_order_relaxed);
        bool free = !since || now - since < kRescueDelay;
        if (!best || (free && !best_free) || (free == best_free && in_use[worker] < in_use[best])) {
            best = worker;
            best_free = free;
        }
    }
    return best;
}

// Makes @home watch @connection; its events come on edges, so a socket
// that is readable or writable already wakes it at once.
bool Server::watch(Connection *connection, Worker *home)
{
    struct epoll_event event = {};
    event.events = EPOLLIN | EPOLLOUT | EPOLLET;
    event.data.u64 = connection->id;
    connection->home = home;
    home->homed++;
    home->connections.emplace(connection->id, connection);
    return epoll_ctl(home->epoll_fd, EPOLL_CTL_ADD, connection->fd, &event) == 0;
}

// Closes the connections whose phase has run out, and finds the next
// deadline; a connection a request thread holds is left to it.
void Server::check_deadlines(gint64 now)
{
    // What a connection held now will have when let go is noted then, on
    // top of what this walk finds.
    next_deadline_ = G_MAXINT64;
    gint64 next = G_MAXINT64;
    for (auto place = connections_.begin(); place != connections_.end();) {
        Connection *connection = *place++;
        if (connection->held)
            continue;
        if (now < connection->deadline) {
            next = std::min(next, connection->deadline);
        } else if (connection->phase == Connection::Phase::Reading && connection->in_request) {
            answer_and_close(connection, "408 Request Timeout");
            next = std::min(next, connection->deadline);
        } else {
            remove(connection); // idle, or done lingering
        }
    }
    // Deadlines close together are looked at in one walk.
    note_deadline(next == G_MAXINT64 ? next : std::max(next, now + kDeadlineGrain));
}

void Server::accept_connections()
{
    for (;;) {
        struct sockaddr_storage address = {};
        socklen_t address_size = sizeof address;
        int fd = accept4(listener_->master, reinterpret_cast<struct sockaddr *>(&address), &address_size,
                         SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                accept_paused_until_ = g_get_monotonic_time() + kAcceptPause;
                struct epoll_event event = {};
                event.data.ptr = &listener_;
                accepting_ = epoll_ctl(watch_fd_, EPOLL_CTL_MOD, listener_->master, &event) != 0;
            }
            return;
        }
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard<std::mutex> lock(lock_);
        WorkerLocks workers(workers_);
        add_connection(fd, peer_of(address), {});
    }
}

void Server::take_adopted()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (adopted_.empty())
        return;
    WorkerLocks workers(workers_);
    for (Adopted &connection : adopted_)
        add_connection(connection.fd, std::move(connection.peer), connection.address);
    adopted_.clear();
}

void Server::add_connection(int fd, std::string peer, const std::string &address)
{
    // Refused connections linger a moment so that their answer is read;
    // past twice the limit they are closed at once (and none is closed to
    // make room for them).
    if (connections_.size() >= 2 * static_cast<size_t>(options_.max_connections)) {
        close(fd);
        return;
    }
    bool room = make_room(peer);
    auto *connection = new Connection(next_id_++, fd, std::move(peer), options_.max_request);
    connection->address = address;
    connection->deadline = g_get_monotonic_time() + options_.idle_seconds * G_USEC_PER_SEC;
    if (!room)
        answer_and_close(connection, "503 Service Unavailable\r\nRetry-After: 1");
    connection->place = connections_.insert(connections_.end(), connection);
    note_deadline(connection->deadline);
    if (!watch(connection, home_for()))
        remove(connection);
}

// Whether a new connection from @peer fits: past the limit of its address,
// or of all connections, the oldest idle connection there closes to make
// room. Connections are kept in the order they came.
bool Server::make_room(const std::string &peer)
{
    size_t open = 0, of_peer = 0;
    Connection *oldest_idle = nullptr, *oldest_idle_of_peer = nullptr;
    for (Connection *connection : connections_) {
        // What a request thread holds is its own; it is in use.
        if (!connection->held && connection->phase == Connection::Phase::Closing)
            continue;
        open++;
        bool same = connection->peer == peer;
        of_peer += same;
        if (is_idle(connection)) {
            if (!oldest_idle)
                oldest_idle = connection;
            if (same && !oldest_idle_of_peer)
                oldest_idle_of_peer = connection;
        }
    }
    Connection *victim = nullptr;
    if (of_peer >= static_cast<size_t>(options_.max_client_connections))
        victim = oldest_idle_of_peer;
    else if (open >= static_cast<size_t>(options_.max_connections))
        victim = oldest_idle;
    else
        return true;
    if (!victim)
        return false;
    remove(victim);
    return true;
}

void Server::note_deadline(gint64 deadline)
{
    gint64 next = next_deadline_.load();
    while (deadline < next && !next_deadline_.compare_exchange_weak(next, deadline)) {
    }
    gint64 until = watch_until_.load();
    // One wake-up is enough.
    if (deadline < until - kDeadlineGrain && watch_until_.compare_exchange_strong(until, G_MAXINT64))
        wake_watcher();
}

void Server::remove(Connection *connection)
{
    if (connection->home) {
        epoll_ctl(connection->home->epoll_fd, EPOLL_CTL_DEL, connection->fd, nullptr);
        connection->home->homed--;
    }
    close(connection->fd);
    connections_.erase(connection->place);
    if (connection->home)
        connection->home->connections.erase(connection->id);
    delete connection;
}

// Answers @status without a body, then stops sending and reads on for a
// moment, so that the peer gets the answer rather than a reset.
void Server::answer_and_close(Connection *connection, const char *status)
{
    send_now(connection->fd,
             std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    shutdown(connection->fd, SHUT_WR);
    connection->phase = Connection::Phase::Closing;
    connection->in_request = false;
    connection->input.clear();
    connection->deadline = g_get_monotonic_time() + kLingerTime;
}

// The request threads: each waits for the sockets of the connections it
// watches, then reads, frames, serves and answers on the one that woke it.

gpointer Server::request_thread(gpointer data)
{
    auto *worker = static_cast<Worker *>(data);
    Server *server = worker->server;
    for (;;) {
        struct epoll_event event;
        int count = epoll_wait(worker->epoll_fd, &event, 1, -1);
        if (count < 0 && errno != EINTR)
            g_usleep(kAcceptPause); // only ENOMEM is possible here
        if (count <= 0)
            continue;
        if (event.data.u64 == kStopEvent)
            break;
        if (Connection *connection = server->take(worker, event.data.u64))
            server->work_on(worker, connection);
    }
    return nullptr;
}

// The connection of @id to work on, or none: closed meanwhile, or handed
// to another thread. Only its own thread waits for the events of the
// connections it watches, so it holds them one at a time; what comes on a
// socket while it is held waits in the thread's epoll set.
Connection *Server::take(Worker *worker, uint64_t id)
{
    std::lock_guard<std::mutex> lock(worker->mutex);
    auto found = worker->connections.find(id);
    if (found == worker->connections.end())
        return nullptr;
    found->second->held = true;
    return found->second;
}

void Server::work_on(Worker *worker, Connection *connection)
{
    advance(worker, connection);
    if (connection->done) {
        // Still held: nobody else touches it until it is gone.
        std::lock_guard<std::mutex> lock(lock_);
        std::lock_guard<std::mutex> own(worker->mutex);
        remove(connection);
        return;
    }
    gint64 deadline = connection->deadline;
    {
        std::lock_guard<std::mutex> own(worker->mutex);
        connection->held = false;
    }
    note_deadline(deadline);
}

// Reads, serves and answers until the socket has nothing more for what the
// phase waits for: its events come on edges, so what woke a thread is all
// taken before it lets go (input that comes while an answer is still
// being sent stays in the socket until the answer is out).
void Server::advance(Worker *worker, Connection *connection)
{
    bool drained = false;
    // What an earlier turn left in the input (pipelined requests) first.
    bool leftover = connection->phase == Connection::Phase::Reading && !connection->input.empty();
    while (!connection->done) {
        if (leftover) {
            leftover = false;
        } else if (connection->phase == Connection::Phase::Writing) {
            if (!write_to(connection, g_get_monotonic_time()))
                return;
            drained = false;
        } else if (drained) {
            return;
        } else if (!read_from(connection, drained)) {
            continue;
        }
        if (serve_input(worker, connection)) {
            // One request a turn: a client that pipelines comes back after
            // the others this thread watches, as a socket with more to
            // read has no new edge to come.
            if (!connection->done && connection->phase != Connection::Phase::Writing &&
                (!drained || !connection->input.empty()))
                connection->done = !watch_again(worker, connection);
            return;
        }
    }
}

bool Server::watch_again(Worker *worker, Connection *connection)
{
    struct epoll_event event = {};
    event.events = EPOLLIN | EPOLLOUT | EPOLLET;
    event.data.u64 = connection->id;
    return epoll_ctl(worker->epoll_fd, EPOLL_CTL_MOD, connection->fd, &event) == 0;
}

// Reads what the socket has, up to a block; whether it brought input to
// frame. @drained tells whether the socket may have more.
bool Server::read_from(Connection *connection, bool &drained)
{
    char block[kReadBlock];
    ssize_t count = recv(connection->fd, block, sizeof block, MSG_DONTWAIT);
    if (count < 0 && errno == EINTR)
        return false;
    if (count < 0 && errno == EAGAIN) {
        drained = true;
        return false;
    }
    if (count <= 0) {
        connection->done = true; // a request cut short goes unanswered
        return false;
    }
    drained = static_cast<size_t>(count) < sizeof block;
    if (connection->phase == Connection::Phase::Closing)
        return false;
    if (!connection->in_request) {
        connection->in_request = true;
        connection->deadline = g_get_monotonic_time() + options_.request_seconds * G_USEC_PER_SEC;
    }
    connection->input.append(block, static_cast<size_t>(count));
    return true;
}

// Frames and serves the next request that the input holds; whether it
// served one.
bool Server::serve_input(Worker *worker, Connection *connection)
{
    RequestFramer &framer = connection->framer;
    while (!connection->done && connection->phase == Connection::Phase::Reading) {
        if (connection->discard) {
            size_t drop = std::min(connection->discard, connection->input.size());
            connection->input.erase(0, drop);
            connection->discard -= drop;
            if (connection->discard)
                return false;
            refuse_oversize(worker->soap, connection->fd, connection->output);
            answer(connection, false);
            return true;
        }
        if (connection->input.empty())
            return false;
        switch (framer.frame(connection->input.data(), connection->input.size())) {
        case Framing::Incomplete:
            if (framer.expects_continue() && !connection->continue_sent) {
                send_now(connection->fd, "HTTP/1.1 100 Continue\r\n\r\n");
                connection->continue_sent = true;
            }
            return false;
        case Framing::Complete:
            connection->request = framer.take_request();
            connection->request_header_size = framer.request_header_size();
            connection->input.erase(0, framer.consumed());
            framer.reset();
            serve(worker, connection);
            return true;
        case Framing::BodyTooLarge:
            connection->discard = framer.consumed();
            framer.reset();
            continue;
        case Framing::BadRequest:
            answer_and_close(connection, "400 Bad Request");
            return false;
        case Framing::LengthRequired:
            answer_and_close(connection, "411 Length Required");
            return false;
        case Framing::MethodNotAllowed:
            answer_and_close(connection, "405 Method Not Allowed\r\nAllow: POST");
            return false;
        case Framing::UnsupportedMediaType:
            answer_and_close(connection, "415 Unsupported Media Type");
            return false;
        case Framing::NotImplemented:
            answer_and_close(connection, "501 Not Implemented");
            return false;
        case Framing::HeaderTooLarge:
            answer_and_close(connection, "431 Request Header Fields Too Large");
            return false;
        }
    }
    return false;
}

void Server::serve(Worker *worker, Connection *connection)
{
    gint64 now = g_get_monotonic_time();
    restart_quit_timer(now);
    answer_with_address(worker->soap, connection->address.empty() ? address_ : connection->address);
    int keep_alive = stopping_ ? 0 : std::max(0, kMaxKeepAlive - connection->served);
    worker->busy_since.store(now, std::memory_order_relaxed);
    bool keep = serve_request(worker->soap, connection->fd, connection->request, connection->request_header_size,
                              keep_alive, connection->output);
    worker->busy_since.store(0, std::memory_order_relaxed);
    connection->request = std::string(); // an idle connection holds no request's memory
    connection->served++;
    answer(connection, keep);
}

// The daemon quits once no request has come for a while; the timer counts
// whole seconds, so restarting it once a second keeps it as exact, and
// spares every other request the main loop's lock and wake-up.
void Server::restart_quit_timer(gint64 now)
{
    gint64 last = quit_timer_restarted_.load(std::memory_order_relaxed);
    if (now - last >= G_USEC_PER_SEC && quit_timer_restarted_.compare_exchange_strong(last, now))
        rix_util_reset_rix_quit_timer();
}

// Sends the answer in the output as far as the socket takes it now; the
// rest goes once the socket is writable again.
void Server::answer(Connection *connection, bool keep)
{
    connection->keep = keep;
    connection->output_sent = 0;
    connection->phase = Connection::Phase::Writing;
    gint64 now = g_get_monotonic_time();
    connection->deadline = now + options_.request_seconds * G_USEC_PER_SEC;
    write_to(connection, now);
}

// Sends what the socket takes of the answer; once it is all sent (then
// true), the connection closes or waits for its next request, which may
// be in the input already; its deadline counts from @now.
bool Server::write_to(Connection *connection, gint64 now)
{
    while (connection->output_sent < connection->output.size()) {
        ssize_t count = send(connection->fd, connection->output.data() + connection->output_sent,
                             connection->output.size() - connection->output_sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return false;
        if (count <= 0) {
            connection->done = true;
            return false;
        }
        connection->output_sent += static_cast<size_t>(count);
    }
    connection->output.clear();
    if (!connection->keep) {
        shutdown(connection->fd, SHUT_WR);
        connection->phase = Connection::Phase::Closing;
        connection->input.clear();
        connection->deadline = now + kLingerTime;
        return true;
    }
    connection->phase = Connection::Phase::Reading;
    connection->continue_sent = false;
    connection->in_request = !connection->input.empty();
    connection->deadline =
        now + (connection->in_request ? options_.request_seconds : options_.idle_seconds) * G_USEC_PER_SEC;
    return true;
}

} // namespace rixdevice
