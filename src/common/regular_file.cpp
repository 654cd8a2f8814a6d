// SPDX-License-Identifier: MIT
#include "regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <glib/gstdio.h>

namespace rix {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            g_close(fd, nullptr);
    }
};

void set_errno_error(GError **error, const char *what, const char *shown, int saved)
{
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(saved), "%s “%s”: %s", what, shown,
                g_strerror(saved));
}

} // namespace

CharPtr read_regular_file_at(int dir_fd, const char *name, const char *shown, gsize limit, gsize *length,
                             GError **error)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    Descriptor file{openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        set_errno_error(error, "Failed to open file", shown, errno);
        return nullptr;
    }
    struct stat status;
    if (fstat(file.fd, &status) != 0) {
        set_errno_error(error, "Failed to get attributes of file", shown, errno);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, "File “%s” is not a regular file", shown);
        return nullptr;
    }
    if (static_cast<guint64>(status.st_size) > limit) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "File “%s” is larger than %" G_GSIZE_FORMAT " bytes",
                    shown, limit);
        return nullptr;
    }

    /* The size is only a hint: the file may grow or shrink while it is read.
     * One byte more than the limit tells that it grew past it. */
    gsize capacity = static_cast<gsize>(status.st_size) + 1;
    CharPtr contents(static_cast<char *>(g_malloc(capacity + 1)));
    gsize filled = 0;
    for (;;) {
        if (filled == capacity) {
            if (capacity > limit) {
                g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                            "File “%s” is larger than %" G_GSIZE_FORMAT " bytes", shown, limit);
                return nullptr;
            }
            capacity = MIN(capacity * 2, limit + 1);
            contents.reset(static_cast<char *>(g_realloc(contents.release(), capacity + 1)));
        }
        const gsize wanted = capacity - filled;
        ssize_t got = read(file.fd, contents.get() + filled, wanted);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            set_errno_error(error, "Error reading file", shown, errno);
            return nullptr;
        }
        filled += static_cast<gsize>(got);
        // A regular file gives less than was asked for only at its end: a
        // file as large as it was when it was opened is read in one call.
        if (static_cast<gsize>(got) < wanted)
            break;
    }
    contents.get()[filled] = '\0';
    *length = filled;
    return contents;
}

} // namespace rix
