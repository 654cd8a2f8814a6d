/* SPDX-License-Identifier: MIT */
/* Log capture for the test programs. Every message logged during a test is
 * recorded; a test takes the messages it expects with LogCapture::take() and
 * asserts their levels and texts. A message that a test leaves untaken fails
 * that test (GLib's g_test_expect_message discipline). */
#pragma once

#include <string>
#include <vector>

#include <glib.h>

namespace rixtest {

struct LogMessage {
    int level; // a GLogLevelFlags bit, or the library's user level 256
    std::string text;

    bool operator==(const LogMessage &other) const
    {
        return level == other.level && text == other.text;
    }
};

std::ostream &operator<<(std::ostream &os, const LogMessage &message);

class LogCapture {
public:
    // Installs the writer; called once by the test main.
    static void install();

    // The messages recorded since the last take(), oldest first.
    static std::vector<LogMessage> take();

    // Drops what was recorded, for fixtures that set up noisy state.
    static void discard();
};

// Shorthands for expected messages.
LogMessage warning(const std::string &text);
LogMessage error_level(const std::string &text); // the library's level 256
LogMessage info(const std::string &text);
LogMessage critical(const std::string &text);
// The critical message of a failed precondition of @function.
LogMessage precondition(const std::string &function, const std::string &expression);

} // namespace rixtest
