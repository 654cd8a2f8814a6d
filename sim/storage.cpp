// SPDX-License-Identifier: MIT
/* The storage service "com.zorv.Storage" and its store. */
#include "storage.h"

#include <map>

namespace rixsim {

namespace {

struct Storages {
    std::map<std::string, Storage> by_id;
};

const char *const kMethods =
    "<method name='GetStorageInfo'>"
    "<arg name='id' type='s' direction='in'/>"
    "<arg name='id' type='s' direction='out'/>"
    "<arg name='status' type='s' direction='out'/>"
    "<arg name='mount_dir' type='s' direction='out'/>"
    "<arg name='writable' type='b' direction='out'/>"
    "<arg name='size' type='t' direction='out'/>"
    "<arg name='free' type='t' direction='out'/>"
    "</method>";

void handle(Simulator &sim, GDBusMethodInvocation *invocation, const char *, GVariant *parameters)
{
    const char *id = nullptr;
    g_variant_get(parameters, "(&s)", &id);
    std::optional<Storage> storage = rixsim::storage(sim, id);
    if (!storage) {
        g_dbus_method_invocation_return_dbus_error(invocation, kStorageUnknown,
                                                   (std::string("Unknown storage ") + id).c_str());
        return;
    }
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(sssbtt)", storage->id.c_str(), storage->status.c_str(),
                                  storage->mount_dir.c_str(), storage->writable, storage->size, storage->free));
}

void reset(Simulator &sim)
{
    auto lock = sim.lock();
    sim.state<Storages>() = {};
}

} // namespace

void add_storage_service(Simulator &sim)
{
    sim.add_service({kStorageBusName, kStoragePath, kStorageInterface, kMethods, handle, reset, nullptr});
}

void set_storage(Simulator &sim, const Storage &storage)
{
    auto lock = sim.lock();
    sim.state<Storages>().by_id[storage.id] = storage;
}

void remove_storage(Simulator &sim, const std::string &id)
{
    auto lock = sim.lock();
    sim.state<Storages>().by_id.erase(id);
}

std::optional<Storage> storage(const Simulator &sim, const std::string &id)
{
    auto lock = sim.lock();
    const auto &storages = sim.state<Storages>().by_id;
    auto it = storages.find(id);
    if (it == storages.end())
        return std::nullopt;
    return it->second;
}

} // namespace rixsim
