// SPDX-License-Identifier: MIT
#include "onvif/users.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace rixdevice {

namespace {

// Loads user names, passwords and levels from a private text file and looks them up by name.
// Users::load() fetches the whole text through read_private_file(), then goes through it line by
// line: a group line sets the current level, and a name=password line after it adds a user at that
// level. The first bad line ends the load. Entries are collected in a local map and swapped in
// only at the end, so a failed load leaves the earlier users in place.
constexpr std::size_t kMaxFileSize = 1 << 20;

struct Level {
    const char *group;
    UserLevel level;
};
constexpr Level kLevels[] = {
    {"Administrator", UserLevel::Administrator},
    {"Operator", UserLevel::Operator},
    {"User", UserLevel::User},
};

// Returns a part of the same text without copying, so the text must outlive the result. Dropping a
// carriage return at the end lets files with CRLF line ends load.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The key file escapes; false at any other backslash.
bool unescape(std::string_view text, std::string &out)
{
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Moves on to the character after the backslash, so a pair is consumed as one: two
        // backslashes followed by s give a backslash and an s, not a backslash and a blank. A
        // backslash at the very end has no partner and is refused.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case 's': out += ' '; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

bool is_plain_name(std::string_view name)
{
    // The bytes must be unsigned: as signed char, the bytes of a non-ASCII letter would be
    // negative and count as below a blank.
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7F || c == '=' || c == '[' || c == ']' || c == '\\')
            return false;
    return !name.empty() && g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr);
}

// Reads the whole of @path, refusing a file that others may read or write.
bool read_private_file(const char *path, std::string &text, GError **error)
{
    // O_NOFOLLOW makes the open fail when the path itself is a symbolic link. The checks below use
    // the open descriptor, so they concern the very file that is read.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Saved at once, because the calls that build the message may change errno.
        int code = errno;
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s: %s", path, g_strerror(code));
        return false;
    }
    struct stat status;
    bool ok = fstat(fd, &status) == 0;
    if (!ok) {
        int code = errno;
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s: %s", path, g_strerror(code));
    } else if (!S_ISREG(status.st_mode)) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, "%s: not a regular file", path);
        ok = false;
    } else if (status.st_mode & (S_IRWXG | S_IRWXO)) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_PERM,
                    "%s: the passwords can be read or changed by others than the file's owner (mode %03o): "
                    "chmod 600 it", path, static_cast<unsigned>(status.st_mode & 0777));
        ok = false;
    } else if (status.st_size > static_cast<off_t>(kMaxFileSize)) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, "%s: larger than %zu bytes", path, kMaxFileSize);
        ok = false;
    }
    char block[4096];
    ssize_t count;
    while (ok && (count = read(fd, block, sizeof block)) != 0) {
        if (count < 0 && errno == EINTR)
            continue;
        // The size is checked again because the file can grow after fstat(). A total of exactly
        // 1,048,576 bytes is still accepted.
        if (count < 0 || text.size() + static_cast<std::size_t>(count) > kMaxFileSize) {
            g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_IO, "%s: cannot be read", path);
            ok = false;
        } else {
            text.append(block, static_cast<std::size_t>(count));
        }
    }
    close(fd);
    return ok;
}

} // namespace

bool Users::load(const char *path, GError **error)
{
    std::string text;
    if (!read_private_file(path, text, error))
        return false;
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ||
        text.find('\0') != std::string::npos) {
        g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_PARSE, "%s: not UTF-8 text", path);
        return false;
    }
    auto fail = [&](int line, const char *what, std::string_view name = {}) {
        g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_PARSE, "%s:%d: %s%.*s", path, line, what,
                    static_cast<int>(name.size()), name.data());
        return false;
    };

    std::map<std::string, UserEntry> users;
    const Level *group = nullptr;
    std::string_view rest(text);
    for (int line_number = 1; !rest.empty(); line_number++) {
        std::size_t end = rest.find('\n');
        std::string_view line = trimmed(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return fail(line_number, "a group line must end with ']'");
            std::string_view name = line.substr(1, line.size() - 2);
            group = nullptr;
            for (const Level &level : kLevels)
                if (name == level.group)
                    group = &level;
            if (!group)
                return fail(line_number, "unknown user level (Administrator, Operator or User): ", name);
            continue;
        }
        // Only the first equals sign separates, so ann=a=b gives the user ann the password a=b.
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail(line_number, "not a group, a comment or name=password");
        if (!group)
            return fail(line_number, "a user before the first user level group");
        std::string_view name = trimmed(line.substr(0, equals));
        std::string password;
        if (!is_plain_name(name))
            return fail(line_number, "not a user name: ", name);
        // Trimmed before the escapes are resolved, so a blank written as \s at either end of the
        // password stays.
        if (!unescape(trimmed(line.substr(equals + 1)), password))
            return fail(line_number, "a backslash that is not \\s, \\t, \\n, \\r or \\\\ in the password of ", name);
        if (password.empty())
            return fail(line_number, "no password for ", name);
        // One map holds all levels, so a name repeated under another group is refused as well.
        if (!users.emplace(std::string(name), UserEntry{password, group->level}).second)
            return fail(line_number, "a second entry for ", name);
    }
    if (users.empty()) {
        g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND, "%s: no user", path);
        return false;
    }
    users_.swap(users);
    return true;
}

const UserEntry *Users::find(const std::string &name) const
{
    auto found = users_.find(name);
    // Points into the map: valid until the next successful load() or the end of this object.
    return found == users_.end() ? nullptr : &found->second;
}

} // namespace rixdevice
