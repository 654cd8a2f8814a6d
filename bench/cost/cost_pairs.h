/* SPDX-License-Identifier: MIT */
/* The calls of the library whose cost bench-library-cost counts, each beside
 * the bare calls that do the same work without it: what a daemon's developer
 * would write with GDBus and the platform libraries alone. */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "simulated_camera.h"

namespace rixcost {

using Call = std::function<bool()>;

struct Pair {
    const char *name;
    // What the baseline is, as the figures name it.
    const char *baseline_name;
    // The calls of each side in a turn of counting: about the same number
    // of round trips through the bus for every pair.
    int calls;
    // Whether both sides hand their work to the main-loop thread, whose
    // share is then counted with the calling thread's.
    bool main_loop;
    Call baseline;
    Call candidate;
};

// The library's configuration file that the PTZ test reads: make it with
// rixbench::FileRoot before any thread starts.
extern const char *const kConfigFile;
extern const char *const kConfigContents;

// Sets up what the pairs need on @camera, started, and in this process,
// whose main-loop thread must be running: the scenario, the baselines' own
// command source and event producer; @config_file is where the
// configuration file was made. False, with a message on stderr, when any of
// it fails.
bool set_up_pairs(rixsim::SimulatedCamera &camera, const std::string &config_file);

const std::vector<Pair> &pairs();

} // namespace rixcost
