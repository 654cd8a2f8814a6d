// SPDX-License-Identifier: MIT
#include "file_root.h"

#include <glib.h>
#include <glib/gstdio.h>

namespace rixbench {

// Makes a temporary root, points RIXUTIL_ROOT at it and writes the file. If no root can be made,
// root_ stays empty, which tells the destructor to remove nothing.
FileRoot::FileRoot(const std::string &relative_path, const std::string &contents)
{
    gchar *root = g_dir_make_tmp("rixbench-root-XXXXXX", nullptr);
    if (!root)
        return;
    root_ = root;
    g_free(root);
    g_setenv("RIXUTIL_ROOT", root_.c_str(), TRUE);
    file_ = root_ + "/" + relative_path;
    gchar *dir = g_path_get_dirname(file_.c_str());
    ok_ = g_mkdir_with_parents(dir, 0755) == 0 &&
          g_file_set_contents(file_.c_str(), contents.c_str(), -1, nullptr);
    g_free(dir);
}

FileRoot::~FileRoot()
{
    if (root_.empty())
        return;
    g_remove(file_.c_str());
    // Climbs from the file's folder to the root: etc/sysconfig goes before etc, as g_rmdir needs
    // empty folders.
    for (std::string d = file_.substr(0, file_.rfind('/')); d.size() > root_.size(); d = d.substr(0, d.rfind('/')))
        g_rmdir(d.c_str());
    g_rmdir(root_.c_str());
}

} // namespace rixbench
