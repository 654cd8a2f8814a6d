// SPDX-License-Identifier: MIT
/* XSD date-times: any text is read or refused, never more; the seconds are
 * written only when the text is read. */
#include "fuzz_input.h"
#include "rixutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = rixfuzz::text_of(data, size);
    gint64 seconds = G_MININT64 + 7;
    int code = rix_parse_xsd_date_time(text.c_str(), &seconds);
    rixfuzz::require(code == 0 || code == -1, "the result is 0 or -1", text);
    rixfuzz::require(code == 0 || seconds == G_MININT64 + 7, "a refused text leaves the seconds", text);
    return 0;
}
