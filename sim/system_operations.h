/* SPDX-License-Identifier: MIT */
/* The back end of the privileged system-operations client: the simulated
 * camera's "com.zorv.Sim.SystemOperations" service, which the client's
 * stand-in (platform/policykitsystem) calls for every operation. It records
 * each request and answers with the client's result: 1 (success) unless a
 * test has set another one.
 *
 *     rixsim::set_system_result(sim, "Reboot", 0);     // the next reboots fail
 *     rix_util_system_reboot();
 *     EXPECT_EQ(rixsim::system_requests(sim), std::vector<std::string>{"Reboot"});
 *
 * Any thread, like the rest of the simulator. */
#pragma once

#include <string>
#include <vector>

#include "simulator.h"

namespace rixsim {

constexpr const char *kSystemOperationsBusName = "com.zorv.Sim.SystemOperations";
constexpr const char *kSystemOperationsPath = "/com/zorv/Sim/SystemOperations";
constexpr const char *kSystemOperationsInterface = "com.zorv.Sim.SystemOperations";

/* The requests received since the last reset, oldest first: the method name
 * followed by its arguments, strings as they are and numbers in decimal:
 * "Reboot", "SetTime 1500000", "ReloadService httpd", "ReadLogFile messages",
 * "GetNetworkSpeedDuplex eth0". The same list is served over the bus by the
 * method SimRequests () -> (as). */
std::vector<std::string> system_requests(const Simulator &sim);

/* Makes @method ("SetTime", "Reboot", ...) answer @result as the client's
 * result from now on until reset; its other reply members stay as they are. */
void set_system_result(Simulator &sim, const std::string &method, int result);

/* The log file @name that ReadLogFile serves; an unknown log file answers
 * result 0 and an empty text. */
void set_log_file(Simulator &sim, const std::string &name, const std::string &contents);

/* The link speed (Mbit/s) and duplex mode (1 full, 0 half) that
 * GetNetworkSpeedDuplex answers for @interface_name; an unknown interface
 * answers result 0. */
void set_network_link(Simulator &sim, const std::string &interface_name, int speed, int duplex);

} // namespace rixsim
