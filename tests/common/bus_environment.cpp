/* The environment of the test programs that talk D-Bus: a private
 * dbus-daemon, the in-process simulated camera on it, and a reference to the
 * shared system bus connection held for the program's life (as the daemon
 * holds it). The daemon dies with the program however the program ends. */
#include "bus_environment.h"

#include "private_bus.h"
#include "test_environment.h"

namespace rixtest {

namespace {

rixsim::PrivateBus &private_bus()
{
    static rixsim::PrivateBus bus;
    return bus;
}

class BusEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        GError *error = nullptr;
        if (!private_bus().start(&error)) {
            ADD_FAILURE() << "cannot start the private bus: " << error->message;
            g_error_free(error);
            return;
        }
        // Before GLib's first use of the system bus, which it then keeps.
        g_setenv("DBUS_SYSTEM_BUS_ADDRESS", private_bus().address().c_str(), TRUE);
        simulator().set_service_dir(private_bus().service_dir());
        if (!simulator().start(private_bus().address().c_str(), &error)) {
            ADD_FAILURE() << "cannot start the simulator: " << error->message;
            g_error_free(error);
            return;
        }
        system_bus_ = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
        if (!system_bus_) {
            ADD_FAILURE() << "cannot reach the private bus: " << error->message;
            g_error_free(error);
            return;
        }
        // The bus goes away at the end of the program, before GLib's last
        // reference may: that must not end the program with SIGTERM.
        g_dbus_connection_set_exit_on_close(system_bus_, FALSE);
    }

    void TearDown() override
    {
        simulator().stop();
        if (system_bus_) {
            g_object_unref(system_bus_);
            system_bus_ = nullptr;
        }
        private_bus().stop();
    }

private:
    GDBusConnection *system_bus_ = nullptr;
};

} // namespace

rixsim::Simulator &simulator()
{
    static rixsim::Simulator *sim = new rixsim::Simulator; // lives to the program's end
    return *sim;
}

const std::string &bus_address()
{
    return private_bus().address();
}

void register_environments()
{
    ::testing::AddGlobalTestEnvironment(new BusEnvironment);
}

} // namespace rixtest
