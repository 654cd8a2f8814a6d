// SPDX-License-Identifier: MIT
/* The fixed address paths of the services, and the URLs of a request built
 * from its scheme-and-address text. */
#include "rixutil.h"

#include "precondition.h"

namespace {

constexpr char kDeviceServicePath[] = "/onvif/device_service";
// Five of the getters below return this one path, so a change here moves all of those services
// together; only the device service has its own.
constexpr char kServicesPath[] = "/onvif/services";

} // namespace

extern "C" {

const char *rix_util_device_xaddr_path(void) noexcept
{
    return kDeviceServicePath;
}

const char *rix_util_media_xaddr_path(void) noexcept
{
    return kServicesPath;
}

const char *rix_util_event_xaddr_path(void) noexcept
{
    return kServicesPath;
}

const char *rix_util_imaging_xaddr_path(void) noexcept
{
    return kServicesPath;
}

const char *rix_util_ptz_xaddr_path(void) noexcept
{
    return kServicesPath;
}

const char *rix_util_analytics_xaddr_path(void) noexcept
{
    return kServicesPath;
}

char *rix_util_build_http_url(struct soap *soap, const char *path) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(soap != NULL, nullptr);

    // g_string_new takes NULL as an empty text, so a context without a stored address yields just
    // the path.
    GString *url = g_string_new(rix_get_wsscheme_addr_userdata(soap));
    if (path)
        g_string_append(url, path);
    else
        g_return_if_fail_warning(nullptr, __func__, "path != NULL");
    // FALSE keeps the character buffer and hands it to the caller, who releases it with g_free.
    return g_string_free(url, FALSE);
}

} // extern "C"
