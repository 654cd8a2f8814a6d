// SPDX-License-Identifier: MIT
#include "private_bus.h"

#include <csignal>
#include <filesystem>
#include <fstream>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

namespace rixsim {

namespace {

// Set just before the spawn, so that the child inherits the value to compare with.
pid_t parent_pid;

// Runs in the child between fork and exec: the daemon gets SIGTERM when the
// thread that started it goes away, however the test program ends.
void child_setup(gpointer)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would ever come; a changed parent pid
    // shows this.
    if (getppid() != parent_pid)
        _exit(1);
}

std::string replace_all(std::string text, const std::string &what, const std::string &with)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

PrivateBus::~PrivateBus()
{
    stop();
}

bool PrivateBus::start(GError **error)
{
    if (running())
        return true;

    gchar *dir = g_dir_make_tmp("rix-bus-XXXXXX", error);
    if (!dir)
        return false;
    dir_ = dir;
    g_free(dir);
    std::filesystem::create_directories(service_dir());
    std::string config_path = dir_ + "/bus.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // daemon reads it.
    std::ofstream(config_path) << replace_all(bus_config_template(), "@RUNDIR@", dir_);

    std::string config_arg = "--config-file=" + config_path;
    const char *argv[] = {"dbus-daemon", config_arg.c_str(), "--nofork", "--nopidfile",
                          "--print-address=1", nullptr};
    parent_pid = getpid();
    int out_fd = -1;
    // DO_NOT_REAP_CHILD leaves the child for the waitpid in stop().
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar **>(argv), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                  child_setup, nullptr, &pid_, nullptr, &out_fd, nullptr, error)) {
        pid_ = 0;
        stop();
        return false;
    }

    // The daemon prints its address once it listens.
    std::string line;
    char c;
    struct pollfd pfd = {out_fd, POLLIN, 0};
    // Waits up to 10 seconds for each byte and ends at a newline, end of file or timeout.
    while (poll(&pfd, 1, 10000) > 0 && read(out_fd, &c, 1) == 1 && c != '\n')
        line += c;
    close(out_fd);
    if (line.empty()) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "dbus-daemon did not start");
        stop();
        return false;
    }
    address_ = line;
    return true;
}

void PrivateBus::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
        g_spawn_close_pid(pid_);
        pid_ = 0;
    }
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        dir_.clear();
    }
    address_.clear();
}

} // namespace rixsim
