/* SPDX-License-Identifier: MIT */
/* A large, reproducible corpus of duration texts: well-formed ones, ones
 * near the 2147483647-second bound, mutations of them (repeated and swapped
 * components, stray characters, non-ASCII and malformed UTF-8 bytes), long
 * digit runs and plain junk. */
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rixtest {

std::vector<std::string> duration_corpus(std::size_t size, unsigned long long seed);

// @text with its bytes outside printable ASCII written as \xNN.
std::string escaped(const std::string &text);

} // namespace rixtest
