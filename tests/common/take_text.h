/* SPDX-License-Identifier: MIT */
/* For tests of functions that hand a g_malloc'ed text to their caller. */
#pragma once

#include <optional>
#include <string>

#include <glib.h>

namespace rixtest {

// Takes @text, frees it and gives its contents, or nothing for NULL.
inline std::optional<std::string> take_optional_text(char *text)
{
    std::optional<std::string> contents;
    if (text)
        contents = text;
    g_free(text);
    return contents;
}

// Takes @text, frees it and gives its contents, or "(NULL)" for NULL.
inline std::string take_text(char *text)
{
    return take_optional_text(text).value_or("(NULL)");
}

} // namespace rixtest
