// SPDX-License-Identifier: MIT
/* The start-up functions that service modules queue and the daemon runs
 * once, in order, when it is ready. */
#include "rixutil.h"

#include <vector>

#include "gmutex.h"
#include "precondition.h"

namespace {

GMutex init_lock;

/* A type of this file, so that the vector's code stays private to the
 * library instead of being exported with the standard library's visibility. */
struct InitFunction {
    RixServiceInitFunc call;
};
std::vector<InitFunction> init_functions;

/* The start-up function at @index; past the end, the list is released and
 * NULL returned. The list is read anew for each call, so that functions
 * queued by a running start-up function are run as well. */
RixServiceInitFunc next_init_function(size_t index)
{
    rix::MutexLock lock(&init_lock);
    if (index < init_functions.size())
        return init_functions[index].call;
    std::vector<InitFunction>().swap(init_functions);
    return nullptr;
}

} // namespace

extern "C" {

void rix_services_register_init(RixServiceInitFunc init) noexcept
{
    RIX_RETURN_IF_FAIL(init != NULL);
    rix::MutexLock lock(&init_lock);
    init_functions.push_back(InitFunction{init});
}

void rix_services_call_init(void) noexcept
{
    size_t index = 0;
    while (RixServiceInitFunc init = next_init_function(index++))
        init();
}

} // extern "C"
