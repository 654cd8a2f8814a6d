/* SPDX-License-Identifier: MIT */
/* The soak's camera: the simulated camera's scenario, the files below the
 * soak's RIXUTIL_ROOT, the registered services, and what the families
 * compare their answers with. */
#pragma once

#include <string>
#include <vector>

#include <ws_conf.h>

#include "parameters.h"
#include "simulator.h"
#include "storage.h"

namespace soak {

constexpr const char *kParameter = "root.Soak.Value";
constexpr const char *kParameterValue = "soak";
constexpr const char *kWritable = "root.Soak.Written";
constexpr const char *kStorageId = "SD_DISK";
constexpr const char *kMountDir = "/mnt/SD_DISK";
constexpr const char *kPropertyBus = "com.zorv.Soak";
constexpr const char *kPropertyPath = "/com/zorv/Soak";
constexpr const char *kPropertyInterface = "com.zorv.Soak.Thing";
constexpr int kRegisteredServices = 3;
constexpr unsigned kInput = 0;
constexpr unsigned kBistableRelay = 1;
constexpr unsigned kMonostableRelay = 2;
constexpr const char *kCertificateSet = "https";
constexpr int kPtzCameras = 2;

// Two names that this machine's OpenSSL supports, taken at the start.
extern std::vector<std::string> cipher_names;
// The server certificate's PEM text and its body in one line.
extern std::string server_pem, server_base64;
// The media configuration's store, open for the whole run.
extern WsConf *media_store;

// The simulated camera's parameters, storage, properties, ports, audio,
// lens selection and PTZ, after a reset.
void set_scenario(rixsim::Simulator &sim);

// The certificate-set store below @root and the texts the PEM and cipher
// families compare with.
void fill_certificate_store(const std::string &root);

// The media configuration below @root, opened as media_store, and an empty
// library configuration.
void fill_media_configuration(const std::string &root);

// Sets RIXUTIL_ROOT to @root and registers kRegisteredServices services.
void register_services(const std::string &root);
void unregister_services();

} // namespace soak
