// SPDX-License-Identifier: MIT
#include "onvif/device_information.h"

#include <glib.h>

#include "onvif/operation_support.h"
#include "rixutil.h"

namespace rixdevice {

namespace {

// The batch read hands the parameter service's reply on as it came: a
// parameter that does not exist is there with this text, the service's own
// answer, in place of a value. It is never a value to show a client.
constexpr const char *kNotAvailable = "Param Not Available";

} // namespace

int read_device_information(struct soap *soap, DeviceInformation &information)
{
    const char *names[] = {"root.Brand.Brand", "root.Brand.ProdShortName", "root.Properties.Firmware.Version",
                           "root.Properties.System.SerialNumber", "root.Properties.System.HardwareID", nullptr};
    char **fields[] = {&information.manufacturer, &information.model, &information.firmware_version,
                       &information.serial_number, &information.hardware_id};
    GVariant *values = rix_util_get_parameters(const_cast<gchar **>(names));
    const char *missing = nullptr;
    bool out_of_memory = false;
    // The reply's type is the service's: test it before looking into it.
    if (!values || !g_variant_is_of_type(values, G_VARIANT_TYPE("a{ss}"))) {
        missing = "The device parameters cannot be read";
    } else {
        for (int i = 0; names[i] && !missing && !out_of_memory; i++) {
            const char *value = nullptr;
            if (!g_variant_lookup(values, names[i], "&s", &value) || g_str_equal(value, kNotAvailable))
                missing = names[i];
            else
                out_of_memory = !(*fields[i] = xsoap_strdup(soap, value));
        }
    }
    if (values)
        g_variant_unref(values);
    if (out_of_memory)
        return SOAP_EOM;
    if (!missing)
        return SOAP_OK;
    gchar *text = g_str_has_prefix(missing, "root.") ? g_strdup_printf("The device parameter %s cannot be read", missing)
                                                    : g_strdup(missing);
    soap_fault_generic(soap, kActionFailedRow, text);
    g_free(text);
    return SOAP_FAULT;
}

} // namespace rixdevice
