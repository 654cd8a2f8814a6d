/* SPDX-License-Identifier: MIT */
/* The camera's network interface as GetNetworkInterfaces reports it: its
 * hardware address, state and IPv4 addresses from the kernel, its MTU through
 * the camera's network-device query and its link speed and duplex through the
 * privileged system operations (both librixutil). Which interface that is,
 * is the service's option (eth0 unless --interface names another). */
#pragma once

#include <string>

struct soap;
struct tt__NetworkInterface;

namespace rixdevice {

// Before the first request.
void set_network_interface(const std::string &name);

// The interface in @soap's memory, in *@interface: SOAP_OK; SOAP_FAULT with
// the fault built in @soap when the kernel has no interface of that name;
// SOAP_EOM when context memory runs out.
int describe_network_interface(struct soap *soap, struct tt__NetworkInterface **interface);

} // namespace rixdevice
