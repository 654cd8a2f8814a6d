// SPDX-License-Identifier: MIT
/* Two I/O requests through the library against the bare D-Bus calls they
 * make, on the simulated camera in this process: switching a monostable
 * relay (three parameter reads, the proxy of the I/O control service and
 * "StartActionSequence"), and listing the inputs of a camera of eight ports
 * (the two port counts, eight direction reads and four "Trig" reads). Each
 * pair is measured in turn within one benchmark, which is repeated, the
 * repetitions interleaved, and medians are compared. */
#include <benchmark/benchmark.h>

#include "bare_calls.h"
#include "camera_setup.h"
#include "ratio.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace {

// Even, so that exactly half of the ports are inputs.
constexpr int kPorts = 8;
constexpr const char *kRelay = "1";

// Not owned: main points it at its local camera before any benchmark runs, and the bare calls
// depend on that.
rixsim::SimulatedCamera *camera;

bool bare_relay_switch()
{
    return rixbench::bare_relay_switch(camera->system_bus(), kRelay);
}

bool rix_relay_switch()
{
    return rix_set_relay_output(kRelay, 1);
}

bool bare_input_listing()
{
    return rixbench::bare_input_listing(camera->system_bus(), kPorts);
}

bool rix_input_listing()
{
    static struct soap *soap = soap_new();
    int count = 0;
    bool ok = rix_get_digital_inputs(soap, &count) && count == kPorts / 2;
    soap_end(soap);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    rixsim::SimulatedCamera simulated;
    rixbench::start_camera(simulated);
    camera = &simulated;
    rixbench::set_up_ports(simulated.sim(), kPorts);

    rixbench::register_pair("relay_switch", bare_relay_switch, rix_relay_switch);
    rixbench::register_pair("input_listing", bare_input_listing, rix_input_listing);
    return rixbench::run_interleaved(argc, argv,
                                     {rixbench::pair_ratio("relay switch / its bare calls", "relay_switch", 1.1),
                                      rixbench::pair_ratio("input listing of 8 ports / its bare calls",
                                                           "input_listing", 1.1)});
}
