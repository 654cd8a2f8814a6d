/* SPDX-License-Identifier: MIT */
/* What the bare server does in its same-work mode, written as a daemon's
 * developer would without librixutil: the UsernameToken check (password
 * digest with OpenSSL's SHA-1, the creation time within five minutes, each
 * nonce taken once) and the D-Bus calls of the device service's answers,
 * made with GDBus on the system bus, which it holds. */
#pragma once

#include <string>

struct soap;
struct _tds__GetDeviceInformationResponse;
struct _tds__GetRelayOutputsResponse;

namespace rixbare {

// Loads the users (name=password in any group) of @path and takes the
// system bus; false, with a message on stderr, when either fails.
bool start_same_work(const char *path);
// Whether start_same_work succeeded: the server then does the same work.
bool same_work();

// Whether the request of @soap carries a valid token of a known user.
bool token_is_valid(struct soap *soap);

// The device information from one GetParameters call; false on failure.
bool read_device_information(struct soap *soap, struct _tds__GetDeviceInformationResponse *response);
// The relays and their settings, from the calls the library makes for
// them; false on failure.
bool read_relay_outputs(struct soap *soap, struct _tds__GetRelayOutputsResponse *response);

} // namespace rixbare
