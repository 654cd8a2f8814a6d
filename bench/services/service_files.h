/* SPDX-License-Identifier: MIT */
/* Registries of service files for the listing benchmarks: one root per
 * size below a temporary folder, each holding that many registry files
 * written through rix_services_register_service. */
#pragma once

#include <glib.h>

#include <map>
#include <string>

#include "rixutil.h"

namespace rixbench {

class ServiceRegistries {
public:
    ServiceRegistries();
    ~ServiceRegistries();
    ServiceRegistries(const ServiceRegistries &) = delete;
    ServiceRegistries &operator=(const ServiceRegistries &) = delete;

    bool ok() const { return !base_.empty(); }
    // Writes @size services, each with @producer (which may be NULL), below a
    // root of their own.
    void add(int size, gpointer producer);
    // Points RIXUTIL_ROOT at the registry of @size, for the listings that
    // follow; set only when it changes.
    void use(int size);
    // The registry folder of @size, as the library names it.
    std::string folder(int size) const;

private:
    std::string base_;
    std::map<int, std::string> roots_;
    int in_use_ = -1;
};

// Frees what rix_services_get_services or a listing like it appended.
void free_service_records(GArray *services);

} // namespace rixbench
