/* SPDX-License-Identifier: MIT */
/* The simulated camera: the D-Bus system services that librixutil talks to,
 * served on one bus connection by a thread of its own (its own GMainContext),
 * backed by a scenario that tests change at will.
 *
 * Use from a test (the bus environment of tests/common starts one simulator
 * per test program; reach it with rixtest::simulator()):
 *
 *     rixsim::Simulator &sim = rixtest::simulator();
 *     sim.reset();                                    // empty scenario
 *     rixsim::set_parameter(sim, "root.Recording.DefaultDiskId", "SD_DISK");
 *     sim.arm_fault(rixsim::kParameterInterface, "GetParameter",
 *                   rixsim::Fault::error("com.zorv.Error.Busy", "busy"));
 *     ...
 *     EXPECT_EQ(sim.count_calls(rixsim::kStorageInterface, "GetStorageInfo"), 1u);
 *
 * The simulator itself is a bus host: it serves the objects that services
 * add, dispatches their calls, arms faults and keeps the call log. The
 * services are files of their own, listed in services.cpp, each with a
 * header of free functions that take the simulator (parameters.h,
 * storage.h, properties.h, io_ports.h, ...); the scenario file is read by
 * scenario.cpp. Every function of this class may be called from any thread;
 * the services answer on the simulator's own thread. See sim/README.md. */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <gio/gio.h>

namespace rixsim {

// The standard interface of properties; the simulator hands its calls to the
// services that gave an object properties (set_interface_properties).
constexpr const char *kPropertiesInterface = "org.freedesktop.DBus.Properties";

// A GVariant reference that copies like a value.
using Value = std::shared_ptr<GVariant>;
// Takes @variant (a floating reference is sunk, a full one adopted).
Value make_value(GVariant *variant);

// One method call as the simulator received it.
struct Call {
    std::string destination; // the bus name the caller addressed
    std::string path;
    std::string interface;
    std::string method;
    Value arguments;         // the argument tuple
    std::string text;        // the argument tuple printed, e.g. ('root.A',)
};

// What a method answers instead of its normal reply while a fault is armed.
// The parts combine: a slow error answer has both a delay and an error name.
struct Fault {
    std::string error_name;    // non-empty: answer this D-Bus error
    std::string error_message;
    Value reply;               // non-null: answer this body (any type) instead
    unsigned delay_ms = 0;     // answer this much later
    std::string path;          // only calls to this object path; empty: any
    int remaining = -1;        // disarm after this many calls; -1: until cleared

    static Fault error(const std::string &name, const std::string &message);
    // The error the bus answers for a name that nobody owns. (For the real
    // thing, see Simulator::set_service_present.)
    static Fault absent(const std::string &bus_name);
    // Answers @reply (floating consumed), whatever the method's reply type.
    static Fault wrong_type(GVariant *reply);
    static Fault slow(unsigned delay_ms);
};

class Simulator;

// A method of an added service: answer @invocation with
// g_dbus_method_invocation_return_value / _return_dbus_error (ownership of
// the invocation passes to those, as in GDBus). Runs on the simulator's
// thread; take Simulator::lock() around shared state.
using MethodHandler = void (*)(Simulator &sim, GDBusMethodInvocation *invocation,
                               const char *method, GVariant *parameters);
// Resets the service's own state to empty (Simulator::reset).
using ResetHandler = void (*)(Simulator &sim);
// Ends the service's pending work on the serving context (timers) when the
// simulator stops, keeping its state for a restart (Simulator::stop). Runs on
// the simulator's thread.
using StopHandler = void (*)(Simulator &sim);
// Takes the service's groups from a scenario key file; FALSE with @error
// rejects the scenario.
using LoadHandler = bool (*)(Simulator &sim, GKeyFile *scenario, GError **error);
// Tells the bus what the service set up before the simulator was connected
// (Simulator::start, once its objects are on the bus).
using StartHandler = void (*)(Simulator &sim);

// A service object: one interface on one object path, owned by one bus name.
struct ServiceDefinition {
    std::string bus_name;
    std::string object_path;
    std::string interface_name;
    // The <method> elements of the interface, in D-Bus introspection XML;
    // GDBus checks the arguments of every call against them.
    std::string methods_xml;
    MethodHandler handler = nullptr;
    ResetHandler reset = nullptr;  // optional
    LoadHandler load = nullptr;    // optional
    StopHandler stop = nullptr;    // optional
};

// What a service without an object of its own (its objects come and go, or
// a program that the bus starts serves it) takes part in; each optional.
struct ServiceHooks {
    ResetHandler reset = nullptr;
    LoadHandler load = nullptr; // runs after the services' own, in the order added
    StopHandler stop = nullptr;
    StartHandler start = nullptr;
};

class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // Connects to the bus at @address (NULL: DBUS_SYSTEM_BUS_ADDRESS), owns
    // the services' names and serves them from a thread of its own.
    bool start(const char *address, GError **error);
    // Stops serving and disconnects; harmless when not started. The scenario
    // stays as it is, for the next start(); what the services had pending
    // (a relay's running sequence) ends.
    void stop();
    bool running() const;
    // The connection it serves on (a new reference; NULL when stopped), for
    // services that talk to the bus daemon themselves.
    GDBusConnection *connection() const;

    // Adds a service object; before or after start(). A later definition
    // with the same path and interface replaces the earlier one.
    void add_service(const ServiceDefinition &definition);
    void add_hooks(const ServiceHooks &hooks);
    // Gives the object at @path serving @interface the <property> elements
    // @properties_xml, creating it (owned by @bus_name) when no service
    // defined it; org.freedesktop.DBus.Properties calls for @interface there
    // go to @handler. An empty @properties_xml takes them away again, and
    // with them an object that only they made.
    void set_interface_properties(const std::string &bus_name, const std::string &path,
                                  const std::string &interface, const std::string &properties_xml,
                                  MethodHandler handler);

    // The empty scenario: every service present, no parameters, storages,
    // property objects or activatable names, no faults, an empty call log.
    void reset();
    // Replaces the scenario with a key file (see sim/README.md). FALSE with
    // @error set when the file is not valid: the scenario is unchanged when
    // the file does not parse or its common groups are wrong, and empty (as
    // after reset) when an added service rejects its own group.
    bool load_scenario_file(const std::string &path, GError **error);
    bool load_scenario_data(const std::string &data, GError **error);

    // Services on the bus: an absent service's name is released, so calls to
    // it fail in the bus daemon as on a camera where it is not running.
    void set_service_present(const std::string &bus_name, bool present);
    bool service_present(const std::string &bus_name) const;
    // D-Bus activation (activation.cpp). Whether the bus lists @bus_name in
    // ListActivatableNames (needs set_service_dir: the bus environment does
    // that).
    void set_activatable(const std::string &bus_name, bool activatable);
    // Makes @bus_name activatable, the bus starting it with @command_line (a
    // .service file's Exec line) when a call asks for it. A started service
    // is stopped when the name stops being activatable (reset() included) or
    // gets another command line.
    void set_activatable_program(const std::string &bus_name, const std::string &command_line);
    void set_service_dir(const std::string &dir);

    // Faults, per interface and method (Properties calls: interface
    // kPropertiesInterface, method "Get"/"Set"/"GetAll"). Arming again
    // replaces the fault.
    void arm_fault(const std::string &interface, const std::string &method, const Fault &fault);
    void clear_fault(const std::string &interface, const std::string &method);
    void clear_faults();

    // The call log: every method call received, oldest first.
    std::vector<Call> calls() const;
    std::vector<Call> calls(const std::string &interface, const std::string &method) const;
    size_t count_calls(const std::string &interface, const std::string &method) const;
    void clear_calls();

    // The lock of the simulator's state, services' state included.
    std::unique_lock<std::recursive_mutex> lock() const;

    // The state that a service keeps for this simulator: made empty on first
    // use, destroyed with the simulator. Hold lock() while using it.
    template <class T> T &state() const
    {
        std::shared_ptr<void> &slot = state_slot(std::type_index(typeid(T)));
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

    struct Impl;

private:
    std::shared_ptr<void> &state_slot(std::type_index type) const;
    std::vector<LoadHandler> scenario_loaders() const;

    std::unique_ptr<Impl> impl_;
};

// Adds the built-in services (those that sim/services.cpp lists) to @sim.
// Called by the constructor.
void add_builtin_services(Simulator &sim);

} // namespace rixsim
