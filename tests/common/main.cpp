// SPDX-License-Identifier: MIT
/* The main of every test program: GoogleTest with the log capture installed. */
#include <gtest/gtest.h>

#include "log_capture.h"
#include "test_environment.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    rixtest::LogCapture::install();
    rixtest::register_environments();
    return RUN_ALL_TESTS();
}
