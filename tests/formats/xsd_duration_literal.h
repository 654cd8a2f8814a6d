/* SPDX-License-Identifier: MIT */
/* The duration grammar applied literally: the expression split with
 * g_regex_split_simple on every call, and the tokens read with
 * g_ascii_strtoll / g_ascii_strtod. The reference that the library's scanner
 * is compared with, in the tests and in the benchmark. */
#pragma once

namespace rixtest {

extern const char duration_pattern[];

int literal_parse_duration(const char *text, int *seconds);
int literal_parse_durationd(const char *text, double *seconds);

/* The same with the expression compiled once for the process: the fair
 * baseline of a parser's speed. */
int compiled_once_parse_duration(const char *text, int *seconds);
int compiled_once_parse_durationd(const char *text, double *seconds);

} // namespace rixtest
