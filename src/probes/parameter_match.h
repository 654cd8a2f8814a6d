/* SPDX-License-Identifier: MIT */
/* The probes' test of a device parameter: it exists and equals a given text
 * but for ASCII letter case. */
#pragma once

namespace rix {

// TRUE when device parameter @name can be read and equals @expected, ASCII
// case ignored (the whole value: "true " is not "true").
bool parameter_is(const char *name, const char *expected);

} // namespace rix
