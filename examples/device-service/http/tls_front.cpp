// SPDX-License-Identifier: MIT
#include "http/tls_front.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "http/server.h"
#include "onvif/certificate_store.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace rixdevice {

namespace {

// Mozilla's "intermediate" choice: TLS 1.3's suites and TLS 1.2's
// forward-secret AEAD suites.
constexpr const char *kDefaultCiphers[] = {
    "TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256",
    "ECDHE-ECDSA-AES128-GCM-SHA256", "ECDHE-RSA-AES128-GCM-SHA256", "ECDHE-ECDSA-AES256-GCM-SHA384",
    "ECDHE-RSA-AES256-GCM-SHA384", "ECDHE-ECDSA-CHACHA20-POLY1305", "ECDHE-RSA-CHACHA20-POLY1305",
};
// Bytes held for one connection in either direction before it is read no
// further.
constexpr std::size_t kBuffer = 65536;
// How long an answer the server has finished waits for a client that does
// not take it.
constexpr gint64 kLinger = 5 * G_USEC_PER_SEC;

// Puts RIXUTIL_ROOT before the path as it stands, adding no slash: with the variable at "/tmp/r",
// "/etc/x" becomes "/tmp/r/etc/x". Callers therefore pass paths that begin with a slash. With the
// variable unset the path is used unchanged.
std::string root_path(const char *path)
{
    const char *root = std::getenv("RIXUTIL_ROOT");
    return std::string(root ? root : "") + path;
}

// @format needs exactly two %s, the first for @what and the second for OpenSSL's reason, which is
// empty when its error queue holds nothing. The result is false in every case, so a caller can
// write "return fail(...)" or "ok || fail(...)".
bool fail(GError **error, const char *format, const std::string &what)
{
    unsigned long code = ERR_get_error();
    char reason[256] = "";
    if (code)
        ERR_error_string_n(code, reason, sizeof reason);
    // The oldest queued error is the one reported; the others are dropped so that a later OpenSSL
    // call is not blamed for them.
    ERR_clear_error();
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, format, what.c_str(), reason);
    return false;
}

// The configured cipher names, checked by the library; in OpenSSL's two
// forms: TLS 1.3's suites and the older cipher list.
bool load_ciphers(SSL_CTX *context, GError **error)
{
    std::string path = root_path("/etc/rix-device-service/https.conf");
    GKeyFile *file = g_key_file_new();
    std::vector<char *> names;
    gchar **configured = nullptr;
    // The defaults apply only when there is no file. A file that cannot be parsed, or that lacks
    // the Ciphers key, is an error, so a mistake in it never quietly brings the default list back.
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        GError *local = nullptr;
        if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, &local) ||
            !(configured = g_key_file_get_string_list(file, "TLS", "Ciphers", nullptr, &local))) {
            g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s: %s", path.c_str(), local->message);
            g_error_free(local);
            g_key_file_unref(file);
            return false;
        }
        // names borrows these strings, so configured has to live until the check of the list has
        // returned. The key file may go earlier, since GLib hands out the list as a copy.
        for (gchar **name = configured; *name; name++)
            names.push_back(*name);
    } else {
        for (const char *name : kDefaultCiphers)
            names.push_back(const_cast<char *>(name));
    }
    g_key_file_unref(file);
    XsoapStringList list;
    list.size = static_cast<int>(names.size());
    list.items = names.data();
    char *joined = nullptr;
    // The whole list passes through this check before anything is set in the context. What comes
    // back in joined is one string with colons between the names.
    bool valid = xsoap_cipher_from_xml(&joined, &list) == 0;
    g_strfreev(configured);
    if (!valid) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA,
                    "%s names a cipher suite that is missing or that OpenSSL does not support", path.c_str());
        return false;
    }
    std::string suites, ciphers;
    gchar **split = g_strsplit(joined, ":", -1);
    // "TLS_AES_128_GCM_SHA256:ECDHE-RSA-AES128-GCM-SHA256" puts the first name into suites and the
    // second into ciphers. TLS 1.3's names start with "TLS_", those of the older list do not, and
    // OpenSSL takes the two through separate calls.
    for (gchar **name = split; *name; name++) {
        std::string &to = g_str_has_prefix(*name, "TLS_") ? suites : ciphers;
        to += (to.empty() ? "" : ":") + std::string(*name);
    }
    g_strfreev(split);
    g_free(joined);
    // A list without names of one protocol leaves that protocol out.
    bool ok = SSL_CTX_set_ciphersuites(context, suites.c_str()) == 1 &&
              (ciphers.empty() || SSL_CTX_set_cipher_list(context, ciphers.c_str()) == 1);
    // OpenSSL refuses an empty cipher list, so that call is skipped above and the context still
    // has the library's own TLS 1.2 list. Raising the minimum version keeps those unconfigured
    // ciphers from being negotiated.
    if (ok && ciphers.empty())
        ok = SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION) == 1;
    if (ok && suites.empty())
        ok = SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) == 1;
    return ok || fail(error, "the cipher suites of %s cannot be set: %s", path);
}

// The first certificate of the set, and the key beside it.
bool load_identity(SSL_CTX *context, GError **error)
{
    struct soap *soap = soap_new();
    XsoapCertificateSet *set = nullptr;
    std::string id;
    // The id is copied into a std::string because the set was made with the soap context, which is
    // released just below. An error, a missing context and an empty set all leave id empty and end
    // in the same message.
    if (soap && xsoap_certificate_to_xml(&set, soap, kHttpsCertificateSet) == 0 && set->certificates->size > 0)
        id = set->certificates->items[0];
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    if (id.empty()) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "the certificate set \"%s\" has no certificate",
                    kHttpsCertificateSet);
        return false;
    }
    std::string certificate = certificate_path(id);
    // The certificate goes in before the key, because the key is checked against the certificate
    // the context already holds.
    if (SSL_CTX_use_certificate_chain_file(context, certificate.c_str()) != 1)
        return fail(error, "the server certificate %s cannot be used: %s", certificate);
    std::string key = root_path("/etc/rix-device-service/https.key");
    struct stat status;
    // The mask 077 covers every permission bit of group and others: mode 0640 leaves 040 and is
    // refused, 0600 leaves 0 and passes. The owner must be the effective user of the process.
    if (stat(key.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & 077) ||
        status.st_uid != geteuid()) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                    "%s must be a file of this user that only its owner may read", key.c_str());
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1)
        return fail(error, "the key %s cannot be used with the certificate: %s", key);
    return true;
}

} // namespace

// One TLS connection: the client's socket and the pair's end that the
// front keeps.
struct TlsConnection {
    // -1 once close() has run; run() takes that as the sign to delete the connection.
    int tcp = -1;
    int plain = -1;
    SSL *ssl = nullptr;
    std::string to_plain; // decrypted, not yet handed to the server
    std::string to_tls;   // the server's answer, not yet encrypted
    bool wants_write = false; // the last TLS operation waits for the socket to take bytes
    bool server_done = false; // the server closed its end
    // Monotonic microseconds, meaningful only while server_done is set; kLinger is counted from
    // here.
    gint64 done_at = 0;       // when it did
    // Nothing more can be carried for this connection; pump() closes it before returning.
    bool broken = false;
};

// Everything the front's thread works with. Once the thread runs, the connections belong to it
// alone and need no lock; stop() touches them only after joining it. From outside, only stopping
// and wake are used while it runs.
struct TlsFront::State {
    Server *server = nullptr;
    SSL_CTX *context = nullptr;
    int listener = -1;
    int wake = -1;
    // Limits the open TLS connections and also serves as the listener's backlog.
    int max_connections = 0;
    std::string address;
    std::atomic<bool> stopping{false};
    std::vector<TlsConnection *> connections;
    GThread *thread = nullptr;

    void run();
    void accept_connections();
    void pump(TlsConnection *connection);
    void close(TlsConnection *connection);
};

// Takes every waiting client until accept4 has no more to give; the listener does not block, so
// the loop cannot hold up the other connections. Each client gets a socket pair: pair[0] stays
// here, pair[1] goes to the server.
void TlsFront::State::accept_connections()
{
    for (;;) {
        struct sockaddr_storage peer = {};
        socklen_t size = sizeof peer;
        int fd = accept4(listener, reinterpret_cast<struct sockaddr *>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        int pair[2];
        // The limit is tested first, so no pair is created for a client that is turned away. Such
        // a client is closed without an answer, as there is no TLS session to send one through.
        if (connections.size() >= static_cast<std::size_t>(max_connections) ||
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) {
            ::close(fd);
            continue;
        }
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto *connection = new TlsConnection;
        connection->tcp = fd;
        connection->plain = pair[0];
        connection->ssl = SSL_new(context);
        // The server has not been given pair[1] yet, so it is closed here; close() takes care of
        // the client's socket and pair[0].
        if (!connection->ssl || SSL_set_fd(connection->ssl, fd) != 1) {
            ::close(pair[1]);
            close(connection);
            delete connection;
            ERR_clear_error();
            continue;
        }
        // to_tls may grow and move in memory between a write that could not finish and its retry,
        // which OpenSSL refuses without the moving-buffer mode. Partial writes let pump() erase
        // what was taken and keep the rest.
        SSL_set_mode(connection->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        SSL_set_accept_state(connection->ssl);
        connections.push_back(connection);
        // From here on pair[1] is the server's, and this side no longer closes it.
        server->adopt(pair[1], peer, address);
    }
}

// Moves what it can in both directions without blocking.
void TlsFront::State::pump(TlsConnection *connection)
{
    // Set anew by each pump, so run() asks for POLLOUT only while the latest TLS operation needs
    // it.
    connection->wants_write = false;
    // A TLS record carries at most 16384 bytes of plaintext, so one SSL_read can empty a record
    // and leave no decrypted rest inside the session, where poll could not see it.
    char block[16384];
    // Client to server.
    while (!connection->broken && connection->to_plain.size() < kBuffer) {
        int count = SSL_read(connection->ssl, block, sizeof block);
        if (count > 0) {
            connection->to_plain.append(block, static_cast<std::size_t>(count));
            continue;
        }
        int reason = SSL_get_error(connection->ssl, count);
        if (reason == SSL_ERROR_WANT_WRITE)
            connection->wants_write = true;
        else if (reason != SSL_ERROR_WANT_READ)
            connection->broken = true; // the client closed, or spoke no acceptable TLS
        break;
    }
    // Runs even if the read above ended the connection, so that bytes decrypted before the client
    // left still go to the server.
    while (!connection->to_plain.empty()) {
        // MSG_NOSIGNAL turns a write to an end the server has closed into an error here, instead
        // of a SIGPIPE that would end the process.
        ssize_t sent = send(connection->plain, connection->to_plain.data(), connection->to_plain.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            // A full socket pair is no failure: the bytes stay in to_plain, and run() waits for
            // POLLOUT on the plain end.
            if (sent < 0 && errno != EAGAIN && errno != EINTR)
                connection->broken = true;
            break;
        }
        connection->to_plain.erase(0, static_cast<std::size_t>(sent));
    }
    // Server to client.
    while (!connection->server_done && connection->to_tls.size() < kBuffer) {
        ssize_t count = recv(connection->plain, block, sizeof block, 0);
        if (count > 0) {
            connection->to_tls.append(block, static_cast<std::size_t>(count));
            continue;
        }
        // A count of 0 means that the server closed its end. What is already in to_tls still has
        // to reach the client, so the connection goes on until it is sent or kLinger runs out.
        if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            connection->server_done = true;
            connection->done_at = g_get_monotonic_time();
        }
        break;
    }
    // The server may answer before the handshake is complete, for instance when its idle time runs
    // out; such bytes wait in to_tls until the session can encrypt them.
    while (!connection->broken && !connection->to_tls.empty() && SSL_is_init_finished(connection->ssl)) {
        int count = SSL_write(connection->ssl, connection->to_tls.data(), static_cast<int>(connection->to_tls.size()));
        if (count > 0) {
            connection->to_tls.erase(0, static_cast<std::size_t>(count));
            continue;
        }
        int reason = SSL_get_error(connection->ssl, count);
        if (reason == SSL_ERROR_WANT_WRITE)
            connection->wants_write = true;
        else if (reason != SSL_ERROR_WANT_READ)
            connection->broken = true;
        break;
    }
    // SSL_get_error also looks at the thread's error queue, and one thread serves all the
    // connections, so an entry left here could make a healthy one look broken.
    ERR_clear_error();
    if (connection->server_done && connection->to_tls.empty() && !connection->broken) {
        SSL_shutdown(connection->ssl); // best effort: the connection ends either way
        connection->broken = true;
    }
    if (connection->broken)
        close(connection);
}

// Frees the session and both sockets but not the object, so that run() can erase it later without
// upsetting its indexes. A second call does nothing, since each member is reset.
void TlsFront::State::close(TlsConnection *connection)
{
    if (connection->ssl)
        SSL_free(connection->ssl);
    connection->ssl = nullptr;
    if (connection->tcp >= 0)
        ::close(connection->tcp);
    if (connection->plain >= 0)
        ::close(connection->plain);
    connection->tcp = connection->plain = -1;
    ERR_clear_error();
}

// Each turn builds the poll set, pumps the ready connections, accepts new ones and then sweeps out
// the closed ones. The order matters, because the poll entries match connections by position.
void TlsFront::State::run()
{
    std::vector<struct pollfd> fds;
    while (!stopping) {
        fds.clear();
        fds.push_back({listener, POLLIN, 0});
        fds.push_back({wake, POLLIN, 0});
        // A socket with nothing to wait for is left out (-1): poll reports a
        // hang-up whatever it is asked, and the server's end, once it is
        // closed, would be ready at every turn while the client does not take
        // the rest of its answer.
        for (TlsConnection *connection : connections) {
            short tcp = static_cast<short>((connection->to_plain.size() < kBuffer ? POLLIN : 0) |
                                           (connection->wants_write ? POLLOUT : 0));
            short plain =
                static_cast<short>((!connection->server_done && connection->to_tls.size() < kBuffer ? POLLIN : 0) |
                                   (connection->to_plain.empty() ? 0 : POLLOUT));
            fds.push_back({tcp ? connection->tcp : -1, tcp, 0});
            fds.push_back({plain ? connection->plain : -1, plain, 0});
        }
        // After a failed poll the revents mean nothing, so the turn is dropped. The timeout of
        // 1000 ms brings the sweep below round each second even when no socket stirs.
        if (poll(fds.data(), fds.size(), 1000) < 0)
            continue;
        // Reading sets the eventfd's counter back to 0; left unread it would end every later poll
        // at once.
        if (fds[1].revents) {
            uint64_t count;
            ssize_t ignored = read(wake, &count, sizeof count);
            (void)ignored;
        }
        // Connection 0 has entries 2 and 3, connection 1 has 4 and 5. pump() may close a
        // connection but does not remove it, so the positions hold through the loop; clients
        // accepted afterwards have no entries until the next turn.
        for (std::size_t i = 0; i < connections.size(); i++)
            if (fds[2 + 2 * i].revents || fds[3 + 2 * i].revents)
                pump(connections[i]);
        if (fds[0].revents & POLLIN)
            accept_connections();
        gint64 now = g_get_monotonic_time();
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->tcp >= 0 && (*it)->server_done && now - (*it)->done_at > kLinger)
                close(*it);
            if ((*it)->tcp >= 0) {
                ++it;
                continue;
            }
            delete *it;
            it = connections.erase(it);
        }
    }
}

TlsFront::~TlsFront()
{
    stop();
}

// Builds everything in a local State and stores it in state_ only once the thread runs, so that
// after a failure stop() finds nothing to undo.
bool TlsFront::start(Server *server, int port, int max_connections, GError **error)
{
    auto *state = new State;
    state->server = server;
    state->max_connections = max_connections;
    state->context = SSL_CTX_new(TLS_server_method());
    // The floor is set before load_ciphers(), which may raise it to TLS 1.3 when the configuration
    // names no older cipher.
    bool ok = state->context && SSL_CTX_set_min_proto_version(state->context, TLS1_2_VERSION) == 1;
    if (!ok)
        fail(error, "%sno TLS context: %s", "");
    else
        ok = load_ciphers(state->context, error) && load_identity(state->context, error);
    if (ok) {
        SSL_CTX_set_options(state->context, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
        state->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        int on = 1;
        setsockopt(state->listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        struct sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ok = state->listener >= 0 &&
             bind(state->listener, reinterpret_cast<struct sockaddr *>(&address), sizeof address) == 0 &&
             listen(state->listener, max_connections) == 0 &&
             getsockname(state->listener, reinterpret_cast<struct sockaddr *>(&address), &size) == 0;
        if (!ok)
            g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "cannot bind 127.0.0.1:%d: %s", port,
                        g_strerror(errno));
        // getsockname has overwritten the address with the bound one, so a @port of 0 yields the
        // port the kernel chose.
        port_ = ntohs(address.sin_port);
    }
    if (!ok) {
        if (state->listener >= 0)
            ::close(state->listener);
        SSL_CTX_free(state->context);
        delete state;
        return false;
    }
    state->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Must be complete before the thread starts, as the thread passes it to the server with each
    // connection.
    state->address = "https://127.0.0.1:" + std::to_string(port_);
    state->thread = g_thread_try_new("tls", [](gpointer self) -> gpointer {
        static_cast<State *>(self)->run();
        return nullptr;
    }, state, error);
    if (!state->thread) {
        g_prefix_error(error, "cannot start a thread: ");
        ::close(state->wake);
        ::close(state->listener);
        SSL_CTX_free(state->context);
        delete state;
        return false;
    }
    state_ = state;
    return true;
}

void TlsFront::stop()
{
    if (!state_)
        return;
    // The flag is set before the wake-up. The other way round, the thread could wake, see no flag
    // and sleep for up to another second.
    state_->stopping = true;
    uint64_t one = 1;
    ssize_t ignored = write(state_->wake, &one, sizeof one);
    (void)ignored;
    // Only after the join may the connections, the sockets and the context be released, since the
    // thread uses them until it ends.
    g_thread_join(state_->thread);
    for (TlsConnection *connection : state_->connections) {
        state_->close(connection);
        delete connection;
    }
    ::close(state_->listener);
    ::close(state_->wake);
    SSL_CTX_free(state_->context);
    delete state_;
    state_ = nullptr;
}

} // namespace rixdevice
