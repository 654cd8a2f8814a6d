/* SPDX-License-Identifier: MIT */
/* The catalogue's rows by name, for the code that raises them. A general
 * row's name is its row number, what soap_fault_generic() takes; a service's
 * row's name is its index in that service's section, what the service's
 * builder takes. catalogue.cpp checks every name against the table. */
#pragma once

namespace rix {

namespace general_fault {
constexpr int kVersionMismatch = 0;
constexpr int kMustUnderstand = 1;
constexpr int kDataEncodingUnknown = 2;
constexpr int kWellFormed = 3;
constexpr int kTagMismatch = 4;
constexpr int kNoTag = 5;
constexpr int kNamespace = 6;
constexpr int kMissingAttribute = 7;
constexpr int kProhibitedAttribute = 8;
constexpr int kInvalidArgs = 9;
constexpr int kInvalidArgValue = 10;
constexpr int kUnknownAction = 11;
constexpr int kOperationProhibited = 12;
constexpr int kNotAuthorized = 13;
constexpr int kActionNotSupported = 14;
constexpr int kActionFailed = 15;
constexpr int kOutOfMemory = 16;
constexpr int kCriticalError = 17;
constexpr int kInternalError = 18;
} // namespace general_fault

namespace device_management_fault {
constexpr int kNoSuchService = 8;
constexpr int kModeError = 30;
constexpr int kRelayToken = 32;
} // namespace device_management_fault

namespace media_fault {
constexpr int kNoProfile = 9;
} // namespace media_fault

namespace ptz_fault {
constexpr int kNoProfile = 16;
} // namespace ptz_fault

namespace recording_search_fault {
constexpr int kInvalidFilter = 5;
} // namespace recording_search_fault

} // namespace rix
