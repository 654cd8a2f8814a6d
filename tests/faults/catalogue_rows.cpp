// SPDX-License-Identifier: MIT
#include "catalogue_rows.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace rixtest {

namespace {

// Turns a tab-separated file into the table of faults the tests compare against. The first call of
// catalogue_rows() parses the file and later calls return the same vector, so a bad line is
// reported to the test that happened to call first. A text field keeps none apart from a quoted
// empty text: the one becomes nullopt, the other an empty string.
std::optional<std::string> text_field(const std::string &field)
{
    if (field == "none")
        return std::nullopt;
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') {
        ADD_FAILURE() << "a text field that is neither quoted nor none: " << field;
        return std::nullopt;
    }
    return field.substr(1, field.size() - 2);
}

std::vector<CatalogueRow> read_rows()
{
    std::vector<CatalogueRow> rows;
    std::ifstream file(RIX_FAULT_CATALOGUE_ROWS);
    EXPECT_TRUE(file.is_open()) << RIX_FAULT_CATALOGUE_ROWS;
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        // A tab at the end of a line adds no field, so an absent last text has to be written as
        // none.
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        if (fields.size() != 8) {
            ADD_FAILURE() << "a line without eight fields: " << line;
            continue;
        }
        rows.push_back({fields[0], std::stoi(fields[1]), std::stoi(fields[2]), fields[3], text_field(fields[4]),
                        text_field(fields[5]), text_field(fields[6]), text_field(fields[7])});
    }
    return rows;
}

} // namespace

const std::vector<CatalogueRow> &catalogue_rows()
{
    static const std::vector<CatalogueRow> rows = read_rows();
    return rows;
}

} // namespace rixtest
