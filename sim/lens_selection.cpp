// SPDX-License-Identifier: MIT
#include "lens_selection.h"

#include <mutex>

#include "glib_holders.h"

namespace rixsim {

namespace {

// Builds the command line with which the bus starts the lens selection program and makes the
// service activatable with it. A scenario reaches install_lens_selection through load. The command
// is copied at each install, so set_lens_selection_program has to come first to have an effect on
// it.
std::mutex program_mutex;
std::string program_command = "rix-lens-selection"; // shell-quoted

bool load(Simulator &sim, GKeyFile *scenario, GError **error)
{
    constexpr const char *kGroup = "lens-selection";
    if (!g_key_file_has_group(scenario, kGroup))
        return true;
    rix::CharPtr rotation(g_key_file_get_value(scenario, kGroup, "sensor-rotation", nullptr));
    if (rotation) {
        rix::ErrorPtr parse_error;
        // Parsed only to refuse bad text while the scenario loads; the text itself is passed on,
        // and the started program parses it again.
        rix::VariantPtr value(g_variant_parse(nullptr, rotation.get(), nullptr, nullptr, rix::out(parse_error)));
        if (!value) {
            g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE, "[%s]: sensor-rotation: %s", kGroup,
                        parse_error->message);
            return false;
        }
    }
    install_lens_selection(sim, rotation ? std::optional<std::string>(rotation.get()) : std::nullopt);
    return true;
}

} // namespace

void install_lens_selection(Simulator &sim, const std::optional<std::string> &sensor_rotation)
{
    std::string command_line;
    {
        std::lock_guard<std::mutex> lock(program_mutex);
        command_line = program_command;
    }
    if (sensor_rotation) {
        // Escaped as in a URI: the bus's reading of the Exec line then cannot
        // change it, quotes and blanks included.
        rix::CharPtr value(g_uri_escape_string(sensor_rotation->c_str(), nullptr, FALSE));
        // The text [1, 2] is passed as %5B1%2C%202%5D.
        command_line += std::string(" --sensor-rotation=") + value.get();
    }
    sim.set_activatable_program(kLensSelectionBusName, command_line);
}

void set_lens_selection_program(const std::string &path, const std::string &wrapper)
{
    std::string command = rix::CharPtr(g_shell_quote(path.c_str())).get();
    // Each part is quoted on its own and so stays one word; a wrapper text with arguments in it
    // would be taken as a single program name.
    if (!wrapper.empty())
        command = rix::CharPtr(g_shell_quote(wrapper.c_str())).get() + (" " + command);
    std::lock_guard<std::mutex> lock(program_mutex);
    program_command = command;
}

void add_lens_selection_service(Simulator &sim)
{
    sim.add_hooks({nullptr, load, nullptr, nullptr});
}

} // namespace rixsim
