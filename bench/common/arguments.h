/* SPDX-License-Identifier: MIT */
/* The command line of a benchmark program that takes no argument of the
 * user's beyond --version and --help. */
#pragma once

namespace rixbench {

// --version prints the program's name and the project's version, --help
// "usage: NAME @usage"; any other argument is refused with the usage. The
// status to end with, or -1 when there was no argument and the program goes on.
int plain_arguments(int argc, char **argv, const char *usage);

} // namespace rixbench
