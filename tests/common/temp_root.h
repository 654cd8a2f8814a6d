/* SPDX-License-Identifier: MIT */
/* A fresh temporary RIXUTIL_ROOT for one test: created empty in SetUp,
 * removed with everything below it in TearDown. */
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace rixtest {

class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;

    const std::string &path() const { return path_; }
    // The file or directory that the library reaches as @absolute_path.
    std::string operator/(const std::string &absolute_path) const { return path_ + absolute_path; }

    // Writes @contents to @absolute_path below the root, creating directories.
    void write_file(const std::string &absolute_path, const std::string &contents) const;

private:
    std::string path_;
};

class TempRootTest : public ::testing::Test {
protected:
    TempRoot root_;
};

} // namespace rixtest
