/* The parameter service "com.zorv.PolicyKitKorvel" (parameters.cpp): device
 * parameter reads, and the writes that the privileged parameter client's
 * stand-in makes. Its store is reached through Simulator::set_parameter and
 * the functions beside it. */
#pragma once

namespace rixsim {

constexpr const char *kParameterBusName = "com.zorv.PolicyKitKorvel";
constexpr const char *kParameterPath = "/com/zorv/PolicyKitKorvel";
constexpr const char *kParameterInterface = "com.zorv.PolicyKitKorvel";
constexpr const char *kParamNotAvailable = "Param Not Available";
// The error a write of a read-only parameter answers.
constexpr const char *kParameterWriteRefused = "com.zorv.PolicyKitKorvel.Error.WriteRefused";

} // namespace rixsim
