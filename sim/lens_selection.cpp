#include "lens_selection.h"

#include "glib_holders.h"

namespace rixsim {

namespace {

bool load(Simulator &sim, GKeyFile *scenario, GError **error)
{
    constexpr const char *kGroup = "lens-selection";
    if (!g_key_file_has_group(scenario, kGroup))
        return true;
    rix::CharPtr rotation(g_key_file_get_value(scenario, kGroup, "sensor-rotation", nullptr));
    if (rotation) {
        rix::ErrorPtr parse_error;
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
    rix::CharPtr program(g_shell_quote(RIXSIM_LENS_SELECTION_PROGRAM));
    std::string command_line = program.get();
    if (*RIXSIM_PROGRAM_WRAPPER) {
        rix::CharPtr wrapper(g_shell_quote(RIXSIM_PROGRAM_WRAPPER));
        command_line = wrapper.get() + (" " + command_line);
    }
    if (sensor_rotation) {
        // Escaped as in a URI: the bus's reading of the Exec line then cannot
        // change it, quotes and blanks included.
        rix::CharPtr value(g_uri_escape_string(sensor_rotation->c_str(), nullptr, FALSE));
        command_line += std::string(" --sensor-rotation=") + value.get();
    }
    sim.set_activatable_program(kLensSelectionBusName, command_line);
}

void add_lens_selection_service(Simulator &sim)
{
    sim.add_hooks({nullptr, load, nullptr});
}

} // namespace rixsim
