/* SPDX-License-Identifier: MIT */
/* The daemon's entries in the service registry: the device, device-IO and
 * media services, each with a producer that serialises its capabilities. */
#pragma once

#include <string>

namespace rixdevice {

// Queues the registration as a start-up function; @address is the start of
// the services' URLs ("http://127.0.0.1:PORT").
void queue_service_registration(const std::string &address);
// Removes the registry files written by the registration.
void unregister_services();

} // namespace rixdevice
