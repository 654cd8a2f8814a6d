// SPDX-License-Identifier: MIT
#include "arguments.h"

#include <cstdio>
#include <cstring>

namespace rixbench {

// Answers a lone --version or --help with status 0, lets an empty command line through as -1, and
// refuses the rest with status 2, naming the first argument and sending the usage to stderr.
int plain_arguments(int argc, char **argv, const char *usage)
{
    const char *slash = std::strrchr(argv[0], '/');
    const char *name = slash ? slash + 1 : argv[0];
    if (argc == 1)
        return -1;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", name, RIX_VERSION);
        return 0;
    }
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    if (!help)
        std::fprintf(stderr, "%s: unknown argument %s\n", name, argv[1]);
    std::fprintf(help ? stdout : stderr, "usage: %s %s\n", name, usage);
    return help ? 0 : 2;
}

} // namespace rixbench
