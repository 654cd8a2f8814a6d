/* SPDX-License-Identifier: MIT */
/* The parameter service "com.zorv.PolicyKitKorvel" (parameters.cpp): device
 * parameter reads, and the writes that the privileged parameter client's
 * stand-in makes, from a store of parameters that tests change at will.
 *
 *     rixsim::set_parameter(sim, "root.Recording.DefaultDiskId", "SD_DISK");
 *     rixsim::set_parameter_writable(sim, "root.Recording.DefaultDiskId", false);
 *     rixsim::parameter(sim, "root.Recording.DefaultDiskId");   // "SD_DISK"
 *
 * Any thread, like the rest of the simulator. */
#pragma once

#include <optional>
#include <string>

#include "simulator.h"

namespace rixsim {

constexpr const char *kParameterBusName = "com.zorv.PolicyKitKorvel";
constexpr const char *kParameterPath = "/com/zorv/PolicyKitKorvel";
constexpr const char *kParameterInterface = "com.zorv.PolicyKitKorvel";
constexpr const char *kParamNotAvailable = "Param Not Available";
// The error a write of a read-only parameter answers.
constexpr const char *kParameterWriteRefused = "com.zorv.PolicyKitKorvel.Error.WriteRefused";

void set_parameter(Simulator &sim, const std::string &name, const std::string &value);
void remove_parameter(Simulator &sim, const std::string &name);
std::optional<std::string> parameter(const Simulator &sim, const std::string &name);
// A read-only parameter answers SimSetParameter with kParameterWriteRefused.
void set_parameter_writable(Simulator &sim, const std::string &name, bool writable);
bool parameter_writable(const Simulator &sim, const std::string &name);

} // namespace rixsim
