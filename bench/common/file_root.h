/* SPDX-License-Identifier: MIT */
/* A temporary RIXUTIL_ROOT holding one file, for the benchmarks that read a
 * configuration file of the library. Make it in main before any thread
 * starts; the file and its folders are removed when it goes. */
#pragma once

#include <string>

namespace rixbench {

class FileRoot {
public:
    // @relative_path below the root, such as "etc/sysconfig/librixutil.conf".
    FileRoot(const std::string &relative_path, const std::string &contents);
    ~FileRoot();
    FileRoot(const FileRoot &) = delete;
    FileRoot &operator=(const FileRoot &) = delete;

    // Whether the root was made, set and the file written.
    bool ok() const { return ok_; }
    const std::string &file() const { return file_; }

private:
    std::string root_;
    std::string file_;
    bool ok_ = false;
};

} // namespace rixbench
