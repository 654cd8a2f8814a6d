// SPDX-License-Identifier: MIT
#include "log_capture.h"

#include <mutex>
#include <ostream>

#include <gtest/gtest.h>

namespace rixtest {

namespace {

std::mutex mutex;
std::vector<LogMessage> recorded;

GLogWriterOutput record_message(GLogLevelFlags level, const GLogField *fields, gsize n_fields,
                                gpointer)
{
    std::string text;
    for (gsize i = 0; i < n_fields; i++) {
        if (g_strcmp0(fields[i].key, "MESSAGE") == 0) {
            // A negative length marks a NUL-terminated value; otherwise the length counts the
            // bytes and no terminator may be assumed.
            text = fields[i].length < 0
                       ? std::string(static_cast<const char *>(fields[i].value))
                       : std::string(static_cast<const char *>(fields[i].value),
                                     static_cast<size_t>(fields[i].length));
        }
    }
    // The flags are stripped so that levels compare equal: a fatal warning arrives as 16 | 2 = 18
    // and is recorded as 16.
    int bare_level = static_cast<int>(level) & ~(G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    std::lock_guard<std::mutex> lock(mutex);
    recorded.push_back({bare_level, text});
    return G_LOG_WRITER_HANDLED;
}

// Fails every test that leaves a message it did not take.
class UnexpectedMessages : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { LogCapture::discard(); }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // Listeners get end events in reverse order, so this appended one adds its failures before
        // the default printer reports the test's result.
        for (const auto &message : LogCapture::take())
            ADD_FAILURE() << "unexpected log message: " << message;
    }
};

} // namespace

std::ostream &operator<<(std::ostream &os, const LogMessage &message)
{
    return os << "[level " << message.level << "] \"" << message.text << "\"";
}

void LogCapture::install()
{
    g_log_set_writer_func(record_message, nullptr, nullptr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedMessages);
}

std::vector<LogMessage> LogCapture::take()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<LogMessage> taken;
    // The swap leaves the shared list empty while the lock is held, so a message logged meanwhile
    // from another thread lands in the next take().
    taken.swap(recorded);
    return taken;
}

void LogCapture::discard()
{
    take();
}

LogMessage warning(const std::string &text) { return {G_LOG_LEVEL_WARNING, text}; }
// The user shift is 8, which gives 1 << 8 = 256.
LogMessage error_level(const std::string &text) { return {1 << G_LOG_LEVEL_USER_SHIFT, text}; }
LogMessage info(const std::string &text) { return {G_LOG_LEVEL_INFO, text}; }
LogMessage critical(const std::string &text) { return {G_LOG_LEVEL_CRITICAL, text}; }

LogMessage precondition(const std::string &function, const std::string &expression)
{
    // Must match GLib's own wording exactly, since messages are compared as whole texts: "f" and
    // "p != NULL" give "f: assertion 'p != NULL' failed".
    return critical(function + ": assertion '" + expression + "' failed");
}

} // namespace rixtest
