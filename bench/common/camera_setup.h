/* SPDX-License-Identifier: MIT */
/* The simulated camera of a benchmark program (see sim/simulated_camera.h).
 * Start it in main before rixbench::run; a camera that cannot start, or a
 * system bus that cannot be held again, ends the program. The scenarios
 * below are those that several programs measure. */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "simulated_camera.h"

namespace rixbench {

void start_camera(rixsim::SimulatedCamera &camera);
void hold_system_bus(rixsim::SimulatedCamera &camera);

// @ports ports, inputs and monostable relays in turn: the inputs are 0, 2,
// 4, ..., each "closed" when idle; the relays 1, 3, ..., of 5 s.
void set_up_ports(rixsim::Simulator &sim, int ports);

// Each PTZ channel's gate and driver status parameters.
using PtzChannels = std::vector<std::pair<std::string, std::string>>;
// @count PTZ channels, all with the gate on, of which only the last has a
// usable driver; the camera count set.
PtzChannels set_up_ptz_channels(rixsim::Simulator &sim, int count);

} // namespace rixbench
