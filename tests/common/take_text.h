/* For tests of functions that hand a g_malloc'ed text to their caller. */
#pragma once

#include <string>

#include "glib_holders.h"

namespace rixtest {

// Takes @text, frees it and gives its contents, or "(NULL)" for NULL.
inline std::string take_text(char *text)
{
    rix::CharPtr owned(text);
    return owned ? owned.get() : "(NULL)";
}

} // namespace rixtest
