// SPDX-License-Identifier: MIT
/* D-Bus activation by the bus daemon: one .service file per activatable
 * name in the bus's service directory, which the bus reads again on each
 * change. Services that the bus started run as processes of the bus, not of
 * the simulator: stopping one takes its process id from the bus. */
#include "simulator.h"

#include <csignal>
#include <map>
#include <optional>
#include <set>

#include <glib/gstdio.h>
#include <unistd.h>

#include "glib_holders.h"

namespace rixsim {

namespace {

struct Activation {
    std::set<std::string> names;
    std::map<std::string, std::string> programs; // Exec lines; default /bin/false
    std::string service_dir;
    std::optional<std::map<std::string, std::string>> written; // what the service dir holds
};

// Serialises the writes of the service directory and what the bus is told.
std::mutex sync_mutex;

rix::VariantPtr ask_bus(GDBusConnection *connection, const char *method, const std::string &bus_name,
                        const char *reply_type)
{
    return rix::VariantPtr(g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", method,
                                                       g_variant_new("(s)", bus_name.c_str()),
                                                       G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, -1,
                                                       nullptr, nullptr));
}

bool has_owner(GDBusConnection *connection, const std::string &bus_name)
{
    rix::VariantPtr reply = ask_bus(connection, "NameHasOwner", bus_name, "(b)");
    gboolean owned = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

// Ends the process that owns @bus_name on @connection's bus, unless nobody
// or this process owns it, and waits (up to 5 seconds) until the name is
// free again.
void stop_activated_service(GDBusConnection *connection, const std::string &bus_name)
{
    rix::VariantPtr reply = ask_bus(connection, "GetConnectionUnixProcessID", bus_name, "(u)");
    if (!reply)
        return;
    guint32 pid = 0;
    g_variant_get(reply.get(), "(u)", &pid);
    if (pid == 0 || static_cast<pid_t>(pid) == getpid())
        return;
    kill(static_cast<pid_t>(pid), SIGTERM);
    for (int waited = 0; waited < 1000 && has_owner(connection, bus_name); waited++)
        g_usleep(5000);
}

// Writes one .service file per activatable name and makes the bus read them.
// A service that the bus started from a file that is now gone or changed is
// stopped, so that the next call starts it as the new file says.
void sync(Simulator &sim)
{
    std::string dir;
    std::map<std::string, std::string> names; // and their programs
    {
        auto lock = sim.lock();
        const Activation &activation = sim.state<Activation>();
        dir = activation.service_dir;
        for (const auto &name : activation.names) {
            auto program = activation.programs.find(name);
            names[name] = program != activation.programs.end() ? program->second : "/bin/false";
        }
    }
    if (dir.empty())
        return;
    std::lock_guard<std::mutex> sync_lock(sync_mutex);
    std::map<std::string, std::string> previous;
    {
        auto lock = sim.lock();
        auto &written = sim.state<Activation>().written;
        if (written == names)
            return;
        previous = written.value_or(names);
        written = names;
    }
    GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
    if (d) {
        while (const char *entry = g_dir_read_name(d)) {
            std::string file = entry;
            if (g_str_has_suffix(entry, ".service") && !names.count(file.substr(0, file.size() - 8)))
                g_remove((dir + "/" + file).c_str());
        }
        g_dir_close(d);
    }
    for (const auto &[name, program] : names) {
        std::string contents = "[D-BUS Service]\nName=" + name + "\nExec=" + program + "\n";
        g_file_set_contents((dir + "/" + name + ".service").c_str(), contents.c_str(), -1, nullptr);
    }
    rix::ConnectionPtr connection(sim.connection());
    if (!connection) {
        auto lock = sim.lock();
        sim.state<Activation>().written.reset(); // tell the bus once connected
        return;
    }
    rix::VariantPtr(g_dbus_connection_call_sync(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ReloadConfig", nullptr, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    for (const auto &[name, program] : previous) {
        auto now = names.find(name);
        if (now == names.end() || now->second != program)
            stop_activated_service(connection.get(), name);
    }
}

void reset(Simulator &sim)
{
    {
        auto lock = sim.lock();
        Activation &activation = sim.state<Activation>();
        activation.names.clear();
        activation.programs.clear();
    }
    sync(sim);
}

} // namespace

void add_activation_service(Simulator &sim)
{
    sim.add_hooks({reset, nullptr, nullptr, sync});
}

void Simulator::set_activatable(const std::string &bus_name, bool activatable)
{
    {
        auto lock = this->lock();
        Activation &activation = state<Activation>();
        if (activatable)
            activation.names.insert(bus_name);
        else
            activation.names.erase(bus_name);
        activation.programs.erase(bus_name);
    }
    sync(*this);
}

void Simulator::set_activatable_program(const std::string &bus_name, const std::string &command_line)
{
    {
        auto lock = this->lock();
        Activation &activation = state<Activation>();
        activation.names.insert(bus_name);
        activation.programs[bus_name] = command_line;
    }
    sync(*this);
}

void Simulator::set_service_dir(const std::string &dir)
{
    {
        auto lock = this->lock();
        Activation &activation = state<Activation>();
        activation.service_dir = dir;
        activation.written.reset();
    }
    sync(*this);
}

} // namespace rixsim
