// SPDX-License-Identifier: MIT
#include "scenario_check.h"

#include <cstring>
#include <string>

namespace rixsim {

namespace {

// A group is named exactly or, with @prefix, by its first word and a blank
// ("storage " and an id). A key is named exactly, or by a prefix ending in
// '.' ("property." and a property name); any key goes in a group with
// @any_key.
struct GroupKeys {
    const char *group;
    bool prefix;
    // The list ends at its first null pointer, which known_key() needs in order to stop. The
    // longest row, "ioport ", fills nine of the ten places, so a row must not hold ten keys.
    const char *keys[10];
    bool any_key = false;
};

const GroupKeys kGroups[] = {
    {"services", false, {"absent", "activatable"}},
    {"parameters", false, {}, true},
    {"read-only-parameters", false, {"names"}},
    {"slow-methods", false, {}, true},
    {"storage ", true, {"mount-dir", "status", "writable", "size", "free"}},
    {"object ", true, {"bus", "path", "interface", "read-only", "property."}},
    {"system-operations", false, {"result.", "log.", "link."}},
    {"ioport ", true,
     {"direction", "name", "booleans", "flag.", "trig", "mode", "delay-time", "active", "state"}},
    {"io-control", false, {"inputs", "outputs"}},
    {"audio", false, {"sources"}},
    {"lens-selection", false, {"sensor-rotation"}},
};

// A prefix group needs at least one character after its blank: "storage 1" has 9 characters
// against the prefix's 8 and matches, "storage " alone does not. The row returned lives in the
// static table; null means an unknown group.
const GroupKeys *find_group(const std::string &name)
{
    for (const GroupKeys &g : kGroups) {
        if (g.prefix ? name.size() > std::strlen(g.group) && name.compare(0, std::strlen(g.group), g.group) == 0
                     : name == g.group)
            return &g;
    }
    return nullptr;
}

// In an "object " group the entry "property." accepts "property.Volume" but not "property." by
// itself. The empty key of a line such as "=x" is refused, in an @any_key group too.
bool known_key(const GroupKeys &group, const std::string &key)
{
    if (group.any_key)
        return !key.empty();
    for (const char *const *k_at = group.keys; *k_at; k_at++) {
        const char *k = *k_at;
        size_t length = std::strlen(k);
        if (k[length - 1] == '.' ? key.size() > length && key.compare(0, length, k) == 0 : key == k)
            return true;
    }
    return false;
}

bool refuse(GError **error, const std::string &where, const std::string &why)
{
    // The texts go in as arguments, so that a percent sign in a key or file name is not read as a
    // format.
    g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_PARSE, "%s: %s", where.c_str(), why.c_str());
    return false;
}

} // namespace

// Goes through the text once and stops at the first line it refuses. The last group line decides
// which table row the keys below it are checked against.
bool check_scenario_text(const std::string &file, const std::string &text, GError **error)
{
    const GroupKeys *group = nullptr;
    std::string group_name;
    bool any_group = false;
    size_t line_number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline; start then becomes text.size() + 1, which ends the
        // loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        line_number++;
        // GKeyFile's rules: leading blanks do not count, '#' starts a comment.
        line.erase(0, line.find_first_not_of(" \t"));
        // Files with CRLF line ends keep the '\r' after the split. A line holding nothing else
        // becomes empty here and is skipped.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = file + ":" + std::to_string(line_number);
        if (line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string::npos || line.find_first_not_of(" \t", close + 1) != std::string::npos)
                return refuse(error, where, "a group line is [NAME]");
            group_name = line.substr(1, close - 1);
            group = find_group(group_name);
            if (!group)
                return refuse(error, where, "unknown group [" + group_name + "]");
            any_group = true;
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            return refuse(error, where, "neither a group, a key=value line nor a comment");
        std::string key = line.substr(0, equals);
        // "mount-dir = /x" leaves "mount-dir " before the '=', so trailing blanks go. For an
        // all-blank key the search gives npos, npos + 1 wraps to 0 and the whole key is erased.
        key.erase(key.find_last_not_of(" \t") + 1);
        if (!group)
            return refuse(error, where, "the key " + key + " comes before the first group");
        if (!known_key(*group, key))
            return refuse(error, where, "unknown key " + key + " in [" + group_name + "]");
    }
    if (!any_group)
        return refuse(error, file, "an empty scenario (no group)");
    return true;
}

} // namespace rixsim
