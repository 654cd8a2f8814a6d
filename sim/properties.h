/* SPDX-License-Identifier: MIT */
/* Properties behind "org.freedesktop.DBus.Properties" on any object
 * (properties.cpp): Get, Set and GetAll of values that keep their type, from
 * a store of properties that tests change at will.
 *
 *     rixsim::set_property(sim, "com.zorv.AudioControl", "/com/zorv/AudioControl",
 *                          "com.zorv.Configuration.Legacy", "NbrOfSources",
 *                          g_variant_new_int32(2), false);
 *
 * Any thread, like the rest of the simulator. */
#pragma once

#include <string>

#include <glib.h>

#include "simulator.h"

namespace rixsim {

// The error a refused property write answers.
constexpr const char *kPropertyReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";

// A property: @bus_name is owned and @path serves @interface with the
// property @name holding @value (floating consumed; its type is the
// property's type). A property that is not writable answers Set with
// kPropertyReadOnly.
void set_property(Simulator &sim, const std::string &bus_name, const std::string &path,
                  const std::string &interface, const std::string &name, GVariant *value, bool writable = true);
// The value of a property (NULL when there is none).
Value property(const Simulator &sim, const std::string &path, const std::string &interface,
               const std::string &name);

} // namespace rixsim
