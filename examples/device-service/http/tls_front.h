/* SPDX-License-Identifier: MIT */
/* HTTPS beside HTTP. A listener of its own takes TLS connections on a
 * loopback port; one thread carries each one's bytes between the TLS
 * session and a socket pair whose other end the HTTP server adopts as if
 * the client had connected to it in the clear. So every request over TLS
 * goes through the same framing, deadlines and connection limits as one
 * over HTTP (a client that never finishes its handshake is an idle
 * connection there, closed after the idle time), and is answered with the
 * service's https:// address.
 *
 * The server certificate is the first certificate of the camera's
 * certificate set "https" (read through librixutil), its key the file
 * ROOT/etc/rix-device-service/https.key, refused unless only its owner may
 * read it. Only TLS 1.2 and later are spoken, with the cipher suites named
 * in ROOT/etc/rix-device-service/https.conf ([TLS] Ciphers=NAME;...) or,
 * without that file, a default list of forward-secret AEAD suites; every
 * name is checked with librixutil against what the local OpenSSL supports
 * before the listener opens. */
#pragma once

#include <string>

#include <glib.h>

namespace rixdevice {

class Server;

class TlsFront {
public:
    TlsFront() = default;
    ~TlsFront();
    TlsFront(const TlsFront &) = delete;
    TlsFront &operator=(const TlsFront &) = delete;

    // Loads the certificate, key and cipher list, binds 127.0.0.1:@port and
    // starts the thread, handing connections to @server. FALSE with @error
    // set when any of that fails.
    bool start(Server *server, int port, int max_connections, GError **error);
    int port() const { return port_; }
    // Closes every TLS connection and joins the thread; harmless when not
    // started. Before the server stops.
    void stop();

private:
    struct State;
    State *state_ = nullptr;
    int port_ = 0;
};

} // namespace rixdevice
