/* SPDX-License-Identifier: MIT */
/* The daemon's namespace table, set on its gSOAP contexts. */
#pragma once

struct Namespace;

namespace rixdevice {

extern const struct Namespace kNamespaces[];

} // namespace rixdevice
