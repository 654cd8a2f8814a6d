/* SPDX-License-Identifier: MIT */
/* Freeing a record that rix_services_get_services handed out: its texts and
 * the record itself, each with g_free. */
#pragma once

#include "rixutil.h"

namespace rixtest {

inline void free_service_record(RixServiceInfo *info)
{
    g_free(info->namespace_uri);
    g_free(info->quorb_xaddr);
    g_free(info->onvif_xaddr);
    g_free(info->capabilities);
    g_free(info);
}

} // namespace rixtest
