/* Who may call what: the operations that ONVIF classes as pre-authentication
 * are served to anybody; every other operation needs a WS-Security
 * UsernameToken whose password digest matches a user of the configuration
 * (checked by gSOAP's WS-Security plugin, which also refuses a missing or
 * stale nonce, a creation time too far in the future, and a replayed
 * token), and is otherwise answered with the ONVIF not-authorized fault. */
#pragma once

struct soap;

namespace rixdevice {

class Users;

enum class Access { PreAuthentication, User };

// Sets the users that tokens are checked against; before the first request.
void set_users(const Users *users);

// Checks the request of @soap for an operation of class @access. Returns
// SOAP_OK, or SOAP_FAULT with the not-authorized fault built in @soap. The
// request's SOAP header is dropped either way: the answer carries none.
int authorize(struct soap *soap, Access access);

} // namespace rixdevice
