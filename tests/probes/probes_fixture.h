/* SPDX-License-Identifier: MIT */
/* Probe tests on the simulated camera, under a RIXUTIL_ROOT of the program
 * whose library configuration file each test writes afresh ("" for a file
 * without keys: with no file at all the probes log a warning at every
 * call). The root is made while the program starts, before any thread:
 * changing the environment later would race with the threads that read
 * it. */
#pragma once

#include <string>

#include "bus_environment.h"
#include "parameters.h"
#include "temp_root.h"

namespace rixtest {

constexpr const char *kLibraryConfig = "/etc/sysconfig/librixutil.conf";

inline TempRoot program_root;

class ProbeTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        write_library_config("");
    }

    void write_library_config(const std::string &contents) { program_root.write_file(kLibraryConfig, contents); }

    size_t parameter_reads() const { return sim.count_calls(rixsim::kParameterInterface, "GetParameter"); }

    TempRoot &root_ = program_root;
};

} // namespace rixtest
