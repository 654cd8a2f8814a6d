// SPDX-License-Identifier: MIT
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "faults/catalogue.h"
#include "catalogue_rows.h"
#include "fault_builders.h"

using rixtest::catalogue_rows;

namespace {

// A class outside 0 to 4 yields a text that matches no row, so the test fails without reading past
// the table.
const char *class_name(int32_t code_class)
{
    static const char *const kNames[] = {"VersionMismatch", "MustUnderstand", "DataEncodingUnknown", "Sender",
                                         "Receiver"};
    return code_class >= 0 && code_class < 5 ? kNames[code_class] : "out of range";
}

// Keeps NULL apart from "" and makes the comparison one of contents, not addresses.
std::optional<std::string> text(const char *member)
{
    return member ? std::optional<std::string>(member) : std::nullopt;
}

// The builders come in the order of the catalogue's sections.
const std::map<std::string, rix::FaultSection> kSectionOfBuilder = [] {
    std::map<std::string, rix::FaultSection> sections;
    // Sections are numbered by position, so a builder out of order would shift those after it.
    int section = static_cast<int>(rix::FaultSection::General);
    for (const auto &builder : rixtest::fault_builders())
        sections.emplace(builder.name, static_cast<rix::FaultSection>(section++));
    return sections;
}();

TEST(FaultCatalogue, HoldsEveryRowByteForByteInOrder)
{
    // Stops here on a difference, because the loop indexes both tables by one count.
    ASSERT_EQ(catalogue_rows().size(), static_cast<size_t>(rix::kFaultCatalogueRows));
    for (size_t i = 0; i < catalogue_rows().size(); i++) {
        const rixtest::CatalogueRow &expected = catalogue_rows()[i];
        const OnvifFaultEntry &entry = rix::kFaultCatalogue[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(expected.row, static_cast<int>(i));
        EXPECT_EQ(class_name(entry.code_class), expected.code_class);
        EXPECT_EQ(text(entry.subcode), expected.subcode);
        EXPECT_EQ(text(entry.sub_subcode), expected.sub_subcode);
        EXPECT_EQ(text(entry.reason), expected.reason);
        EXPECT_EQ(text(entry.detail), expected.detail);
    }
}

TEST(FaultCatalogue, SectionIndexesReachTheirRows)
{
    for (const rixtest::CatalogueRow &expected : catalogue_rows()) {
        SCOPED_TRACE(expected.builder + " index " + std::to_string(expected.index));
        auto section = kSectionOfBuilder.find(expected.builder);
        // Must stop the test, since the end iterator is dereferenced next.
        ASSERT_NE(section, kSectionOfBuilder.end());
        EXPECT_EQ(rix::fault_row_number(section->second, expected.index), expected.row);
    }
}

} // namespace
