/* The storage service "com.zorv.Storage" (storage.cpp): where each storage
 * is mounted. Its store is reached through Simulator::set_storage and the
 * functions beside it. */
#pragma once

#include <string>

#include <glib.h>

namespace rixsim {

constexpr const char *kStorageBusName = "com.zorv.Storage";
constexpr const char *kStoragePath = "/com/zorv/Storage";
constexpr const char *kStorageInterface = "com.zorv.Storage";
// The error GetStorageInfo answers for a storage it does not know.
constexpr const char *kStorageUnknown = "com.zorv.Storage.Error.UnknownStorage";

// One storage of the storage service.
struct Storage {
    std::string id;
    std::string mount_dir;
    std::string status = "mounted";
    bool writable = true;
    guint64 size = 0;
    guint64 free = 0;
};

} // namespace rixsim
