/* SPDX-License-Identifier: MIT */
/* The capabilities of the daemon's services, as their GetServiceCapabilities
 * operations answer them and as GetServices lists them: records built in a
 * gSOAP context's memory, counted anew on the camera at every call. */
#pragma once

struct soap;
struct tds__DeviceServiceCapabilities;
struct tmd__Capabilities;
struct trt__Capabilities;

namespace rixdevice {

// What the probes find: whether the camera has a usable PTZ camera, and its
// number of audio sources (0 when the audio service is switched off).
bool ptz_offered();
int audio_sources();

// Each NULL when context memory runs out.
struct tds__DeviceServiceCapabilities *device_service_capabilities(struct soap *soap);
struct tmd__Capabilities *device_io_service_capabilities(struct soap *soap);
struct trt__Capabilities *media_service_capabilities(struct soap *soap);

} // namespace rixdevice
