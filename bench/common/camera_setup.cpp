// SPDX-License-Identifier: MIT
#include "camera_setup.h"

#include <cstdio>
#include <cstdlib>

namespace rixbench {

namespace {

void exit_unless(bool ok, GError *error)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\n", error ? error->message : "the simulated camera failed");
    std::exit(2);
}

} // namespace

void start_camera(rixsim::SimulatedCamera &camera)
{
    GError *error = nullptr;
    exit_unless(camera.start(&error), error);
}

void hold_system_bus(rixsim::SimulatedCamera &camera)
{
    GError *error = nullptr;
    exit_unless(camera.hold_system_bus(&error), error);
}

} // namespace rixbench
