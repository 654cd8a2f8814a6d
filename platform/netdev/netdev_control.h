/* SPDX-License-Identifier: MIT */
/* Test control of the network-device query stand-in: make a call fail,
 * report a chosen MTU, and see which calls were made, with what and on which
 * thread. Not part of the platform's own interface. */
#ifndef NETDEV_CONTROL_H
#define NETDEV_CONTROL_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    NETDEV_CALL_INIT,
    NETDEV_CALL_GET_DEVICE_BY_NAME,
    NETDEV_CALL_DEVICE_GET_MTU,
    NETDEV_CALL_DEVICE_FREE,
    NETDEV_CALL_DEINIT,
} NetdevCall;

typedef struct {
    NetdevCall call;
    char device[32]; /* the interface name the call was about ("" if none) */
    int result;      /* what the call returned (0 for the void calls) */
    pid_t thread;    /* the kernel thread id of the caller */
} NetdevCallRecord;

/* Clears failures, the chosen MTU and the call record. */
void netdev_control_reset(void);

/* Makes every later @call return @result instead of doing its work (0 lets
 * it work again). Only the calls that return a value can fail. */
void netdev_control_set_result(NetdevCall call, int result);

/* Makes net_device_get_mtu report @mtu (negative values included) instead of
 * the kernel's value, until netdev_control_use_kernel_mtu. */
void netdev_control_set_mtu(int mtu);
void netdev_control_use_kernel_mtu(void);

/* Copies up to @max of the calls recorded since the last take or reset,
 * oldest first, into @records, drops them, and returns how many there were
 * in all. */
size_t netdev_control_take_calls(NetdevCallRecord *records, size_t max);

/* How often the library is open now (net_init calls not yet closed), and how
 * many device handles are alive. */
int netdev_control_open_count(void);
int netdev_control_live_devices(void);

#ifdef __cplusplus
}
#endif

#endif /* NETDEV_CONTROL_H */
