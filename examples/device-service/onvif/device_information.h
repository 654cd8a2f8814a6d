/* SPDX-License-Identifier: MIT */
/* The device's identity for GetDeviceInformation: five device parameters
 * read with one batch read of the parameter service, not five calls one
 * after another. */
#pragma once

struct soap;

namespace rixdevice {

struct DeviceInformation {
    char *manufacturer = nullptr;
    char *model = nullptr;
    char *firmware_version = nullptr;
    char *serial_number = nullptr;
    char *hardware_id = nullptr;
};

// Fills @information with texts in @soap's context memory: SOAP_OK;
// SOAP_FAULT, with the action-failed fault built in @soap, when the service
// cannot be read, its answer is not a name-to-value map, or a parameter is
// missing from it; SOAP_EOM when context memory runs out.
int read_device_information(struct soap *soap, DeviceInformation &information);

} // namespace rixdevice
