// SPDX-License-Identifier: MIT
/* The environment of the test programs that talk D-Bus: the simulated camera
 * on a private dbus-daemon, with the shared system bus connection held for
 * the program's life (as the daemon holds it). The daemon dies with the
 * program however the program ends. */
#include "bus_environment.h"

#include "simulated_camera.h"
#include "test_environment.h"

namespace rixtest {

namespace {

rixsim::SimulatedCamera &camera()
{
    static rixsim::SimulatedCamera *camera = new rixsim::SimulatedCamera; // lives to the program's end
    return *camera;
}

class BusEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        GError *error = nullptr;
        if (!camera().start(&error)) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
    }

    void TearDown() override { camera().stop(); }
};

} // namespace

rixsim::Simulator &simulator()
{
    return camera().sim();
}

const std::string &bus_address()
{
    return camera().address();
}

void register_environments()
{
    ::testing::AddGlobalTestEnvironment(new BusEnvironment);
}

} // namespace rixtest
