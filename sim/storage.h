/* SPDX-License-Identifier: MIT */
/* The storage service "com.zorv.Storage" (storage.cpp): where each storage
 * is mounted, from a store of storages that tests change at will.
 *
 *     rixsim::set_storage(sim, {"SD_DISK", "/var/spool/storage/SD_DISK"});
 *
 * Any thread, like the rest of the simulator. */
#pragma once

#include <optional>
#include <string>

#include <glib.h>

#include "simulator.h"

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

// Adds @storage, or replaces the storage of the same id.
void set_storage(Simulator &sim, const Storage &storage);
void remove_storage(Simulator &sim, const std::string &id);
std::optional<Storage> storage(const Simulator &sim, const std::string &id);

} // namespace rixsim
