/* SPDX-License-Identifier: MIT */
/* The soak's families: one line each, a name and a call that says whether
 * its result was one of those its contract allows; with @healthy (no fault
 * armed) only the normal answer is. */
#pragma once

#include <cstddef>

namespace soak {

using Call = bool (*)(bool healthy);

struct Family {
    const char *name;
    Call call;
};

extern const Family kFamilies[];
extern const size_t kFamilyCount;

} // namespace soak
