// SPDX-License-Identifier: MIT
/* XSD durations: the library's scanner against the grammar applied
 * literally with a regular expression, the reference the tests keep. Same
 * result codes, same seconds bit for bit, outputs untouched on failure. */
#include <cstring>

#include "fuzz_input.h"
#include "rixutil.h"
#include "xsd_duration_literal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = rixfuzz::text_of(data, size);
    if (text.size() > 4096) // the reference compiles its expression per call
        return 0;
    int mine = -7, reference = -7;
    double mine_real = -7.5, reference_real = -7.5;
    int code = rix_parse_xsd_duration(text.c_str(), &mine);
    int reference_code = rixtest::literal_parse_duration(text.c_str(), &reference);
    int code_real = rix_parse_xsd_durationd(text.c_str(), &mine_real);
    int reference_code_real = rixtest::literal_parse_durationd(text.c_str(), &reference_real);
    rixfuzz::require(code == reference_code && mine == reference, "whole seconds as the expression reads them", text);
    rixfuzz::require(code_real == reference_code_real &&
                         std::memcmp(&mine_real, &reference_real, sizeof(double)) == 0,
                     "real seconds as the expression reads them", text);

    // What the library writes, it reads back.
    if (code == 0) {
        char *written = rix_convert_seconds_to_xsd_duration(mine);
        int again = 0;
        rixfuzz::require(rix_parse_xsd_duration(written, &again) == 0 && again == mine,
                         "a written duration reads back", text);
        g_free(written);
    }
    return 0;
}
