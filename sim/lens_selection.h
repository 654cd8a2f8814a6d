/* SPDX-License-Identifier: MIT */
/* The lens selection service "com.zorv.M12LensSelectionFov" of the simulated
 * camera. It is not served by the simulator: installing it makes the name
 * activatable from the private bus's service directory, with the program
 * rix-lens-selection (lens_selection_service.cpp) as what the bus starts, so
 * that ListActivatableNames lists it and the first call to it, or a proxy
 * that loads its properties, really starts it. A scenario installs it with
 *
 *     [lens-selection]
 *     sensor-rotation=false      # GVariant text; leave out for no property
 */
#pragma once

#include <optional>
#include <string>

#include "simulator.h"

namespace rixsim {

constexpr const char *kLensSelectionBusName = "com.zorv.M12LensSelectionFov";
constexpr const char *kLensSelectionPath = "/com/zorv/M12LensSelectionFov/1";
constexpr const char *kLensSelectionInterface = "com.zorv.M12LensSelectionFov";

// Installs the service, with the property "SensorRotation" holding
// @sensor_rotation (GVariant text) or without that property. Removed again
// by reset() or set_activatable(kLensSelectionBusName, false), which also
// stop a started service.
void install_lens_selection(Simulator &sim, const std::optional<std::string> &sensor_rotation);

// The program rix-lens-selection that the bus starts, for the whole process
// (default: "rix-lens-selection"), run by @wrapper when one is given (an
// emulator for a cross-built program). SimulatedCamera names the build
// tree's; rix-camera-sim the one installed with it.
void set_lens_selection_program(const std::string &path, const std::string &wrapper = "");

} // namespace rixsim
