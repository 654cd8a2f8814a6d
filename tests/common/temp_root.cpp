// SPDX-License-Identifier: MIT
#include "temp_root.h"

#include <filesystem>
#include <fstream>

#include <glib.h>

namespace rixtest {

TempRoot::TempRoot()
{
    GError *error = nullptr;
    gchar *dir = g_dir_make_tmp("rixutil-root-XXXXXX", &error);
    if (!dir) {
        ADD_FAILURE() << "cannot create a temporary root: " << error->message;
        g_error_free(error);
        return;
    }
    path_ = dir;
    g_free(dir);
    g_setenv("RIXUTIL_ROOT", path_.c_str(), TRUE);
}

TempRoot::~TempRoot()
{
    g_unsetenv("RIXUTIL_ROOT");
    if (!path_.empty()) {
        // With an error_code, a failed removal is reported there instead of thrown, since an
        // exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

void TempRoot::write_file(const std::string &absolute_path, const std::string &contents) const
{
    std::filesystem::path file = *this / absolute_path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
}

} // namespace rixtest
