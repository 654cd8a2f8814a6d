/* The scenario key file of the simulator (format: README.md): parsed in
 * full first, so that a bad file changes nothing, then applied. */
#pragma once

#include <string>
#include <vector>

#include "simulator.h"

namespace rixsim {

struct ScenarioProperty {
    std::string bus_name, path, interface, name;
    Value value;
    bool writable;
};

struct ScenarioData {
    std::vector<std::string> absent;
    std::vector<std::string> activatable;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::vector<std::string> read_only_parameters;
    std::vector<Storage> storages;
    std::vector<ScenarioProperty> properties;
};

bool parse_scenario(GKeyFile *file, ScenarioData &data, GError **error);
void apply_scenario(Simulator &sim, const ScenarioData &data);

} // namespace rixsim
