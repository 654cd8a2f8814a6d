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
    enum class Phase { Reading, Serving, Writing, Closing };
    enum class Job { Request, Oversize };

    Connection(int socket, std::string address, std::size_t max_request)
        : fd(socket), peer(std::move(address)), framer(max_request)
    {
    }

    int fd;
    std::list<Connection *>::iterator place; // in the server's connections
    std::string peer;         // the client's address, as bytes
    std::string address;      // the start of its answers' URLs; empty: the server's
    Phase phase = Phase::Reading;
    std::string input;        // bytes received and not yet framed
    RequestFramer framer;
    std::string request;      // the framed request, as gSOAP reads it
    std::size_t request_header_size = 0;
    std::string output;       // the answer, and how much of it is sent
    std::size_t output_sent = 0;
    gint64 deadline = 0;      // monotonic time at which the current phase ends
    bool in_request = false;  // a request has begun to arrive
    bool continue_sent = false;
    std::size_t discard = 0;  // bytes of an oversize body still to drop
    Job job = Job::Request;
    // While the phase is Serving, what follows is the request thread's.
    int served = 0;
    bool keep = true;         // the request thread's verdict
    bool broken = false;      // sending the answer failed
};

namespace {

constexpr gint64 kLingerTime = G_USEC_PER_SEC;
constexpr gint64 kAcceptPause = G_USEC_PER_SEC / 10;
constexpr int kMaxKeepAlive = 1000;
constexpr std::size_t kReadBlock = 16384;
constexpr gint64 kDeadlineGrain = G_USEC_PER_SEC / 100;
constexpr int kEvents = 64;

// The request threads' queue carries connections, and this to stop.
Connection g_stop_marker(-1, {}, 0);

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
    if (connection->fd < 0 || connection->phase != Connection::Phase::Reading || connection->in_request)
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
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event listen_event = {};
    listen_event.events = EPOLLIN;
    listen_event.data.ptr = &listener_;
    struct epoll_event wake_event = {};
    wake_event.events = EPOLLIN;
    wake_event.data.ptr = &wake_fd_;
    if (wake_fd_ < 0 || epoll_fd_ < 0 || epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listener_->master, &listen_event) < 0 ||
        epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &wake_event) < 0) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "cannot watch connections: %s", g_strerror(errno));
        if (wake_fd_ >= 0)
            close(wake_fd_);
        if (epoll_fd_ >= 0)
            close(epoll_fd_);
        wake_fd_ = epoll_fd_ = -1;
        soap_free(listener_);
        listener_ = nullptr;
        return false;
    }
    accepting_ = true;
    next_deadline_ = G_MAXINT64;

    address_ = options.address.empty() ? "http://127.0.0.1:" + std::to_string(port_) : options.address;
    requests_ = g_async_queue_new();
    // The request contexts are copied before any thread uses the listener.
    for (int i = 0; i < options.request_threads; i++) {
        auto *worker = new Worker{this, soap_copy(listener_), nullptr};
        worker->soap->user = nullptr;
        prepare_request_context(worker->soap);
        rix_create_soap_userdata(worker->soap);
        rix_set_wsscheme_addr_userdata(worker->soap, g_strdup(address_.c_str()));
        workers_.push_back(worker);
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
    uint64_t one = 1;
    ssize_t ignored = write(wake_fd_, &one, sizeof one);
    (void)ignored;
    if (watcher_)
        g_thread_join(watcher_);
    watcher_ = nullptr;
    // Requests already queued are served before the threads see the end.
    for (size_t i = 0; i < workers_.size(); i++)
        g_async_queue_push(requests_, &g_stop_marker);
    for (Worker *worker : workers_) {
        if (worker->thread)
            g_thread_join(worker->thread);
        rix_free_soap_userdata(worker->soap);
        soap_free(worker->soap);
        delete worker;
    }
    workers_.clear();
    for (Connection *connection : connections_) {
        if (connection->fd >= 0)
            close(connection->fd);
        delete connection;
    }
    connections_.clear();
    for (Connection *connection : closed_)
        delete connection;
    closed_.clear();
    served_.clear();
    for (Adopted &connection : adopted_)
        close(connection.fd);
    adopted_.clear();
    g_async_queue_unref(requests_);
    close(wake_fd_);
    close(epoll_fd_);
    soap_destroy(listener_);
    soap_end(listener_);
    soap_free(listener_);
    listener_ = nullptr;
}

gpointer Server::connection_thread(gpointer self)
{
    static_cast<Server *>(self)->watch_connections();
    return nullptr;
}

void Server::watch_connections()
{
    struct epoll_event events[kEvents];
    while (!stopping_) {
        take_back_served();
        take_adopted();
        gint64 now = g_get_monotonic_time();
        // Out of descriptors, the listener stays readable: it rests a moment.
        if (!accepting_ && now >= accept_paused_until_) {
            struct epoll_event event = {};
            event.events = EPOLLIN;
            event.data.ptr = &listener_;
            accepting_ = epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, listener_->master, &event) == 0;
            if (!accepting_)
                accept_paused_until_ = now + kAcceptPause;
        }
        gint64 next = std::min(next_deadline_, now + G_USEC_PER_SEC);
        if (!accepting_)
            next = std::min(next, accept_paused_until_);
        int timeout = static_cast<int>(std::max<gint64>(0, (next - now + 999) / 1000));
        int count = epoll_wait(epoll_fd_, events, kEvents, timeout);
        if (count < 0) {
            if (errno != EINTR)
                g_usleep(kAcceptPause); // only ENOMEM is possible here
            continue;
        }
        for (int i = 0; i < count; i++) {
            void *which = events[i].data.ptr;
            if (which == &wake_fd_) {
                uint64_t wakes;
                ssize_t ignored = read(wake_fd_, &wakes, sizeof wakes);
                (void)ignored;
            } else if (which == &listener_) {
                if (accepting_)
                    accept_connections();
            } else {
                auto *connection = static_cast<Connection *>(which);
                if (connection->fd < 0)
                    continue; // closed to make room for a new one
                if (connection->phase == Connection::Phase::Writing)
                    write_to(connection);
                else if (connection->phase != Connection::Phase::Serving)
                    read_from(connection);
                rearm(connection);
            }
        }
        now = g_get_monotonic_time();
        if (now >= next_deadline_)
            check_deadlines(now);
        for (Connection *connection : closed_)
            delete connection;
        closed_.clear();
    }
}

// Closes the connections whose phase has run out, and finds the next
// deadline; a connection being served has none.
void Server::check_deadlines(gint64 now)
{
    gint64 next = G_MAXINT64;
    for (auto place = connections_.begin(); place != connections_.end();) {
        Connection *connection = *place++;
        if (connection->phase == Connection::Phase::Serving)
            continue;
        if (now < connection->deadline) {
            next = std::min(next, connection->deadline);
        } else if (connection->phase == Connection::Phase::Reading && connection->in_request) {
            answer_and_close(connection, "408 Request Timeout");
            next = std::min(next, connection->deadline);
        } else {
            close_connection(connection); // idle, or done lingering
        }
    }
    // Deadlines close together are looked at in one walk.
    next_deadline_ = next == G_MAXINT64 ? next : std::max(next, now + kDeadlineGrain);
}

void Server::set_deadline(Connection *connection, gint64 deadline)
{
    connection->deadline = deadline;
    next_deadline_ = std::min(next_deadline_, deadline);
}

// Watches @connection again for what its phase waits for; one event at a
// time, so that a connection handed to a request thread stays unwatched.
void Server::rearm(Connection *connection)
{
    if (connection->fd < 0 || connection->phase == Connection::Phase::Serving)
        return;
    struct epoll_event event = {};
    event.events = (connection->phase == Connection::Phase::Writing ? EPOLLOUT : EPOLLIN) | EPOLLONESHOT;
    event.data.ptr = connection;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, connection->fd, &event) < 0)
        close_connection(connection);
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
                accepting_ = epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, listener_->master, &event) != 0;
            }
            return;
        }
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        add_connection(fd, peer_of(address), {});
    }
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
    auto *connection = new Connection(fd, std::move(peer), options_.max_request);
    struct epoll_event event = {};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.ptr = connection;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) < 0) {
        close(fd);
        delete connection;
        return;
    }
    connection->address = address;
    set_deadline(connection, g_get_monotonic_time() + options_.idle_seconds * G_USEC_PER_SEC);
    connection->place = connections_.insert(connections_.end(), connection);
    if (!room)
        answer_and_close(connection, "503 Service Unavailable\r\nRetry-After: 1");
}

void Server::adopt(int fd, const struct sockaddr_storage &peer, const std::string &address)
{
    {
        std::lock_guard<std::mutex> lock(served_lock_);
        adopted_.push_back({fd, peer_of(peer), address});
    }
    uint64_t one = 1;
    ssize_t ignored = write(wake_fd_, &one, sizeof one);
    (void)ignored;
}

void Server::take_adopted()
{
    std::vector<Adopted> adopted;
    {
        std::lock_guard<std::mutex> lock(served_lock_);
        adopted.swap(adopted_);
    }
    for (Adopted &connection : adopted)
        add_connection(connection.fd, std::move(connection.peer), connection.address);
}

// Whether a new connection from @peer fits: past the limit of its address,
// or of all connections, the oldest idle connection there closes to make
// room. Connections are kept in the order they came.
bool Server::make_room(const std::string &peer)
{
    size_t open = 0, of_peer = 0;
    Connection *oldest_idle = nullptr, *oldest_idle_of_peer = nullptr;
    for (Connection *connection : connections_) {
        if (connection->fd < 0 || connection->phase == Connection::Phase::Closing)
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
    close_connection(victim);
    return true;
}

void Server::read_from(Connection *connection)
{
    char block[kReadBlock];
    ssize_t count = recv(connection->fd, block, sizeof block, 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        close_connection(connection); // a request cut short goes unanswered
        return;
    }
    if (connection->phase == Connection::Phase::Closing)
        return;
    if (!connection->in_request) {
        connection->in_request = true;
        set_deadline(connection, g_get_monotonic_time() + options_.request_seconds * G_USEC_PER_SEC);
    }
    connection->input.append(block, static_cast<size_t>(count));
    frame(connection);
}

void Server::frame(Connection *connection)
{
    if (connection->discard) {
        size_t drop = std::min(connection->discard, connection->input.size());
        connection->input.erase(0, drop);
        connection->discard -= drop;
        if (!connection->discard) {
            connection->job = Connection::Job::Oversize;
            connection->phase = Connection::Phase::Serving;
            g_async_queue_push(requests_, connection);
        }
        return;
    }
    if (connection->input.empty())
        return;
    RequestFramer &framer = connection->framer;
    switch (framer.frame(connection->input.data(), connection->input.size())) {
    case Framing::Incomplete:
        if (framer.expects_continue() && !connection->continue_sent) {
            send_now(connection->fd, "HTTP/1.1 100 Continue\r\n\r\n");
            connection->continue_sent = true;
        }
        return;
    case Framing::Complete:
        connection->request = framer.take_request();
        connection->request_header_size = framer.request_header_size();
        connection->input.erase(0, framer.consumed());
        framer.reset();
        connection->job = Connection::Job::Request;
        connection->phase = Connection::Phase::Serving;
        g_async_queue_push(requests_, connection);
        return;
    case Framing::BodyTooLarge:
        connection->discard = framer.consumed();
        framer.reset();
        this->frame(connection);
        return;
    case Framing::BadRequest:
        answer_and_close(connection, "400 Bad Request");
        return;
    case Framing::LengthRequired:
        answer_and_close(connection, "411 Length Required");
        return;
    case Framing::MethodNotAllowed:
        answer_and_close(connection, "405 Method Not Allowed\r\nAllow: POST");
        return;
    case Framing::UnsupportedMediaType:
        answer_and_close(connection, "415 Unsupported Media Type");
        return;
    case Framing::NotImplemented:
        answer_and_close(connection, "501 Not Implemented");
        return;
    case Framing::HeaderTooLarge:
        answer_and_close(connection, "431 Request Header Fields Too Large");
        return;
    }
}

// Answers @status without a body, then stops sending and reads on for a
// moment, so that the peer gets the answer rather than a reset.
void Server::answer_and_close(Connection *connection, const char *status)
{
    send_now(connection->fd,
             std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    shutdown(connection->fd, SHUT_WR);
    connection->phase = Connection::Phase::Closing;
    connection->input.clear();
    set_deadline(connection, g_get_monotonic_time() + kLingerTime);
}

void Server::close_connection(Connection *connection)
{
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, connection->fd, nullptr);
    close(connection->fd);
    connection->fd = -1;
    connections_.erase(connection->place);
    closed_.push_back(connection);
}

void Server::take_back_served()
{
    std::vector<Connection *> back;
    {
        std::lock_guard<std::mutex> lock(served_lock_);
        back.swap(served_);
    }
    gint64 now = g_get_monotonic_time();
    for (Connection *connection : back) {
        if (connection->broken) {
            close_connection(connection);
            continue;
        }
        connection->phase = Connection::Phase::Writing;
        set_deadline(connection, now + options_.request_seconds * G_USEC_PER_SEC);
        write_to(connection);
        rearm(connection);
    }
}

// Sends what the socket takes of the answer; once it is all sent, the
// connection closes or waits for its next request, which may be there
// already.
void Server::write_to(Connection *connection)
{
    while (connection->output_sent < connection->output.size()) {
        ssize_t count = send(connection->fd, connection->output.data() + connection->output_sent,
                             connection->output.size() - connection->output_sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return;
        if (count <= 0) {
            close_connection(connection);
            return;
        }
        connection->output_sent += static_cast<size_t>(count);
    }
    connection->output.clear();
    gint64 now = g_get_monotonic_time();
    if (!connection->keep) {
        shutdown(connection->fd, SHUT_WR);
        connection->phase = Connection::Phase::Closing;
        connection->input.clear();
        set_deadline(connection, now + kLingerTime);
        return;
    }
    connection->phase = Connection::Phase::Reading;
    connection->continue_sent = false;
    connection->in_request = !connection->input.empty();
    set_deadline(connection, now + (connection->in_request ? options_.request_seconds : options_.idle_seconds) *
                                       G_USEC_PER_SEC);
    frame(connection);
}

// On a request thread: sends what the socket takes of the answer now; the
// rest is the watching thread's to send.
void Server::send_answer(Connection *connection)
{
    connection->output_sent = 0;
    while (connection->output_sent < connection->output.size()) {
        ssize_t count = send(connection->fd, connection->output.data() + connection->output_sent,
                             connection->output.size() - connection->output_sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return;
        if (count <= 0) {
            connection->broken = true;
            return;
        }
        connection->output_sent += static_cast<size_t>(count);
    }
}

void Server::served(Connection *connection)
{
    {
        std::lock_guard<std::mutex> lock(served_lock_);
        served_.push_back(connection);
    }
    uint64_t one = 1;
    ssize_t ignored = write(wake_fd_, &one, sizeof one);
    (void)ignored;
}

gpointer Server::request_thread(gpointer data)
{
    auto *worker = static_cast<Worker *>(data);
    Server *server = worker->server;
    for (;;) {
        auto *connection = static_cast<Connection *>(g_async_queue_pop(server->requests_));
        if (connection == &g_stop_marker)
            break;
        rix_util_reset_rix_quit_timer();
        answer_with_address(worker->soap, connection->address.empty() ? server->address_ : connection->address);
        int keep_alive = server->stopping_ ? 0 : std::max(0, kMaxKeepAlive - connection->served);
        if (connection->job == Connection::Job::Oversize) {
            refuse_oversize(worker->soap, connection->fd, connection->output);
            connection->keep = false;
        } else {
            connection->keep = serve_request(worker->soap, connection->fd, connection->request,
                                             connection->request_header_size, keep_alive, connection->output);
            connection->request = std::string(); // an idle connection holds no request's memory
        }
        connection->served++;
        send_answer(connection);
        server->served(connection);
    }
    return nullptr;
}

} // namespace rixdevice
