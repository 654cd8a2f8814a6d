/* SPDX-License-Identifier: MIT */
/* Storage tests on the simulated camera. The library's path cache lives as
 * long as the test program, so every test makes its own default storage with
 * a name not used before: its first path request then sees a change. */
#pragma once

#include <string>

#include "bus_environment.h"
#include "glib_holders.h"
#include "parameters.h"
#include "storage.h"
#include "take_text.h"

namespace rixtest {

constexpr const char *kDefaultStorageParameter = "root.Recording.DefaultDiskId";

class StorageTest : public SimTest {
protected:
    // A new storage mounted at "/mnt/<id>", made the default; its id.
    std::string new_default_storage()
    {
        static int serial = 0;
        std::string id = "DISK" + std::to_string(++serial);
        rixsim::set_storage(sim, {id, "/mnt/" + id});
        rixsim::set_parameter(sim, kDefaultStorageParameter, id);
        return id;
    }

    size_t lookups() const { return sim.count_calls(rixsim::kStorageInterface, "GetStorageInfo"); }
};

} // namespace rixtest
