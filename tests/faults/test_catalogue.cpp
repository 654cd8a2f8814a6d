#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "faults/catalogue.h"
#include "catalogue_rows.h"

using rixtest::catalogue_rows;

namespace {

const char *class_name(int32_t code_class)
{
    static const char *const kNames[] = {"VersionMismatch", "MustUnderstand", "DataEncodingUnknown", "Sender",
                                         "Receiver"};
    return code_class >= 0 && code_class < 5 ? kNames[code_class] : "out of range";
}

std::optional<std::string> text(const char *member)
{
    return member ? std::optional<std::string>(member) : std::nullopt;
}

const std::map<std::string, rix::FaultSection> kSectionOfBuilder = {
    {"soap_fault_generic", rix::FaultSection::General},
    {"soap_fault_device_management", rix::FaultSection::DeviceManagement},
    {"soap_fault_media_service", rix::FaultSection::Media},
    {"soap_fault_imaging_service", rix::FaultSection::Imaging},
    {"soap_fault_analytics_service", rix::FaultSection::Analytics},
    {"soap_fault_ptz_service", rix::FaultSection::Ptz},
    {"soap_fault_rec_service", rix::FaultSection::Recording},
    {"soap_fault_replay_service", rix::FaultSection::Replay},
    {"soap_fault_rec_search_service", rix::FaultSection::RecordingSearch},
};

TEST(FaultCatalogue, HoldsEveryRowByteForByteInOrder)
{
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
        ASSERT_NE(section, kSectionOfBuilder.end());
        EXPECT_EQ(&rix::fault_row(section->second, expected.index), &rix::kFaultCatalogue[expected.row]);
    }
}

} // namespace
