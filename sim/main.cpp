// SPDX-License-Identifier: MIT
/* rix-camera-sim: serves the simulated camera on a bus until SIGINT or
 * SIGTERM; SIGHUP reads the scenario again.
 *
 *   rix-camera-sim [--address ADDRESS] [--service-dir DIR] SCENARIO.conf
 *   rix-camera-sim --private-bus SCENARIO.conf
 *
 * Without --address it serves on the bus that DBUS_SYSTEM_BUS_ADDRESS names.
 * With --private-bus it starts a private dbus-daemon of its own (stopped
 * when the simulator ends), serves there and first prints the line
 * "DBUS_SYSTEM_BUS_ADDRESS=<address>" for the daemon under test. It prints
 * "ready" on a line of its own once every service is on the bus. The
 * scenario is read and checked before anything starts: a wrong option or a
 * scenario refused ends it with status 2. */
#include <cstdio>

#include <glib-unix.h>

#include "event_sink.h"
#include "glib_holders.h"
#include "lens_selection.h"
#include "private_bus.h"
#include "scenario_check.h"
#include "simulator.h"

namespace {

// rix-lens-selection beside this program (in the build tree) or in the
// libexec folder of the install it came with, wherever that was moved.
std::string lens_selection_program()
{
    rix::CharPtr self(g_file_read_link("/proc/self/exe", nullptr));
    if (self) {
        rix::CharPtr dir(g_path_get_dirname(self.get()));
        for (const char *folder : {".", RIXSIM_LIBEXEC_FROM_BINDIR}) {
            rix::CharPtr candidate(g_canonicalize_filename(
                rix::CharPtr(g_build_filename(folder, "rix-lens-selection", nullptr)).get(), dir.get()));
            if (g_file_test(candidate.get(), G_FILE_TEST_IS_EXECUTABLE))
                return candidate.get();
        }
    }
    std::fprintf(stderr, "rix-camera-sim: no rix-lens-selection beside it or in %s: the lens selection "
                         "service cannot start\n", RIXSIM_LIBEXEC_FROM_BINDIR);
    return "rix-lens-selection";
}

struct Program {
    GMainLoop *loop;
    rixsim::Simulator *sim;
    const char *scenario;
};

gboolean quit(gpointer data)
{
    g_main_loop_quit(static_cast<Program *>(data)->loop);
    return G_SOURCE_CONTINUE;
}

// The scenario file's text once it passed the check.
bool read_scenario(const char *file, std::string &text, GError **error)
{
    rix::CharPtr contents;
    gsize length = 0;
    if (!g_file_get_contents(file, rix::out(contents), &length, error))
        return false;
    text.assign(contents.get(), length);
    return rixsim::check_scenario_text(file, text, error);
}

gboolean reload(gpointer data)
{
    auto *program = static_cast<Program *>(data);
    GError *error = nullptr;
    std::string text;
    if (!read_scenario(program->scenario, text, &error) || !program->sim->load_scenario_data(text, &error)) {
        std::fprintf(stderr, "rix-camera-sim: %s: %s (scenario unchanged)\n", program->scenario, error->message);
        g_error_free(error);
    } else {
        std::printf("reloaded %s\n", program->scenario);
        std::fflush(stdout);
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char **argv)
{
    gchar *address = nullptr;
    gchar *service_dir = nullptr;
    gboolean private_bus = FALSE;
    gboolean version = FALSE;
    GOptionEntry entries[] = {
        {"address", 'a', 0, G_OPTION_ARG_STRING, &address, "Bus to serve on (default: the system bus)", "ADDRESS"},
        {"service-dir", 's', 0, G_OPTION_ARG_FILENAME, &service_dir,
         "The bus's directory of .service files, for activatable names", "DIR"},
        {"private-bus", 'p', 0, G_OPTION_ARG_NONE, &private_bus,
         "Start a private bus of its own and print its address", nullptr},
        {"version", 0, 0, G_OPTION_ARG_NONE, &version, "Print the version and exit", nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GOptionContext *options = g_option_context_new("SCENARIO.conf - the simulated camera");
    g_option_context_add_main_entries(options, entries, nullptr);
    GError *error = nullptr;
    bool parsed = g_option_context_parse(options, &argc, &argv, &error);
    if (parsed && version) {
        std::printf("rix-camera-sim %s\n", RIX_VERSION);
        g_option_context_free(options);
        g_free(address);
        g_free(service_dir);
        return 0;
    }
    if (!parsed || argc != 2 || (private_bus && (address || service_dir))) {
        std::fprintf(stderr, "rix-camera-sim: %s\n",
                     error ? error->message
                           : argc != 2 ? "give one scenario file"
                                       : "--private-bus brings its own bus: no --address or --service-dir");
        rix::CharPtr help(g_option_context_get_help(options, TRUE, nullptr));
        std::fputs(help.get(), stderr);
        g_clear_error(&error);
        g_option_context_free(options);
        g_free(address);
        g_free(service_dir);
        return 2;
    }
    g_option_context_free(options);
    std::string scenario;
    if (!read_scenario(argv[1], scenario, &error)) {
        std::fprintf(stderr, "rix-camera-sim: %s\n", error->message);
        g_error_free(error);
        g_free(address);
        g_free(service_dir);
        return 2;
    }

    int status = 0;
    rixsim::set_lens_selection_program(lens_selection_program());
    {
        rixsim::PrivateBus bus;
        rixsim::Simulator sim;
        if (private_bus) {
            if (bus.start(&error)) {
                address = g_strdup(bus.address().c_str());
                sim.set_service_dir(bus.service_dir());
            } else {
                g_prefix_error(&error, "cannot start the private bus: ");
            }
        } else if (service_dir) {
            sim.set_service_dir(service_dir);
        }
        // Each event published to the camera, one line as it arrives.
        rixsim::print_published_events(sim, stdout);
        if (error || !sim.load_scenario_data(scenario, &error) || !sim.start(address, &error)) {
            std::fprintf(stderr, "rix-camera-sim: %s\n", error->message);
            g_error_free(error);
            status = 1;
        } else {
            Program program = {g_main_loop_new(nullptr, FALSE), &sim, argv[1]};
            g_unix_signal_add(SIGINT, quit, &program);
            g_unix_signal_add(SIGTERM, quit, &program);
            g_unix_signal_add(SIGHUP, reload, &program);
            if (private_bus)
                std::printf("DBUS_SYSTEM_BUS_ADDRESS=%s\n", address);
            std::printf("ready\n");
            std::fflush(stdout);
            g_main_loop_run(program.loop);
            g_main_loop_unref(program.loop);
            sim.stop();
        }
    }
    g_free(address);
    g_free(service_dir);
    return status;
}
