/* SPDX-License-Identifier: MIT */
/* Who may call what. The operations that ONVIF classes as pre-authentication
 * are served to anybody; every other one needs a WS-Security UsernameToken
 * with a password digest (Base64 of SHA-1 over nonce, creation time and
 * password) of a user of the users file whose level the operation's access
 * class allows. Nothing else is taken: no clear-text password, no token
 * without a nonce (at most 64 bytes) or creation time, none created more
 * than five minutes before or after now, and none whose nonce was seen
 * already. A refused request gets the ONVIF not-authorized fault, and a
 * line in the log (refusal_log.h). */
#pragma once

struct soap;

namespace rixdevice {

class Users;

// ONVIF's access classes, each with the lowest user level that it allows,
// in the order of those levels.
enum class Access {
    PreAuthentication,   // anybody
    ReadSystem,          // User and above
    ReadSystemSensitive, // Operator and above
    Actuate,             // Operator and above
    ReadSystemSecret,    // Administrator
    WriteSystem,         // Administrator
    Unrecoverable,       // Administrator
    // Any valid user; the operation's class in the table of security.cpp
    // raises it where ONVIF asks for more.
    User = ReadSystem,
};

class ReplayStore;

// Sets the users that tokens are checked against and the store of the
// nonces seen; before the first request.
void set_users(const Users *users);
void set_replay_store(ReplayStore *replays);

// Names the operation that @soap serves now, by the qualified name of the
// request's body element.
void begin_operation(struct soap *soap, const char *element);

// Checks the request of @soap for an operation of class @access. Returns
// SOAP_OK, or SOAP_FAULT with the not-authorized fault built in @soap. The
// request's SOAP header is dropped either way: the answer carries only the
// WS-Addressing header that answers it (see addressing.h).
int authorize(struct soap *soap, Access access);

} // namespace rixdevice
