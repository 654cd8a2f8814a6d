/* Properties behind "org.freedesktop.DBus.Properties" on any object
 * (properties.cpp): Get, Set and GetAll of values that keep their type.
 * Its store is reached through Simulator::set_property and
 * Simulator::property. */
#pragma once

namespace rixsim {

constexpr const char *kPropertiesInterface = "org.freedesktop.DBus.Properties";
// The error a refused property write answers.
constexpr const char *kPropertyReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";

} // namespace rixsim
