/* SPDX-License-Identifier: MIT */
/* The constant parts of the catalogue's faults, prepared once for the life
 * of the process: a row's wrapped default detail and its second-level
 * subcode record are the same on every fault that takes them. They are
 * shared by all requests and never changed. */
#pragma once

struct SOAP_ENV__Code;

namespace rix {

// The wrapped default detail of catalogue row @row (not checked), or NULL
// when the row has none.
const char *prepared_row_detail(int row);

// The second-level subcode record of catalogue row @row (not checked), or
// NULL when the row has no second level.
struct SOAP_ENV__Code *prepared_second_level(int row);

} // namespace rix
