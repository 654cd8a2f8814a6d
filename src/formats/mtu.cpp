// SPDX-License-Identifier: MIT
/* The MTU of a network interface, read through the camera's network-device
 * query library, which is opened and closed around every query. */
#include "rixutil.h"

#include <netdev.h>

#include "log.h"

extern "C" {

int rix_util_get_mtu(const char *device_name) noexcept
{
    if (!device_name)
        return -1;
    if (net_init() != 0)
        return -1;
    NetDevice *device = nullptr;
    if (net_get_device_by_name(device_name, &device) != 0) {
        net_deinit();
        return -1;
    }
    int mtu = -1;
    int result;
    if (net_device_get_mtu(device, &mtu) != 0) {
        RIX_LOG_WARNING("%sFailed to get MTU value");
        result = -1;
    } else if (mtu < 0) {
        RIX_LOG_WARNING("%sMTU value out of range");
        result = -1;
    } else {
        result = mtu;
    }
    net_device_free(device);
    net_deinit();
    return result;
}

} // extern "C"
