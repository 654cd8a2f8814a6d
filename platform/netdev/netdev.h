/* SPDX-License-Identifier: MIT */
/* Network-device query library (stand-in): looks up the camera's network
 * interfaces and reads their settings from the kernel.
 *
 * Every call but net_device_free and net_deinit returns 0 on success and a
 * negative errno value on failure. net_init and net_deinit nest: the library
 * stays open until each net_init has been matched by a net_deinit. All calls
 * may be made from any thread. */
#ifndef NETDEV_H
#define NETDEV_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NetDevice NetDevice;

/* Opens the library. */
int net_init(void);

/* Closes what net_init opened. */
void net_deinit(void);

/* Looks up the interface @name; on success *@device receives a handle that
 * net_device_free releases. -ENODEV if there is no such interface, -EINVAL
 * for a NULL argument, -EBADF if the library is not open. */
int net_get_device_by_name(const char *name, NetDevice **device);

/* Stores the interface's MTU, as the kernel reports it, in *@mtu. */
int net_device_get_mtu(NetDevice *device, int *mtu);

/* Releases @device (NULL is ignored). */
void net_device_free(NetDevice *device);

#ifdef __cplusplus
}
#endif

#endif /* NETDEV_H */
