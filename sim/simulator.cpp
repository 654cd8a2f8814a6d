// SPDX-License-Identifier: MIT
/* The simulator's core, a bus host: the serving thread, object registration
 * and dispatch, bus name ownership, fault arming and the call log. The services, their stores and the scenario file are in files of
 * their own (services.cpp lists them). */
#include "simulator.h"

#include <functional>
#include <optional>
#include <set>

#include <glib/gstdio.h>

#include "glib_holders.h"
#include "gmutex.h"

namespace rixsim {

// Takes over the caller's reference, or sinks a floating one, so a fresh g_variant_new() can be
// passed directly. A caller that only borrows the variant must add a reference first, as
// method_call() does with the parameters.
Value make_value(GVariant *variant)
{
    if (!variant)
        return nullptr;
    return Value(g_variant_take_ref(variant), g_variant_unref);
}

Fault Fault::error(const std::string &name, const std::string &message)
{
    Fault fault;
    fault.error_name = name;
    fault.error_message = message;
    return fault;
}

// Gives the error a bus daemon sends for a name that nobody owns and that it cannot start, so the
// caller sees a missing service while the object is still registered.
Fault Fault::absent(const std::string &bus_name)
{
    return error("org.freedesktop.DBus.Error.ServiceUnknown",
                 "The name " + bus_name + " was not provided by any .service files");
}

// Takes ownership of @reply, as make_value() does. The body is sent through return_raw(), past
// GDBus's check of the declared reply type.
Fault Fault::wrong_type(GVariant *reply)
{
    Fault fault;
    fault.reply = make_value(reply);
    return fault;
}

// Sets neither an error nor a reply, so after the delay dispatch() goes on to the ordinary
// handler.
Fault Fault::slow(unsigned delay_ms)
{
    Fault fault;
    fault.delay_ms = delay_ms;
    return fault;
}

namespace {

// Makes the key of both maps: path and interface for registrations, interface and method for
// faults. A newline cannot occur in these D-Bus names, so "a" + "bc" and "ab" + "c" stay different
// keys.
std::string key_of(const std::string &a, const std::string &b)
{
    return a + '\n' + b;
}

// What GDBus hands back to the dispatcher for each registered object.
struct Slot {
    Simulator::Impl *impl;
    std::string key;
};

} // namespace

// One object interface on the bus. It can come from add_service(), from set_interface_properties()
// or from both, and it stays for as long as one of them still wants it.
struct Registration {
    std::string bus_name;
    std::string path;
    std::string interface;
    std::string methods_xml;
    MethodHandler handler = nullptr;
    ResetHandler reset = nullptr;
    LoadHandler load = nullptr;
    StopHandler stop = nullptr;
    bool defined = false; // by add_service
    // The interface's <property> elements and the handler of their
    // org.freedesktop.DBus.Properties calls (set_interface_properties).
    std::string properties_xml;
    MethodHandler properties_handler = nullptr;
    // What is registered on the connection at the moment.
    guint id = 0;
    // The description behind id. apply_registrations() compares it with the current one and
    // registers again only when they differ; it is empty while id is 0.
    std::string registered_xml;
};

// Two locks guard this. Where both are needed, names_mutex is taken first and mutex second; the
// opposite order could deadlock against update() or stop().
struct Simulator::Impl {
    explicit Impl(Simulator &owner) : self(owner) {}

    Simulator &self;
    // Guards the registrations, hooks, states, absent names, faults and log. It is recursive
    // because a service's code can run with it held, as a reset handler does in add_service(), and
    // may call lock() again.
    mutable std::recursive_mutex mutex;
    std::map<std::string, Registration> registrations; // by path + interface
    std::vector<ServiceHooks> hooks;
    std::map<std::type_index, std::shared_ptr<void>> states; // of the services
    std::set<std::string> absent;
    std::map<std::string, Fault> faults; // by interface + method
    std::vector<Call> log;

    // Serialises bus name and registration changes.
    std::mutex names_mutex;
    // The names requested at the last sync_names(), used to work out the next difference. Guarded
    // by names_mutex, not by mutex.
    std::set<std::string> owned;

    // Set by start() and cleared by stop() together with the three fields below, under
    // names_mutex. A non-null connection is what counts as running.
    GDBusConnection *connection = nullptr;
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    GThread *thread = nullptr;

    void run_on_thread(const std::function<void()> &fn);
    void apply_registrations();
    void unregister_all();
    void sync_names();
    void update();
    void dispatch(const std::string &key, GDBusMethodInvocation *invocation, const char *method,
                  GVariant *parameters, const Fault *fault);
    // An entry with neither a service definition nor properties is erased by the next
    // apply_registrations(), and its bus name is no longer asked for.
    bool wanted(const Registration &r) const { return r.defined || !r.properties_xml.empty(); }
};

namespace {

// GDBus delivers calls to the context that was the thread's default when the object was
// registered. Pushing it here, and registering only from this thread, brings the method calls to
// this loop.
gpointer serve(gpointer data)
{
    auto *impl = static_cast<Simulator::Impl *>(data);
    g_main_context_push_thread_default(impl->context);
    g_main_loop_run(impl->loop);
    g_main_context_pop_thread_default(impl->context);
    return nullptr;
}

// Lives on the stack of the thread waiting in run_on_thread(), which must not return before done
// is set.
struct Task {
    std::function<void()> fn;
    GMutex mutex;
    GCond cond;
    bool done = false;
};

gboolean run_task(gpointer data)
{
    auto *task = static_cast<Task *>(data);
    // Taken before the task is read: the task was filled in under this lock,
    // which (unlike GLib's own, inside g_source_attach) the annotated helpers
    // let ThreadSanitizer see.
    rix::mutex_lock(&task->mutex);
    task->fn();
    task->done = true;
    g_cond_signal(&task->cond);
    rix::mutex_unlock(&task->mutex);
    return G_SOURCE_REMOVE;
}

// Sends @body as the reply, whatever the method's declared reply type:
// GDBus's own return functions refuse a body of the wrong type.
void return_raw(GDBusMethodInvocation *invocation, GVariant *body)
{
    GDBusMessage *reply = g_dbus_message_new_method_reply(g_dbus_method_invocation_get_message(invocation));
    // The body of a D-Bus message is a tuple, so a lone value is wrapped: a string "s" goes out as
    // "(s)", while a "(s)" goes as it is. Either way the code holds one reference of its own, and
    // the fault's reply can be sent again for the next call.
    GVariant *tuple = g_variant_is_of_type(body, G_VARIANT_TYPE_TUPLE) ? g_variant_ref(body)
                                                                        : g_variant_ref_sink(g_variant_new_tuple(&body, 1));
    g_dbus_message_set_body(reply, tuple);
    g_variant_unref(tuple);
    g_dbus_connection_send_message(g_dbus_method_invocation_get_connection(invocation), reply,
                                   G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(reply);
    // GDBus's return functions would have released the invocation; as they are bypassed, it is
    // released here.
    g_object_unref(invocation);
}

void method_call(GDBusConnection *, const gchar *, const gchar *path, const gchar *interface,
                 const gchar *method, GVariant *parameters, GDBusMethodInvocation *invocation,
                 gpointer user_data);

// With no property getter or setter, GDBus passes Properties calls to method_call() too, with
// org.freedesktop.DBus.Properties as the interface. The slot still names the object's own
// interface.
const GDBusInterfaceVTable vtable = {method_call, nullptr, nullptr, {nullptr}};

// Holds copies and references of its own, since the slot and the call's arguments may be gone when
// the timer fires.
struct Delayed {
    Simulator::Impl *impl;
    std::string key;
    GDBusMethodInvocation *invocation;
    std::string method;
    GVariant *parameters;
    Fault fault;
};

// Runs whenever the timeout source goes, whether it has fired or was destroyed with the context. A
// non-null invocation tells that it never fired.
void free_delayed(gpointer data)
{
    auto *delayed = static_cast<Delayed *>(data);
    if (delayed->invocation)
        g_object_unref(delayed->invocation); // the simulator stopped first: never answered
    g_variant_unref(delayed->parameters);
    delete delayed;
}

gboolean answer_delayed(gpointer data)
{
    auto *delayed = static_cast<Delayed *>(data);
    GDBusMethodInvocation *invocation = delayed->invocation;
    // Answering uses up the invocation. Clearing the field first keeps free_delayed(), which runs
    // after this callback, from releasing it a second time.
    delayed->invocation = nullptr;
    delayed->impl->dispatch(delayed->key, invocation, delayed->method.c_str(), delayed->parameters,
                            &delayed->fault);
    return G_SOURCE_REMOVE;
}

void method_call(GDBusConnection *, const gchar *, const gchar *path, const gchar *interface,
                 const gchar *method, GVariant *parameters, GDBusMethodInvocation *invocation,
                 gpointer user_data)
{
    auto *slot = static_cast<Slot *>(user_data);
    Simulator::Impl *impl = slot->impl;
    std::optional<Fault> fault;
    {
        // Held only while the call is logged and the fault chosen, and given up before any handler
        // runs. Logging comes first, so a call that meets a fault is in the log as well, and a
        // slow one is there from its arrival.
        std::lock_guard<std::recursive_mutex> lock(impl->mutex);
        GDBusMessage *message = g_dbus_method_invocation_get_message(invocation);
        const char *destination = g_dbus_message_get_destination(message);
        gchar *text = g_variant_print(parameters, FALSE);
        impl->log.push_back({destination ? destination : "", path, interface, method,
                             make_value(g_variant_ref(parameters)), text});
        g_free(text);

        // For a Properties call the interface is org.freedesktop.DBus.Properties, so a fault for
        // it has to be armed under that name and not under the interface whose property is read.
        auto it = impl->faults.find(key_of(interface, method));
        // An empty fault path matches every object. With remaining at 2, two matching calls get
        // the fault and the third is answered normally; a negative count is never lowered and so
        // does not run out. Calls on another path do not use up the count.
        if (it != impl->faults.end() && it->second.remaining != 0 &&
            (it->second.path.empty() || it->second.path == path)) {
            if (it->second.remaining > 0)
                it->second.remaining--;
            fault = it->second;
        }
    }

    if (fault && fault->delay_ms > 0) {
        auto *delayed = new Delayed{impl, slot->key, invocation, method, g_variant_ref(parameters), *fault};
        delayed->fault.delay_ms = 0;
        GSource *source = g_timeout_source_new(fault->delay_ms);
        g_source_set_callback(source, answer_delayed, delayed, free_delayed);
        // A timer, not a sleep, makes the delay, so the thread goes on serving other calls and
        // only this caller waits.
        g_source_attach(source, impl->context);
        g_source_unref(source);
        return;
    }
    impl->dispatch(slot->key, invocation, method, parameters, fault ? &*fault : nullptr);
}

void free_slot(gpointer data)
{
    delete static_cast<Slot *>(data);
}

std::string introspection_xml(const Registration &r)
{
    return "<node><interface name='" + r.interface + "'>" + r.methods_xml + r.properties_xml + "</interface></node>";
}

// The answer to a Properties call for an interface that has no properties.
void answer_no_properties(GDBusMethodInvocation *invocation, const char *method)
{
    // A null builder makes an empty a{sv}, so GetAll succeeds with nothing in it; other Properties
    // methods, such as Get and Set, get the error.
    if (g_str_equal(method, "GetAll")) {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sv})", nullptr));
        return;
    }
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownProperty",
                                               "No such property");
}

} // namespace

void Simulator::Impl::dispatch(const std::string &key, GDBusMethodInvocation *invocation,
                               const char *method, GVariant *parameters, const Fault *fault)
{
    // An armed error goes before an armed reply, and both keep the service's handler from running.
    // A fault with neither falls through to the handler.
    if (fault && !fault->error_name.empty()) {
        g_dbus_method_invocation_return_dbus_error(invocation, fault->error_name.c_str(),
                                                   fault->error_message.c_str());
        return;
    }
    if (fault && fault->reply) {
        return_raw(invocation, fault->reply.get());
        return;
    }
    // Properties calls of an interface go to its properties' handler; a
    // service defined on the properties interface itself answers them with
    // its own handler (for properties that do not keep to one type).
    bool properties_call =
        g_strcmp0(g_dbus_method_invocation_get_interface_name(invocation), kPropertiesInterface) == 0;
    MethodHandler handler = nullptr;
    {
        // Only the handler's pointer is taken under the lock. The handler itself runs without it,
        // so other threads can use the state meanwhile.
        std::lock_guard<std::recursive_mutex> lock(mutex);
        auto it = registrations.find(key);
        if (it != registrations.end())
            handler = properties_call && it->second.interface != kPropertiesInterface ? it->second.properties_handler
                                                                                     : it->second.handler;
    }
    if (!handler && properties_call) {
        answer_no_properties(invocation, method);
        return;
    }
    if (!handler) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "No such method");
        return;
    }
    // The handler now owns the invocation and has to answer it, at once or later, as GDBus
    // requires of a method call handler.
    handler(self, invocation, method, parameters);
}

// Runs @fn on the serving thread and returns when it has finished; without a context it does
// nothing. A caller on another thread must not hold a lock that @fn takes, such as the state
// mutex, or both threads wait for each other.
void Simulator::Impl::run_on_thread(const std::function<void()> &fn)
{
    if (!context)
        return;
    // On the serving thread itself the work runs directly: waiting there for an idle source would
    // block the only thread that can run it.
    if (g_main_context_is_owner(context)) {
        fn();
        return;
    }
    // An idle source on the simulator's context always runs on its thread
    // (g_main_context_invoke would run it here when nobody owns the context).
    Task task;
    task.fn = fn;
    g_mutex_init(&task.mutex);
    g_cond_init(&task.cond);
    rix::mutex_lock(&task.mutex);
    GSource *source = g_idle_source_new();
    g_source_set_callback(source, run_task, &task, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
    // A condition variable can wake without a signal, so done decides. The wait releases the
    // mutex, which run_task() needs before it can start.
    while (!task.done)
        rix::cond_wait(&task.cond, &task.mutex);
    rix::mutex_unlock(&task.mutex);
    g_mutex_clear(&task.mutex);
    g_cond_clear(&task.cond);
}

// On the simulator's thread: registers every object whose interface
// description changed, so that GDBus dispatches its calls to this thread.
void Simulator::Impl::apply_registrations()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (auto it = registrations.begin(); it != registrations.end();) {
        Registration &r = it->second;
        bool keep = wanted(r);
        // An unwanted entry gets an empty description. This differs from any registered one, so
        // the object is taken off the bus before its entry is erased.
        std::string xml = keep ? introspection_xml(r) : std::string();
        if (r.id && xml != r.registered_xml) {
            g_dbus_connection_unregister_object(connection, r.id);
            r.id = 0;
            r.registered_xml.clear();
        }
        if (!keep) {
            it = registrations.erase(it);
            continue;
        }
        if (!r.id) {
            // A description that GLib cannot parse leaves id at 0: the object is not on the bus,
            // and each later update tries again.
            GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
            if (node) {
                // introspection_xml() writes exactly one interface, hence index 0. The connection
                // keeps its own reference to the interface description, so the node can be
                // released right after, and free_slot() gets the Slot once the object is
                // unregistered.
                r.id = g_dbus_connection_register_object(connection, r.path.c_str(), node->interfaces[0],
                                                         &vtable, new Slot{this, it->first}, free_slot,
                                                         nullptr);
                g_dbus_node_info_unref(node);
                r.registered_xml = xml;
            }
        }
        ++it;
    }
}

// Keeps the entries and clears only what ties them to this connection, so that a later start()
// registers them all again.
void Simulator::Impl::unregister_all()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (auto &[key, r] : registrations) {
        if (r.id)
            g_dbus_connection_unregister_object(connection, r.id);
        r.id = 0;
        r.registered_xml.clear();
    }
}

namespace {

// Waits for the bus daemon's answer, so the request has been dealt with when update() returns. The
// floating @args are consumed by the call.
void call_bus(GDBusConnection *connection, const char *method, GVariant *args)
{
    GVariant *reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
}

} // namespace

// Owns the names of the present services and releases the others.
void Simulator::Impl::sync_names()
{
    if (!connection)
        return;
    std::set<std::string> names;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // Several objects can share one bus name; the set asks for it once, and it is kept while
        // at least one of them is wanted and the name is not marked absent.
        for (const auto &[key, r] : registrations)
            if (!absent.count(r.bus_name) && wanted(r))
                names.insert(r.bus_name);
    }
    // Only the difference goes to the bus: with A and B owned and B and C wanted, C is requested,
    // A is released and B is left alone.
    for (const auto &name : names)
        if (!owned.count(name))
            call_bus(connection, "RequestName", g_variant_new("(su)", name.c_str(), 4u /* DO_NOT_QUEUE */));
    for (const auto &name : owned)
        if (!names.count(name))
            call_bus(connection, "ReleaseName", g_variant_new("(s)", name.c_str()));
    owned = names;
}

// Brings the bus in line with the registrations and absent names; call it after each change to
// them, with the state lock released. Before start() it does nothing, and the changes wait in the
// maps.
void Simulator::Impl::update()
{
    std::lock_guard<std::mutex> names_lock(names_mutex);
    if (!connection)
        return;
    // Objects come before names, so that a client that sees a name appear finds its objects
    // already there.
    run_on_thread([this] { apply_registrations(); });
    sync_names();
}

Simulator::Simulator() : impl_(std::make_unique<Impl>(*this))
{
    // There is no connection yet, so the services are only recorded here; the update() in start()
    // puts them on the bus.
    add_builtin_services(*this);
}

Simulator::~Simulator()
{
    stop();
}

bool Simulator::start(const char *address, GError **error)
{
    if (running())
        return true;
    gchar *bus_address = address ? g_strdup(address)
                                 : g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, error);
    if (!bus_address)
        return false;
    // Opens a connection of its own and not GLib's shared one, so that stop() can close it without
    // touching the program's other users of the bus.
    GDBusConnection *connection = g_dbus_connection_new_for_address_sync(
        bus_address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error);
    g_free(bus_address);
    if (!connection)
        return false;
    // Otherwise GLib would end the whole program with SIGTERM when the bus goes away.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    {
        std::lock_guard<std::mutex> names_lock(impl_->names_mutex);
        impl_->connection = connection;
        impl_->context = g_main_context_new();
        impl_->loop = g_main_loop_new(impl_->context, FALSE);
        // The thread comes last because serve() reads the context and the loop at once.
        impl_->thread = g_thread_new("rix-camera-sim", serve, impl_.get());
    }
    impl_->update();
    std::vector<StartHandler> starts;
    {
        // The handlers are copied and then called with no lock held, so a start handler may itself
        // use connection() or add a service.
        auto lock = this->lock();
        for (const ServiceHooks &hooks : impl_->hooks)
            if (hooks.start)
                starts.push_back(hooks.start);
    }
    for (StartHandler start : starts)
        start(*this);
    return true;
}

void Simulator::stop()
{
    // Held to the end, so no update can run on a half-stopped simulator. The stop handlers run
    // meanwhile, so they must not call anything that takes names_mutex, such as connection().
    std::lock_guard<std::mutex> names_lock(impl_->names_mutex);
    if (!impl_->connection)
        return;
    std::vector<StopHandler> stops;
    {
        auto lock = this->lock();
        for (const auto &[key, r] : impl_->registrations)
            if (r.stop)
                stops.push_back(r.stop);
        for (const ServiceHooks &hooks : impl_->hooks)
            if (hooks.stop)
                stops.push_back(hooks.stop);
    }
    // Without their objects no call can start anything new; then the
    // services end what they had pending on this context.
    impl_->run_on_thread([&] {
        impl_->unregister_all();
        for (StopHandler stop : stops)
            stop(*this);
    });
    // The task above was run by the loop, so the loop is known to be running and the quit cannot
    // come too early and be lost.
    g_main_loop_quit(impl_->loop);
    g_thread_join(impl_->thread);
    // GDBus frees an unregistered object's data from an idle on the
    // serving context: let those run before the context goes.
    while (g_main_context_iteration(impl_->context, FALSE)) {
    }
    g_main_loop_unref(impl_->loop);
    // Delayed answers that are still waiting go when the context is destroyed with its sources;
    // free_delayed() then drops them unanswered.
    g_main_context_unref(impl_->context);
    g_dbus_connection_close_sync(impl_->connection, nullptr, nullptr);
    g_object_unref(impl_->connection);
    impl_->thread = nullptr;
    impl_->loop = nullptr;
    impl_->context = nullptr;
    impl_->connection = nullptr;
    impl_->owned.clear();
}

bool Simulator::running() const
{
    return impl_->connection != nullptr;
}

// Returns a new reference, which the caller has to release, or null while stopped. The reference
// stays valid even if stop() closes the connection in the meantime.
GDBusConnection *Simulator::connection() const
{
    std::lock_guard<std::mutex> names_lock(impl_->names_mutex);
    return impl_->connection ? G_DBUS_CONNECTION(g_object_ref(impl_->connection)) : nullptr;
}

void Simulator::add_service(const ServiceDefinition &definition)
{
    {
        auto lock = this->lock();
        // A second definition for the same path and interface replaces the first, and properties
        // set earlier for that interface are kept. The bus name is not part of the key.
        Registration &r = impl_->registrations[key_of(definition.object_path, definition.interface_name)];
        r.bus_name = definition.bus_name;
        r.path = definition.object_path;
        r.interface = definition.interface_name;
        r.methods_xml = definition.methods_xml;
        r.handler = definition.handler;
        r.reset = definition.reset;
        r.load = definition.load;
        r.stop = definition.stop;
        r.defined = true;
        if (r.reset)
            r.reset(*this);
    }
    impl_->update();
}

void Simulator::add_hooks(const ServiceHooks &hooks)
{
    {
        auto lock = this->lock();
        impl_->hooks.push_back(hooks);
    }
    // Gives the new service its initial state, as add_service() does for a definition with a reset
    // handler. Hooks own no object or name, so no update follows.
    if (hooks.reset)
        hooks.reset(*this);
}

void Simulator::set_interface_properties(const std::string &bus_name, const std::string &path,
                                         const std::string &interface, const std::string &properties_xml,
                                         MethodHandler handler)
{
    {
        auto lock = this->lock();
        auto it = impl_->registrations.find(key_of(path, interface));
        if (it == impl_->registrations.end()) {
            // Removing properties from an interface that is not known must not create an entry for
            // it.
            if (properties_xml.empty())
                return;
            it = impl_->registrations.emplace(key_of(path, interface), Registration{}).first;
            it->second.bus_name = bus_name;
            it->second.path = path;
            it->second.interface = interface;
        }
        it->second.properties_xml = properties_xml;
        // Without properties the handler goes too. If no service defined the interface, the entry
        // is now unwanted and the next update removes it; otherwise its methods stay.
        it->second.properties_handler = properties_xml.empty() ? nullptr : handler;
    }
    impl_->update();
}

namespace {

// The scenario's own part of reset(), with the state lock held.
void clear_state(Simulator::Impl &impl)
{
    impl.absent.clear();
    impl.faults.clear();
    impl.log.clear();
}

} // namespace

// Puts back the starting state but leaves the registrations and hooks in place. Services reset in
// the order of their keys, then the hooks in the order they were added; a handler shared by two
// objects runs twice.
void Simulator::reset()
{
    std::vector<ResetHandler> resets;
    {
        auto lock = this->lock();
        clear_state(*impl_);
        for (auto &[key, r] : impl_->registrations)
            if (r.reset)
                resets.push_back(r.reset);
        for (const ServiceHooks &hooks : impl_->hooks)
            if (hooks.reset)
                resets.push_back(hooks.reset);
    }
    // Called on copies with the lock released: a handler may change the registrations, which would
    // upset a loop over them.
    for (ResetHandler reset : resets)
        reset(*this);
    // The list of absent names is empty again, so this asks for the names that had been released.
    impl_->update();
}

// Affects the bus name only. The objects stay registered, and the service returns as it was when
// its name is requested again.
void Simulator::set_service_present(const std::string &bus_name, bool present)
{
    {
        auto lock = this->lock();
        if (present)
            impl_->absent.erase(bus_name);
        else
            impl_->absent.insert(bus_name);
    }
    impl_->update();
}

// Looks only at the names marked absent, so a name that no service has counts as present.
bool Simulator::service_present(const std::string &bus_name) const
{
    auto lock = this->lock();
    return !impl_->absent.count(bus_name);
}

void Simulator::arm_fault(const std::string &interface, const std::string &method, const Fault &fault)
{
    auto lock = this->lock();
    // There is one fault for each method: arming another replaces it, its remaining count
    // included, even if the two were meant for different paths.
    impl_->faults[key_of(interface, method)] = fault;
}

void Simulator::clear_fault(const std::string &interface, const std::string &method)
{
    auto lock = this->lock();
    impl_->faults.erase(key_of(interface, method));
}

void Simulator::clear_faults()
{
    auto lock = this->lock();
    impl_->faults.clear();
}

// Returns a copy, which the caller can read without the lock while further calls are logged.
std::vector<Call> Simulator::calls() const
{
    auto lock = this->lock();
    return impl_->log;
}

std::vector<Call> Simulator::calls(const std::string &interface, const std::string &method) const
{
    auto lock = this->lock();
    std::vector<Call> found;
    for (const Call &call : impl_->log)
        if (call.interface == interface && call.method == method)
            found.push_back(call);
    return found;
}

size_t Simulator::count_calls(const std::string &interface, const std::string &method) const
{
    return calls(interface, method).size();
}

void Simulator::clear_calls()
{
    auto lock = this->lock();
    impl_->log.clear();
}

// Do not hold it on another thread around a call that ends in update(): apply_registrations()
// takes this mutex on the serving thread, and its being recursive helps only the thread that holds
// it.
std::unique_lock<std::recursive_mutex> Simulator::lock() const
{
    return std::unique_lock<std::recursive_mutex>(impl_->mutex);
}

// Gives the slot of one state type, empty at first use. It takes no lock although the lookup may
// insert, so call it with lock() held. The reference stays valid when other slots are added, as
// the map does not move its elements.
std::shared_ptr<void> &Simulator::state_slot(std::type_index type) const
{
    return impl_->states[type];
}

// Lists the services' loaders before those of the hooks, as copies, so that the caller can run
// them without holding the lock.
std::vector<LoadHandler> Simulator::scenario_loaders() const
{
    auto lock = this->lock();
    std::vector<LoadHandler> loads;
    for (auto &[key, r] : impl_->registrations)
        if (r.load)
            loads.push_back(r.load);
    for (const ServiceHooks &hooks : impl_->hooks)
        if (hooks.load)
            loads.push_back(hooks.load);
    return loads;
}

} // namespace rixsim
