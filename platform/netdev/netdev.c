/* SPDX-License-Identifier: MIT */
/* Network-device query stand-in: the real MTU of a real interface, read with
 * the SIOCGIFMTU ioctl, and a test control to make calls fail and record
 * them. */
#define _GNU_SOURCE
#include "netdev.h"
#include "netdev_control.h"

#include <errno.h>
#include <net/if.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

/* Answers interface lookups and MTU queries from the kernel, and lets a test override the answers
   and read back the calls. One mutex guards the open count, the shared datagram socket, the forced
   results and the call record. The first successful net_init opens the socket, net_device_get_mtu
   sends its ioctl through it, and the net_deinit that brings the count to zero closes it. A handle
   holds just a copy of the interface name, so each MTU query asks the kernel anew. Calls are
   recorded whether they succeed or fail. */
struct NetDevice {
    char name[IF_NAMESIZE];
};

#define MAX_RECORDS 1024
#define CALL_KINDS (NETDEV_CALL_DEINIT + 1)

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int open_count;
static int control_socket = -1;
static int live_devices;
/* Indexed by NetdevCall; 0 lets the call do its work, any other value is returned in its place. */
static int forced_result[CALL_KINDS];
static int forced_mtu_set;
static int forced_mtu;
static NetdevCallRecord records[MAX_RECORDS];
static size_t record_count; /* all calls since the last take; only MAX_RECORDS kept */

/* Called with the lock held. */
static void record(NetdevCall call, const char *device, int result)
{
    /* The oldest calls are kept: once the array is full, later ones are counted but not stored. */
    if (record_count < MAX_RECORDS) {
        NetdevCallRecord *r = &records[record_count];
        r->call = call;
        r->device[0] = '\0';
        if (device) {
            /* strncpy adds no terminator when the name fills the space, so the last byte is set by
               hand. A 40-character name is recorded as its first 31 characters. */
            strncpy(r->device, device, sizeof r->device - 1);
            r->device[sizeof r->device - 1] = '\0';
        }
        r->result = result;
        r->thread = gettid();
    }
    record_count++;
}

int net_init(void)
{
    pthread_mutex_lock(&lock);
    int result = forced_result[NETDEV_CALL_INIT];
    /* Nested calls share the socket that the first one opened. A forced or real failure leaves
       open_count as it was, so a failed net_init needs no net_deinit. */
    if (result == 0 && open_count == 0) {
        control_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (control_socket < 0)
            result = -errno;
    }
    if (result == 0)
        open_count++;
    record(NETDEV_CALL_INIT, NULL, result);
    pthread_mutex_unlock(&lock);
    return result;
}

void net_deinit(void)
{
    pthread_mutex_lock(&lock);
    /* A surplus call finds the count at 0 and is recorded without closing anything. */
    if (open_count > 0 && --open_count == 0) {
        close(control_socket);
        control_socket = -1;
    }
    record(NETDEV_CALL_DEINIT, NULL, 0);
    pthread_mutex_unlock(&lock);
}

int net_get_device_by_name(const char *name, NetDevice **device)
{
    pthread_mutex_lock(&lock);
    int result = forced_result[NETDEV_CALL_GET_DEVICE_BY_NAME];
    if (result == 0) {
        if (!name || !device)
            result = -EINVAL;
        else if (open_count == 0)
            result = -EBADF;
        else if (strlen(name) >= IF_NAMESIZE || if_nametoindex(name) == 0)
            result = -ENODEV;
    }
    /* The length check above keeps the name below IF_NAMESIZE, terminator included, so the strcpy
       below fits the handle. */
    if (result == 0) {
        NetDevice *d = calloc(1, sizeof *d);
        if (!d) {
            result = -ENOMEM;
        } else {
            strcpy(d->name, name);
            *device = d;
            live_devices++;
        }
    }
    record(NETDEV_CALL_GET_DEVICE_BY_NAME, name, result);
    pthread_mutex_unlock(&lock);
    return result;
}

int net_device_get_mtu(NetDevice *device, int *mtu)
{
    pthread_mutex_lock(&lock);
    int result = forced_result[NETDEV_CALL_DEVICE_GET_MTU];
    if (result == 0 && (!device || !mtu))
        result = -EINVAL;
    else if (result == 0 && open_count == 0)
        result = -EBADF;
    if (result == 0) {
        /* A chosen MTU replaces just the kernel query; the argument and open checks above still
           apply. */
        if (forced_mtu_set) {
            *mtu = forced_mtu;
        } else {
            struct ifreq request;
            memset(&request, 0, sizeof request);
            strcpy(request.ifr_name, device->name);
            if (ioctl(control_socket, SIOCGIFMTU, &request) < 0)
                result = -errno;
            else
                *mtu = request.ifr_mtu;
        }
    }
    record(NETDEV_CALL_DEVICE_GET_MTU, device ? device->name : NULL, result);
    pthread_mutex_unlock(&lock);
    return result;
}

void net_device_free(NetDevice *device)
{
    pthread_mutex_lock(&lock);
    /* The name is copied into the record before the handle is freed below. */
    record(NETDEV_CALL_DEVICE_FREE, device ? device->name : NULL, 0);
    if (device)
        live_devices--;
    pthread_mutex_unlock(&lock);
    free(device);
}

void netdev_control_reset(void)
{
    pthread_mutex_lock(&lock);
    /* The open count, the socket and the live handles are left alone, since callers may still hold
       them. */
    memset(forced_result, 0, sizeof forced_result);
    forced_mtu_set = 0;
    record_count = 0;
    pthread_mutex_unlock(&lock);
}

void netdev_control_set_result(NetdevCall call, int result)
{
    /* The value indexes forced_result, so one outside the enum is dropped here. */
    if ((int)call < 0 || (int)call >= CALL_KINDS)
        return;
    pthread_mutex_lock(&lock);
    forced_result[call] = result;
    pthread_mutex_unlock(&lock);
}

void netdev_control_set_mtu(int mtu)
{
    pthread_mutex_lock(&lock);
    forced_mtu_set = 1;
    forced_mtu = mtu;
    pthread_mutex_unlock(&lock);
}

void netdev_control_use_kernel_mtu(void)
{
    pthread_mutex_lock(&lock);
    forced_mtu_set = 0;
    pthread_mutex_unlock(&lock);
}

size_t netdev_control_take_calls(NetdevCallRecord *out, size_t max)
{
    pthread_mutex_lock(&lock);
    /* With 1500 calls recorded and @max 100, kept is 1024, copied is 100 and the return value is
       1500; the calls not copied are dropped too. */
    size_t kept = record_count < MAX_RECORDS ? record_count : MAX_RECORDS;
    size_t copied = kept < max ? kept : max;
    if (copied > 0)
        memcpy(out, records, copied * sizeof *out);
    size_t total = record_count;
    record_count = 0;
    pthread_mutex_unlock(&lock);
    return total;
}

int netdev_control_open_count(void)
{
    pthread_mutex_lock(&lock);
    int count = open_count;
    pthread_mutex_unlock(&lock);
    return count;
}

int netdev_control_live_devices(void)
{
    pthread_mutex_lock(&lock);
    int count = live_devices;
    pthread_mutex_unlock(&lock);
    return count;
}
