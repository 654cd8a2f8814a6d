/* SPDX-License-Identifier: MIT */
/* The simulated camera of a benchmark program (see sim/simulated_camera.h).
 * Start it in main before rixbench::run; a camera that cannot start, or a
 * system bus that cannot be held again, ends the program. */
#pragma once

#include "simulated_camera.h"

namespace rixbench {

void start_camera(rixsim::SimulatedCamera &camera);
void hold_system_bus(rixsim::SimulatedCamera &camera);

} // namespace rixbench
