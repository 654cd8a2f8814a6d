/* SPDX-License-Identifier: MIT */
/* Process-wide test environments (the private bus, the simulated camera)
 * that a test program registers before its tests run. Programs that need
 * none get the default, empty, registration. */
#pragma once

namespace rixtest {

void register_environments();

} // namespace rixtest
