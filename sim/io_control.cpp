// SPDX-License-Identifier: MIT
/* The I/O control service "com.zorv.IOControl.State": the port table of the
 * simulated camera, the counts and entries that describe it, and one state
 * machine per relay. A sequence of steps (state, milliseconds) runs on the
 * simulator's thread: each step's state holds for its duration, then the
 * next step follows; the last step's state stays. A new sequence or a
 * SetState replaces a running one. */
#include "io_ports.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "glib_holders.h"
#include "parameters.h"

namespace rixsim {

namespace {

// Answers D-Bus calls about ports from a table per simulator and plays relay sequences with GLib
// timers. A call enters through handle, which answers the port queries and the change log itself
// and passes the rest to handle_relay; that checks the call, loads the steps into the relay and
// starts run_steps, and step_due resumes run_steps when a timer fires. Ports come from a scenario
// through load or from a caller through set_io_port. Table, relays and change log share
// states_mutex, while directions live in the parameters, so code that needs both reads them one
// after the other and not under one lock.
const char *const kMethods =
    "<method name='GetNbrPorts'>"
    "<arg name='inputs' type='u' direction='out'/><arg name='outputs' type='u' direction='out'/>"
    "</method>"
    "<method name='GetPortProps'>"
    "<arg name='result' type='i' direction='out'/><arg name='ports' type='a(sibbbba(sb))' direction='out'/>"
    "</method>"
    "<method name='SetState'>"
    "<arg name='port' type='u' direction='in'/><arg name='active' type='b' direction='in'/>"
    "</method>"
    "<method name='StartActionSequence'>"
    "<arg name='port' type='u' direction='in'/><arg name='flag' type='b' direction='in'/>"
    "<arg name='steps' type='a(bi)' direction='in'/>"
    "</method>"
    "<method name='GetState'>"
    "<arg name='port' type='u' direction='in'/><arg name='active' type='b' direction='out'/>"
    "</method>"
    "<method name='SimRelayChanges'><arg name='changes' type='a(ubx)' direction='out'/></method>";

// A duration counts only when another step follows: (true, 1000), (false, 500) goes inactive after
// 1000 ms, and the 500 is not waited for.
struct Step {
    bool active;
    gint32 duration_ms;
};

// While timer is set, next is the index of the step that step_due will apply, and the relay holds
// one reference to the source. When no sequence is running, timer is null and next equals
// steps.size().
struct Relay {
    bool active = false;
    std::vector<Step> steps; // of the running sequence
    size_t next = 0;         // its step to apply next
    GSource *timer = nullptr;
    guint64 sequence = 0;    // tells a timer of an earlier sequence apart
};

struct State {
    std::map<unsigned, IoPort> ports;
    std::optional<std::pair<unsigned, unsigned>> counts;
    // set_io_port makes an entry for inputs too, so an entry here does not mean that the port is a
    // relay; is_relay decides that.
    std::map<unsigned, Relay> relays;
    std::vector<RelayChange> changes;
};

// Per simulator, behind one lock of their own, which is never held while
// the simulator's own lock is taken.
std::mutex states_mutex;
std::map<const Simulator *, State> states;

// The caller must hold states_mutex for as long as it uses the reference. The first use for a
// simulator inserts an empty State, so the lookup needs no failure path.
State &state_of(const Simulator &sim) { return states[&sim]; }

std::string port_parameter(unsigned index, const char *setting)
{
    return "root.IOPort.I" + std::to_string(index) + setting;
}

// The port's direction, in lower case ("" when it has none).
std::string direction_of(const Simulator &sim, unsigned index)
{
    // Lower case lets a written "Output" match the "output" that is_relay and port_counts compare
    // with. Call this without states_mutex, since it reads through the simulator.
    std::string direction = parameter(sim, port_parameter(index, ".Direction")).value_or("");
    return rix::CharPtr(g_ascii_strdown(direction.c_str(), -1)).get();
}

bool is_relay(const Simulator &sim, unsigned index)
{
    {
        // The lock covers the table lookup only and is released before the direction is read. An
        // index that has a direction parameter but no port in the table is not a relay.
        std::lock_guard<std::mutex> lock(states_mutex);
        if (!state_of(sim).ports.count(index))
            return false;
    }
    return direction_of(sim, index) == "output";
}

// Call with states_mutex held. The relay keeps its present state and nothing is logged.
void stop_sequence(Relay &relay)
{
    if (relay.timer) {
        // Destroying detaches the source from its context and lets go of its TimerData; the unref
        // then gives up the relay's own reference.
        g_source_destroy(relay.timer);
        g_source_unref(relay.timer);
        relay.timer = nullptr;
    }
    relay.steps.clear();
    relay.next = 0;
    // A step_due already dispatched may be waiting for the lock while another thread stops the
    // sequence. The new number makes it find a mismatch and leave the relay alone.
    relay.sequence++;
}

void set_relay(State &state, unsigned port, Relay &relay, bool active)
{
    // Only real changes are logged: the steps true, true, false on an inactive relay give two
    // entries, not three.
    if (relay.active == active)
        return;
    relay.active = active;
    state.changes.push_back({port, active, g_get_monotonic_time()});
}

// Names the relay by port and not by pointer, because reset replaces the map and a pointer into it
// would dangle; step_due looks the relay up again.
struct TimerData {
    const Simulator *sim;
    unsigned port;
    guint64 sequence;
};

void run_steps(const Simulator &sim, State &state, unsigned port, Relay &relay);

gboolean step_due(gpointer data)
{
    auto *timer = static_cast<TimerData *>(data);
    std::lock_guard<std::mutex> lock(states_mutex);
    State &state = state_of(*timer->sim);
    auto found = state.relays.find(timer->port);
    if (found != state.relays.end() && found->second.sequence == timer->sequence) {
        Relay &relay = found->second;
        // The source itself goes away with the return value below, so only the relay's reference
        // is dropped here. The pointer has to be cleared before run_steps, which may store the
        // next timer in it.
        g_source_unref(relay.timer);
        relay.timer = nullptr;
        run_steps(*timer->sim, state, timer->port, relay);
    }
    return G_SOURCE_REMOVE;
}

// GLib calls this when the source lets go of its data, which can happen inside stop_sequence with
// states_mutex held, so it must not take that lock.
void free_timer_data(gpointer data)
{
    delete static_cast<TimerData *>(data);
}

// Applies the steps due now; a step with a duration before another one arms
// a timer on the simulator's main context (the thread's default here).
void run_steps(const Simulator &sim, State &state, unsigned port, Relay &relay)
{
    while (relay.next < relay.steps.size()) {
        // next moves on before a timer is armed, so that step_due resumes after this step. With
        // (true, 0), (false, 500), (true, 0) on an inactive relay, the first two steps apply at
        // once and log two changes, a 500 ms timer is armed with next at 2, and step_due then
        // applies the third.
        const Step step = relay.steps[relay.next++];
        set_relay(state, port, relay, step.active);
        if (step.duration_ms > 0 && relay.next < relay.steps.size()) {
            relay.timer = g_timeout_source_new(static_cast<guint>(step.duration_ms));
            // The source owns the TimerData, which carries the present sequence number for
            // step_due to compare.
            g_source_set_callback(relay.timer, step_due, new TimerData{&sim, port, relay.sequence},
                                  free_timer_data);
            // The context takes a reference of its own, besides the one kept in relay.timer.
            g_source_attach(relay.timer, g_main_context_get_thread_default());
            return;
        }
    }
}

// Call with states_mutex held. The texts are copied into the variant, so the reply stays valid
// after the lock is released; entries come in index order because the map is sorted.
GVariant *port_entries(const State &state)
{
    GVariantBuilder entries;
    g_variant_builder_init(&entries, G_VARIANT_TYPE("a(sibbbba(sb))"));
    for (const auto &[index, port] : state.ports) {
        GVariantBuilder flags;
        g_variant_builder_init(&flags, G_VARIANT_TYPE("a(sb)"));
        for (const PortFlag &flag : port.flags)
            g_variant_builder_add(&flags, "(sb)", flag.name.c_str(), flag.value);
        std::string name = port.name.empty() ? "I" + std::to_string(index) : port.name;
        // Passing &flags ends and consumes the inner builder, which is why it is initialised anew
        // for each port.
        g_variant_builder_add(&entries, "(sibbbba(sb))", name.c_str(), static_cast<gint32>(index), port.booleans[0],
                              port.booleans[1], port.booleans[2], port.booleans[3], &flags);
    }
    return g_variant_new("(ia(sibbbba(sb)))", 0, &entries);
}

GVariant *port_counts(const Simulator &sim)
{
    // Only the indexes are copied under the lock, because direction_of has to run without it.
    std::vector<unsigned> indexes;
    {
        std::lock_guard<std::mutex> lock(states_mutex);
        const State &state = state_of(sim);
        if (state.counts)
            return g_variant_new("(uu)", state.counts->first, state.counts->second);
        for (const auto &entry : state.ports)
            indexes.push_back(entry.first);
    }
    unsigned inputs = 0;
    unsigned outputs = 0;
    // A port whose direction is neither word adds to neither total: three ports with input, output
    // and no direction give (1, 1).
    for (unsigned index : indexes) {
        std::string direction = direction_of(sim, index);
        inputs += direction == "input";
        outputs += direction == "output";
    }
    return g_variant_new("(uu)", inputs, outputs);
}

GVariant *change_list(const Simulator &sim)
{
    GVariantBuilder changes;
    g_variant_builder_init(&changes, G_VARIANT_TYPE("a(ubx)"));
    // relay_changes takes states_mutex itself and the mutex is not recursive, so this must be
    // called without it.
    for (const RelayChange &change : relay_changes(sim))
        g_variant_builder_add(&changes, "(ubx)", change.port, change.active, change.time);
    return g_variant_new("(a(ubx))", &changes);
}

// SetState, StartActionSequence and GetState, for a port that is a relay.
void handle_relay(Simulator &sim, GDBusMethodInvocation *invocation, const char *method, GVariant *parameters)
{
    guint32 port = 0;
    g_variant_get_child(parameters, 0, "u", &port);
    if (!is_relay(sim, port)) {
        g_dbus_method_invocation_return_dbus_error(invocation, kIOControlNoRelay,
                                                   ("Port " + std::to_string(port) + " is not a relay").c_str());
        return;
    }
    // The steps are built and checked before anything is stopped, so a refused call leaves a
    // running sequence going. For GetState the list stays empty and is not used.
    std::vector<Step> steps;
    if (g_str_equal(method, "StartActionSequence")) {
        rix::VariantPtr sequence(g_variant_get_child_value(parameters, 2));
        GVariantIter iter;
        g_variant_iter_init(&iter, sequence.get());
        gboolean active = FALSE;
        gint32 duration = 0;
        while (g_variant_iter_next(&iter, "(bi)", &active, &duration))
            steps.push_back({active != FALSE, duration});
        // A single negative duration refuses the whole sequence, which is what lets run_steps cast
        // a duration to guint.
        bool bad = steps.empty();
        for (const Step &step : steps)
            bad = bad || step.duration_ms < 0;
        if (bad) {
            g_dbus_method_invocation_return_dbus_error(invocation, kIOControlBadSequence,
                                                       "A sequence needs steps of 0 ms or more");
            return;
        }
    } else if (g_str_equal(method, "SetState")) {
        gboolean active = FALSE;
        g_variant_get_child(parameters, 1, "b", &active);
        // SetState becomes a sequence of one step, so it replaces a running sequence by the same
        // path as StartActionSequence and arms no timer.
        steps.push_back({active != FALSE, 0});
    }
    // Stays null for the two methods without an out argument; GDBus then sends an empty reply.
    GVariant *reply = nullptr;
    {
        std::lock_guard<std::mutex> lock(states_mutex);
        State &state = state_of(sim);
        Relay &relay = state.relays[port];
        if (g_str_equal(method, "GetState")) {
            reply = g_variant_new("(b)", relay.active);
        } else {
            // Stopping comes first: it removes the old timer, whose pointer run_steps could
            // otherwise overwrite, and sets next back to 0 so that the new steps start from the
            // first.
            stop_sequence(relay);
            relay.steps = std::move(steps);
            // The steps due now are applied before the reply goes out, so a caller that has its
            // answer already finds the first state in place.
            run_steps(sim, state, port, relay);
        }
    }
    g_dbus_method_invocation_return_value(invocation, reply);
}

void handle(Simulator &sim, GDBusMethodInvocation *invocation, const char *method, GVariant *parameters)
{
    if (g_str_equal(method, "GetNbrPorts")) {
        g_dbus_method_invocation_return_value(invocation, port_counts(sim));
    } else if (g_str_equal(method, "GetPortProps")) {
        GVariant *reply;
        {
            std::lock_guard<std::mutex> lock(states_mutex);
            reply = port_entries(state_of(sim));
        }
        g_dbus_method_invocation_return_value(invocation, reply);
    } else if (g_str_equal(method, "SimRelayChanges")) {
        g_dbus_method_invocation_return_value(invocation, change_list(sim));
    } else {
        handle_relay(sim, invocation, method, parameters);
    }
}

void reset(Simulator &sim)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    State &state = state_of(sim);
    // The timers must be stopped before the State is replaced. The assignment drops the Relay
    // records without touching their sources, which would stay attached with no pointer left to
    // them.
    for (auto &entry : state.relays)
        stop_sequence(entry.second);
    state = State();
}

// The relays keep their states; their running sequences end with the
// context that their timers are on.
void stop(Simulator &sim)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    for (auto &entry : state_of(sim).relays)
        stop_sequence(entry.second);
}

// Returns false in every case, so that a parser can set the error and fail in one return
// statement.
bool invalid(GError **error, const char *group, const std::string &why)
{
    g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE, "[%s]: %s", group, why.c_str());
    return false;
}

// Takes exactly "true" or "false". For other text *value keeps what it had, and parse_port goes on
// to refuse the key.
bool parse_boolean(const char *text, bool *value)
{
    if (g_str_equal(text, "true") || g_str_equal(text, "false")) {
        *value = g_str_equal(text, "true");
        return true;
    }
    return false;
}

// Sets the text member of @port that @key names; FALSE for another key.
bool set_text(IoPort &port, const char *key, const char *value)
{
    const std::pair<const char *, std::string IoPort::*> texts[] = {
        {"direction", &IoPort::direction}, {"name", &IoPort::name},         {"trig", &IoPort::trig},
        {"mode", &IoPort::mode},           {"delay-time", &IoPort::delay_time}, {"active", &IoPort::active},
    };
    for (const auto &[name, member] : texts) {
        if (g_str_equal(key, name)) {
            port.*member = value;
            return true;
        }
    }
    return false;
}

// [ioport N]: direction, name, booleans, flag.NAME, trig, mode, delay-time,
// active, state.
bool parse_port(GKeyFile *scenario, const char *group, IoPort &port, GError **error)
{
    char end = '\0';
    // The %c catches anything after the number: "ioport 3" converts one item and passes, "ioport
    // 3x" converts two and "ioport x" none, and both are refused. The upper limit is there because
    // port_entries sends the index as a signed 32-bit integer.
    if (std::sscanf(group, "ioport %u%c", &port.index, &end) != 1 || port.index > G_MAXINT32)
        return invalid(error, group, "a port group is [ioport INDEX]");
    std::vector<PortFlag> flags;
    rix::StrvPtr keys(g_key_file_get_keys(scenario, group, nullptr, nullptr));
    for (gchar **key = keys.get(); key && *key; key++) {
        rix::CharPtr value(g_key_file_get_string(scenario, group, *key, nullptr));
        const char *text = value ? value.get() : "";
        bool flag = false;
        if (set_text(port, *key, text))
            continue;
        if (g_str_has_prefix(*key, "flag.") && parse_boolean(text, &flag)) {
            // Skips the five characters of "flag.", so flag.ioport=false gives the flag "ioport"
            // with the value false.
            flags.push_back({*key + 5, flag});
            continue;
        }
        if (g_str_equal(*key, "state") && parse_boolean(text, &port.state))
            continue;
        gsize length = 0;
        g_autofree gboolean *booleans = g_str_equal(*key, "booleans")
                                            ? g_key_file_get_boolean_list(scenario, group, *key, &length, nullptr)
                                            : nullptr;
        // Any key not taken above ends here, including a state or a flag whose value is not a
        // boolean. A booleans list must have as many values as the array, four; three or five
        // refuse the scenario.
        if (!booleans || length != port.booleans.size())
            return invalid(error, group, std::string("unknown key or bad value: ") + *key);
        for (size_t i = 0; i < length; i++)
            port.booleans[i] = booleans[i];
    }
    // Flags named in the scenario replace the default list as a whole; with none named, the
    // default stays.
    if (!flags.empty())
        port.flags = flags;
    return true;
}

// [io-control]: inputs, outputs.
bool parse_counts(GKeyFile *scenario, std::optional<std::pair<unsigned, unsigned>> &counts, GError **error)
{
    const char *group = "io-control";
    if (!g_key_file_has_group(scenario, group))
        return true;
    rix::ErrorPtr key_error;
    guint64 inputs = g_key_file_get_uint64(scenario, group, "inputs", rix::out(key_error));
    // After a first failure the second read is skipped, because a GError that is already set must
    // not be set again. The 0 is not used, since key_error is tested next.
    guint64 outputs = key_error ? 0 : g_key_file_get_uint64(scenario, group, "outputs", rix::out(key_error));
    // A group with only one of the two keys is refused too, as reading the missing one sets
    // key_error.
    if (key_error || inputs > G_MAXUINT32 || outputs > G_MAXUINT32)
        return invalid(error, group, "inputs= and outputs= take unsigned 32-bit counts");
    counts = std::make_pair(static_cast<unsigned>(inputs), static_cast<unsigned>(outputs));
    return true;
}

bool load(Simulator &sim, GKeyFile *scenario, GError **error)
{
    // Everything is parsed before anything is applied, so a scenario with an error in these groups
    // leaves ports, parameters and counts as they were.
    std::vector<IoPort> ports;
    rix::StrvPtr groups(g_key_file_get_groups(scenario, nullptr));
    for (gchar **group = groups.get(); group && *group; group++) {
        if (!g_str_has_prefix(*group, "ioport "))
            continue;
        IoPort port;
        if (!parse_port(scenario, *group, port, error))
            return false;
        ports.push_back(port);
    }
    std::optional<std::pair<unsigned, unsigned>> counts;
    if (!parse_counts(scenario, counts, error))
        return false;
    for (const IoPort &port : ports)
        set_io_port(sim, port);
    if (counts)
        set_port_counts(sim, counts->first, counts->second);
    return true;
}

} // namespace

void set_io_port(Simulator &sim, const IoPort &port)
{
    const std::pair<const char *, const std::string *> parameters[] = {
        {".Direction", &port.direction},
        {".Output.Mode", &port.mode},
        {".Output.DelayTime", &port.delay_time},
        {".Output.Active", &port.active},
    };
    // The parameters are set before the lock is taken, because they go through the simulator.
    for (const auto &[setting, value] : parameters)
        if (!value->empty())
            set_parameter(sim, port_parameter(port.index, setting), *value);
    {
        std::lock_guard<std::mutex> lock(states_mutex);
        State &state = state_of(sim);
        state.ports[port.index] = port;
        Relay &relay = state.relays[port.index];
        // A replaced port may have a sequence running, whose later steps would otherwise change
        // the new relay. The state is then assigned directly, because set_relay would log it as a
        // change.
        stop_sequence(relay);
        relay.active = port.state;
    }
    // Called after the lock is released, and for a port without a trigger state too: its object
    // refuses calls for as long as input_trig returns nothing.
    add_legacy_input(sim, port.index);
}

void set_port_counts(Simulator &sim, unsigned inputs, unsigned outputs)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    state_of(sim).counts = std::make_pair(inputs, outputs);
}

std::vector<RelayChange> relay_changes(const Simulator &sim)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    // Returns a copy made under the lock, so the caller can walk it while relays go on changing.
    return state_of(sim).changes;
}

bool relay_active(const Simulator &sim, unsigned port)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    const State &state = state_of(sim);
    auto found = state.relays.find(port);
    return found != state.relays.end() && found->second.active;
}

std::optional<std::string> input_trig(const Simulator &sim, unsigned index)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    const State &state = state_of(sim);
    auto found = state.ports.find(index);
    if (found == state.ports.end() || found->second.trig.empty())
        return std::nullopt;
    return found->second.trig;
}

bool set_input_trig(Simulator &sim, unsigned index, const std::string &trig)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    State &state = state_of(sim);
    auto found = state.ports.find(index);
    // A port without a trigger state cannot be given one here. The text itself is not checked; the
    // legacy service lets only "closed" and "open" through to this call.
    if (found == state.ports.end() || found->second.trig.empty())
        return false;
    found->second.trig = trig;
    return true;
}

void add_io_control_service(Simulator &sim)
{
    sim.add_service({kIOControlBusName, kIOControlPath, kIOControlInterface, kMethods, handle, reset, load, stop});
}

} // namespace rixsim
