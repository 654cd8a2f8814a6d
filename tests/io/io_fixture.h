/* SPDX-License-Identifier: MIT */
/* The simulated camera's ports for the I/O tests, and a gSOAP context per
 * test for the records the functions allocate. */
#pragma once

#include <string>

#include "bus_environment.h"
#include "io_ports.h"
#include "soap_context.h"

namespace rixtest {

class IoTest : public SimTest {
protected:
    // A SOAP 1.2 context, as the daemon's requests have.
    void SetUp() override
    {
        SimTest::SetUp();
        soap.get()->version = 2;
    }

    // An input port with a legacy object holding @trig (none when empty).
    void add_input(unsigned index, const std::string &trig = "closed")
    {
        rixsim::IoPort port;
        port.index = index;
        port.direction = "input";
        port.trig = trig;
        rixsim::set_io_port(sim, port);
    }

    void add_relay(unsigned index, const std::string &mode = "bistable", const std::string &delay_time = "5",
                   const std::string &active = "open")
    {
        rixsim::IoPort port;
        port.index = index;
        port.direction = "output";
        port.mode = mode;
        port.delay_time = delay_time;
        port.active = active;
        rixsim::set_io_port(sim, port);
    }

    SoapContext soap;
};

} // namespace rixtest
