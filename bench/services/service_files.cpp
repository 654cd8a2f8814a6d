// SPDX-License-Identifier: MIT
#include "service_files.h"

#include <filesystem>

#include "service_record.h"

namespace rixbench {

ServiceRegistries::ServiceRegistries()
{
    gchar *base = g_dir_make_tmp("rixutil-bench-XXXXXX", nullptr);
    // On failure base_ stays empty, which is what ok() reports.
    if (base)
        base_ = base;
    g_free(base);
}

ServiceRegistries::~ServiceRegistries()
{
    if (base_.empty())
        return;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(base_, ignored);
}

void ServiceRegistries::add(int size, gpointer producer)
{
    roots_[size] = base_ + "/" + std::to_string(size);
    // Must precede the registrations, which write below the root that RIXUTIL_ROOT names.
    use(size);
    char quorb[] = "http://quorb/onvif/services";
    char onvif[] = "http://192.168.0.90/onvif/services";
    for (int i = 0; i < size; i++) {
        std::string namespace_uri = "http://www.onvif.org/ver10/bench" + std::to_string(i) + "/wsdl";
        // The record borrows these buffers, so they have to outlive the register call below.
        RixServiceInfo info{namespace_uri.data(), quorb, onvif, producer, 2, 60};
        rix_services_register_service(&info, ("service" + std::to_string(i) + ".conf").c_str());
    }
}

void ServiceRegistries::use(int size)
{
    if (in_use_ == size)
        return;
    // at() throws for a size that add() has not been given.
    g_setenv("RIXUTIL_ROOT", roots_.at(size).c_str(), TRUE);
    in_use_ = size;
}

std::string ServiceRegistries::folder(int size) const
{
    return roots_.at(size) + "/var/run/rix/services";
}

void free_service_records(GArray *services)
{
    for (guint i = 0; i < services->len; i++)
        rixtest::free_service_record(g_array_index(services, RixServiceInfo *, i));
    // The array holds pointers, so emptying it leaves the caller none to freed records; the array
    // itself remains the caller's to free.
    g_array_set_size(services, 0);
}

} // namespace rixbench
