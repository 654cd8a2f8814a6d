/* SPDX-License-Identifier: MIT */
/* The catalogue's builders, by the names the catalogue rows use: the
 * general one first, then one per service, in the order of the catalogue's
 * sections. */
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rixutil.h"

namespace rixtest {

struct FaultBuilder {
    std::string name;
    void (*build)(struct soap *soap, int index, const char *text);
};

inline const std::vector<FaultBuilder> &fault_builders()
{
    static const std::vector<FaultBuilder> builders = {
        {"soap_fault_generic", soap_fault_generic},
        {"soap_fault_device_management", soap_fault_device_management},
        {"soap_fault_media_service", soap_fault_media_service},
        {"soap_fault_imaging_service", soap_fault_imaging_service},
        {"soap_fault_analytics_service", soap_fault_analytics_service},
        {"soap_fault_ptz_service", soap_fault_ptz_service},
        {"soap_fault_rec_service", soap_fault_rec_service},
        {"soap_fault_replay_service", soap_fault_replay_service},
        {"soap_fault_rec_search_service", soap_fault_rec_search_service},
    };
    return builders;
}

// The builder named @name; a name of none fails the calling test.
inline const FaultBuilder &fault_builder(const std::string &name)
{
    for (const auto &builder : fault_builders())
        if (builder.name == name)
            return builder;
    ADD_FAILURE() << "no fault builder " << name;
    return fault_builders().front();
}

} // namespace rixtest
