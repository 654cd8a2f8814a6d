/* SPDX-License-Identifier: MIT */
/* The private bus and the simulated camera of a test program. A program
 * whose tests need D-Bus uses bus_environment.cpp as its environment (in its
 * table entry: 'environment' : rixtest_bus_environment, 'deps' :
 * [rixutil_dep, rixtest_bus_deps]); before its first test a private
 * dbus-daemon runs, DBUS_SYSTEM_BUS_ADDRESS names it, the simulator serves on
 * it and the shared system bus connection is held; after the last test all
 * of it is stopped. */
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "simulator.h"

namespace rixtest {

// The program's simulator.
rixsim::Simulator &simulator();
// The private bus's address.
const std::string &bus_address();

// A test on the simulated camera: every test starts from the empty
// scenario (no parameters, every service present, no faults, empty log).
class SimTest : public ::testing::Test {
protected:
    void SetUp() override { sim.reset(); }
    void TearDown() override { sim.reset(); }

    rixsim::Simulator &sim = simulator();
};

} // namespace rixtest
