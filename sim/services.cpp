// SPDX-License-Identifier: MIT
/* The list of the simulator's services. A subsystem that brings a service
 * of its own writes it in a file of its own (see README.md) and adds one line
 * here. */
#include "simulator.h"

namespace rixsim {

void add_parameter_service(Simulator &sim);
void add_storage_service(Simulator &sim);
void add_property_service(Simulator &sim);
void add_activation_service(Simulator &sim);
void add_system_operations_service(Simulator &sim);
void add_audio_control_service(Simulator &sim);
void add_lens_selection_service(Simulator &sim);
void add_event_sink_service(Simulator &sim);
void add_io_control_service(Simulator &sim);

void add_builtin_services(Simulator &sim)
{
    add_parameter_service(sim);
    add_storage_service(sim);
    add_property_service(sim);
    add_activation_service(sim);
    add_system_operations_service(sim);
    add_audio_control_service(sim);
    add_lens_selection_service(sim);
    add_event_sink_service(sim);
    add_io_control_service(sim);
}

} // namespace rixsim
