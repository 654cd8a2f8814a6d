/* SPDX-License-Identifier: MIT */
/* The expected fault catalogue, one row a line in catalogue_rows.tsv: the
 * builder that takes the row, its index there, its row number, the class and
 * the four texts, each quoted or the word none. */
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rixtest {

struct CatalogueRow {
    std::string builder;
    int index;
    int row;
    std::string code_class; // "Sender", "VersionMismatch", ...
    std::optional<std::string> subcode;
    std::optional<std::string> sub_subcode;
    std::optional<std::string> reason;
    std::optional<std::string> detail;
};

// All rows in file order; a line that cannot be read fails the calling test.
const std::vector<CatalogueRow> &catalogue_rows();

} // namespace rixtest
