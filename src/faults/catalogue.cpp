// SPDX-License-Identifier: MIT
/* The fault catalogue's rows, the first row of each section, and the check
 * of the rows' names against them. */
#include "catalogue.h"

#include "fault_rows.h"

namespace rix {

namespace {

struct SectionSpan {
    int first_row;
    int rows;
};

// In the order of FaultSection.
constexpr SectionSpan kSections[] = {
    {0, 19},   // general
    {19, 55},  // device management
    {74, 18},  // media
    {92, 3},   // imaging
    {95, 10},  // analytics
    {105, 21}, // PTZ
    {126, 7},  // recording
    {133, 4},  // replay
    {137, 6},  // recording search
};

constexpr bool sections_tile_the_table()
{
    int next = 0;
    for (const SectionSpan &span : kSections) {
        if (span.first_row != next)
            return false;
        next += span.rows;
    }
    return next == kFaultCatalogueRows;
}
static_assert(sections_tile_the_table(), "the sections must cover the catalogue, in order, without gaps");

} // namespace

int fault_section_first_row(FaultSection section)
{
    return kSections[static_cast<int>(section)].first_row;
}

// Defined constexpr, so that the names of the rows are checked against it.
constexpr OnvifFaultEntry kFaultCatalogue[kFaultCatalogueRows] = {
    /* General: index 0 is row 0 */
    /*   0 */ {kFaultVersionMismatch, nullptr, nullptr,
               "SOAP version mismatch",
               "Invalid SOAP message or SOAP version mismatch"},
    /*   1 */ {kFaultMustUnderstand, nullptr, nullptr,
               "mustUnderstand header entry not understood",
               nullptr},
    /*   2 */ {kFaultDataEncodingUnknown, nullptr, nullptr,
               "SOAP encoding not supported",
               "SOAP encoding not supported"},
    /*   3 */ {kFaultSender, "ter:WellFormed", nullptr,
               "Well-formed error",
               "XML well-formed violation occurred"},
    /*   4 */ {kFaultSender, "ter:TagMismatch", nullptr,
               "Tag mismatch",
               "Tag name or namespace mismatch"},
    /*   5 */ {kFaultSender, "ter:Tag", nullptr,
               "No tag",
               "XML element tag was missing"},
    /*   6 */ {kFaultSender, "ter:Namespace", nullptr,
               "Namespace Error",
               "SOAP Namespace error occurred"},
    /*   7 */ {kFaultSender, "ter:MissingAttr", nullptr,
               "Required attribute not present",
               "Required attribute not present"},
    /*   8 */ {kFaultSender, "ter:ProhibAttr", nullptr,
               "Prohibited attribute",
               "Prohibited attribute present"},
    /*   9 */ {kFaultSender, "ter:InvalidArgs", nullptr,
               "Invalid argument",
               "Missing argument, too many arguments or argument is of wrong data type"},
    /*  10 */ {kFaultSender, "ter:InvalidArgVal", nullptr,
               "Argument value invalid",
               "Argument value invalid"},
    /*  11 */ {kFaultSender, "ter:UnknownAction", nullptr,
               "Unknown action",
               "Unknown action specified"},
    /*  12 */ {kFaultSender, "ter:OperationProhibited", nullptr,
               "Operation not permitted",
               "The requested operation is not permitted"},
    /*  13 */ {kFaultSender, "ter:NotAuthorized", nullptr,
               "Sender not authorized",
               "The action requested requires authorization and the sender is not authorized"},
    /*  14 */ {kFaultReceiver, "ter:ActionNotSupported", nullptr,
               "Optional action not implemented",
               "The requested action is optional and is not implemented"},
    /*  15 */ {kFaultReceiver, "ter:Action", nullptr,
               "Action failed",
               "The requested SOAP action failed"},
    /*  16 */ {kFaultReceiver, "ter:OutofMemory", nullptr,
               "Out of Memory",
               "The device does not have sufficient memory to complete the action"},
    /*  17 */ {kFaultReceiver, "ter:CriticalError", nullptr,
               "Critical error",
               "The device has encountered an error condition which it cannot recover by itself and needs reset or power cycle"},
    /*  18 */ {kFaultReceiver, "ter:CriticalError", "ter:InternalError",
               "Internal error occured",
               "The device has encountered an internal error, check the system log."},

    /* Device management: index 0 is row 19 */
    /*   0 */ {kFaultReceiver, "ter:Action", "ter:EmptyPolicy",
               "The policy is empty",
               "The NVT policy file does not exist or it is empty"},
    /*   1 */ {kFaultReceiver, "ter:Action", "ter:EmptyScope",
               "The scope list is empty",
               "The scope list is empty"},
    /*   2 */ {kFaultReceiver, "ter:Action", "ter: FirmwareUpgradeFailed",
               "Upgrade failed",
               "The firmware upgrade failed"},
    /*   3 */ {kFaultReceiver, "ter:Action", "ter:KeyGeneration",
               "Generating a key failed",
               "The private/public key generation failed"},
    /*   4 */ {kFaultReceiver, "ter:Action", "ter:Signature",
               "Creating a signature failed",
               "PKCS#10 signature creation failed"},
    /*   5 */ {kFaultReceiver, "ter:InvalidArgVal", "ter:ClientAuth",
               "Client authentication not supported",
               "Trying to enable client authentication, but client authentication is not supported or not configured"},
    /*   6 */ {kFaultReceiver, "ter:Action", "ter:TooManyUsers",
               "Too many users",
               "Maximum number of supported users exceeded"},
    /*   7 */ {kFaultReceiver, "ter:Action", "ter:TooManyScopes",
               "Too large scope list",
               "The scope list exceeds the supported number of scopes"},
    /*   8 */ {kFaultReceiver, "ter:ActionNotSupported", "ter:NoSuchService",
               "The service is not supported",
               "The requested WSDL service category is not supported by the NVT"},
    /*   9 */ {kFaultReceiver, "ter:OperationProhibited", "ter:MaxCertificates",
               "Maximum number of Certificates already loaded",
               "Device reached maximum number of loaded Certificates"},
    /*  10 */ {kFaultReceiver, "ter:ActionNotSupported", "ter:EAPMethodNotSupported",
               "The suggested EAP method is not supported",
               "The suggested EAP method is not supported"},
    /*  11 */ {kFaultSender, "ter:InvalidArgs", "ter:AccesslogUnavailable",
               "No access log available",
               "There is no access log information available"},
    /*  12 */ {kFaultSender, "ter:InvalidArgVal", "ter:CertificateFormat",
               "Invalid format",
               "Bad certificate format or the format is not supported by the NVT"},
    /*  13 */ {kFaultSender, "ter:InvalidArgVal", "ter:CertificateID",
               "Invalid ID",
               "Unknown certificate reference or the certificate ID already exists"},
    /*  14 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidBackupFile",
               "Invalid file",
               "The backup file(s) are invalid"},
    /*  15 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidDateTime",
               "Invalid data",
               "An invalid date or time was specified"},
    /*  16 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidDnsName",
               "Invalid name",
               "The suggested NTP server name is invalid"},
    /*  17 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidFirmware",
               "Invalid firmware",
               "The firmware was invalid i.e. not supported by this device"},
    /*  18 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidGatewayAddress",
               "Invalid address",
               "The supplied gateway address was invalid"},
    /*  19 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidHostname",
               "Invalid name",
               "The requested hostname cannot be accepted by the NVT"},
    /*  20 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidInterfaceSpeed",
               "Invalid speed",
               "The suggested speed is not supported"},
    /*  21 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidInterfaceType",
               "Invalid type",
               "The suggested network interface type is not supported"},
    /*  22 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidIPv4Address",
               "Invalid address",
               "The suggested IPv4 address is invalid"},
    /*  23 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoIPv4Address",
               "Address does not exist",
               "The IPv4 address to be removed does not exist"},
    /*  24 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidIPv6Address",
               "Invalid address",
               "The suggested IPv6 address is invalid"},
    /*  25 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoIPv6Address",
               "Address does not exist",
               "The IPv6 address to be removed does not exist"},
    /*  26 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidMtuValue",
               "Invalid data",
               "The MTU value is invalid"},
    /*  27 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidNetworkInterface",
               "Invalid token",
               "The supplied network interface token does not exists"},
    /*  28 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidTimeZone",
               "Invalid data",
               "An invalid time zone was specified"},
    /*  29 */ {kFaultSender, "ter:InvalidArgVal", "ter:IPFilterListIsFull",
               "The list is full",
               "It is not possible to add more IP filters since the IP filter list is full"},
    /*  30 */ {kFaultSender, "ter:InvalidArgVal", "ter:ModeError",
               "Invalid data",
               "Monostable delay time not valid"},
    /*  31 */ {kFaultSender, "ter:InvalidArgs", "ter:PolicyFormat",
               "Invalid format",
               "The requested policy cannot be set due to unknown policy format"},
    /*  32 */ {kFaultSender, "ter:InvalidArgVal", "ter:RelayToken",
               "Unknown relay token",
               "The token reference is unknown"},
    /*  33 */ {kFaultSender, "ter:InvalidArgVal", "ter:ServiceNotSupported",
               "The service is not supported",
               "The supplied network service is not supported"},
    /*  34 */ {kFaultSender, "ter:InvalidArgVal", "ter:SupportInformationUnavailable",
               "No support information available",
               "There is no support information available"},
    /*  35 */ {kFaultSender, "ter:InvalidArgs", "ter:SystemlogUnavailable",
               "No system log available",
               "There is no system log information available"},
    /*  36 */ {kFaultSender, "ter:InvalidArgVal", "ter:UsernameMissing",
               "Username not recognized",
               "Username not recognized"},
    /*  37 */ {kFaultSender, "ter:OperationProhibited", "ter:FixedScope",
               "Trying to delete fixed scope parameter",
               "Trying to delete fixed scope parameter, command rejected"},
    /*  38 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoScope",
               "Scope does not exist",
               "Trying to Remove scope which does not exist"},
    /*  39 */ {kFaultSender, "ter:OperationProhibited", "ter:Password",
               "Too weak password",
               "Too weak password"},
    /*  40 */ {kFaultSender, "ter:OperationProhibited", "ter:PasswordTooLong",
               "Too long password",
               "Too long password"},
    /*  41 */ {kFaultSender, "ter:OperationProhibited", "ter:ScopeOverwrite",
               "Trying to overwrite permanent device scope setting",
               "Scope parameter overwrites permanent device scope setting,command rejected"},
    /*  42 */ {kFaultSender, "ter:OperationProhibited", "ter:UsernameClash",
               "Username already exists",
               "Username already exists"},
    /*  43 */ {kFaultSender, "ter:OperationProhibited", "ter:UsernameTooLong",
               "Too long username",
               "The username is too long"},
    /*  44 */ {kFaultSender, "ter:InvalidArgVal", "ter:CertificateID",
               "Unknown certificate reference",
               "The CertificateID does not exist"},
    /*  45 */ {kFaultSender, "ter:OperationProhibited", "ter:AnonymousNotAllowed",
               "User level anonymous is not allowed",
               "User level anonymous is not allowed"},
    /*  46 */ {kFaultSender, "ter:OperationProhibited", "ter:PasswordTooWeak",
               "Too weak password",
               "Too weak password"},
    /*  47 */ {kFaultSender, "ter:OperationProhibited", "ter:CertificateID",
               "Certificate in use",
               "The certificate is used by an application"},
    /*  48 */ {kFaultSender, "ter:InvalidArgVal", "ter:CACertificateID",
               "Invalid CA certificate ID",
               "Unknown CA certificate reference or the CA certificate ID already exists"},
    /*  49 */ {kFaultSender, "ter:InvalidArgVal", "ter:KeysNotMatching",
               "Keys not matching",
               "The public and private key is not matching"},
    /*  50 */ {kFaultSender, "ter:OperationProhibited", "ter:CertificateID",
               "Invalid Certificate ID error",
               "Specified Certificate ID is invalid"},
    /*  51 */ {kFaultSender, "ter:InvalidArgVal", "ter:CertificateID",
               "Invalid certificate ID",
               "Unknown certificate reference or the certificate ID already exists"},
    /*  52 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidCertificate",
               "Invalid certificate",
               "Specified certificate is invalid"},
    /*  53 */ {kFaultSender, "ter:OperationProhibited", "ter:ReferenceToken",
               "Invalid Dot1XConfigurationToken error",
               "Specified IEEE 802.1X configuration token is invalid"},
    /*  54 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidDot1X",
               "Invalid IEEE 802.1X configuration",
               "Specified IEEE 802.1X configuration is not valid"},

    /* Media: index 0 is row 74 */
    /*   0 */ {kFaultReceiver, "ter:ActionNotSupported", "ter:AudioNotSupported",
               "No audio support",
               "The NVT does not support audio"},
    /*   1 */ {kFaultReceiver, "ter:Action", "ter:MaxNVTProfiles",
               "Maximum number reached",
               "The maximum number of supported profiles has been reached"},
    /*   2 */ {kFaultReceiver, "ter:Action", "ter:IncompleteConfiguration",
               "Configuration not complete",
               "Entities required by this action are missing in the specified profile"},
    /*   3 */ {kFaultReceiver, "ter:Action", "ter:ConfigurationConflict",
               "Conflict when using new settings",
               "The new settings conflicts with other uses of the configuration"},
    /*   4 */ {kFaultReceiver, "ter:ActionNotSupported", "ter:PTZNotSupported",
               "PTZ not supported",
               "PTZ is not supported by the NVT."},
    /*   5 */ {kFaultReceiver, "ter:ActionNotSupported", "ter:AudioOutputNotSupported",
               "No audio output support",
               "The NVT does not support audio output"},
    /*   6 */ {kFaultReceiver, "ter:ActionNotSupported", "ter:AudioDecodingNotSupported",
               "No audio decoding support",
               "The NVT does not support audio decoding"},
    /*   7 */ {kFaultSender, "ter:InvalidArgVal", "ter:ProfileExists",
               "Profile token already exists",
               "A profile with the token ProfileToken already exists"},
    /*   8 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoConfig",
               "Configuration token does not exist",
               "The requested configuration indicated by the ConfigurationToken does not exist"},
    /*   9 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoProfile",
               "Profile token does not exist",
               "The requested profile token ProfileToken does not exist"},
    /*  10 */ {kFaultSender, "ter:InvalidArgVal", "ter:DeletionOfFixedProfile",
               "Fixed profile can not be deleted",
               "The fixed Profile cannot be deleted"},
    /*  11 */ {kFaultSender, "ter:InvalidArgVal", "ter:ConfigModify",
               "Parameters can not be set",
               "The configuration parameters are not possible to set"},
    /*  12 */ {kFaultSender, "ter:InvalidArgVal", "ter:VideoAnalyticsNotSupported",
               "No video analytics capability",
               "NVT does not support video analytics."},
    /*  13 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidStreamSetup",
               "Invalid Stream setup",
               "Specification of StreamType or Transport part in StreamSetup is not supported"},
    /*  14 */ {kFaultSender, "ter:InvalidArgVal", "ter:StreamConflict",
               "Stream conflict",
               "Specification of StreamType or Transport part in StreamSetup causes conflict with other streams"},
    /*  15 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidMulticastSettings",
               "Invalid multicast configuration",
               "Not all configurations are configured for multicast."},
    /*  16 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoVideoSource",
               "The requested video source does not exist.",
               "Use token from GetVideoSources()."},
    /*  17 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoVideoSourceMode",
               "The requested video source mode does not exist.",
               "Use token from GetVideoSourceModes()."},

    /* Imaging: index 0 is row 92 */
    /*   0 */ {kFaultReceiver, "ter:ActionNotSupported", "ter:NoImagingForSource",
               "VideoSource does not support imaging settings",
               "The requested VideoSource does not support imaging settings"},
    /*   1 */ {kFaultSender, "ter:InvalidArgVal", "ter:SettingsInvalid",
               "Invalid configuration",
               "The requested settings are incorrect"},
    /*   2 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoSource",
               "Video source does not exist",
               "The requested VideoSource does not exist"},

    /* Analytics: index 0 is row 95 */
    /*   0 */ {kFaultReceiver, "ter:Action", "ter:TooManyRules",
               "No more space available",
               "There is not enough space in the NVT to add the rules to the configuration"},
    /*   1 */ {kFaultReceiver, "ter:Action", "ter:TooManyModules",
               "No more space available",
               "There is not enough space in the NVT to add the analytics modules to the configuration."},
    /*   2 */ {kFaultReceiver, "ter:Action", "ter:ConfigurationConflict",
               "Conflict when using new settings",
               "The new settings result in an inconsistent configuration."},
    /*   3 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoConfig",
               "No such configuration",
               "The requested VideoAnalyticsConfiguration does not exist."},
    /*   4 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidRule",
               "The rule is invalid.",
               "The suggested rule configuration is not valid on the NVT."},
    /*   5 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidModule",
               "The module is invalid.",
               "The suggested analytics module configuration is not valid on the NVT."},
    /*   6 */ {kFaultSender, "ter:InvalidArgVal", "ter:RuleAlreadyExistent",
               "The rule exists.",
               "The same rule name exists already in the configuration"},
    /*   7 */ {kFaultSender, "ter:InvalidArgVal", "ter:RuleNotExistent",
               "The rule does not exist",
               "The rule name or names do not exist."},
    /*   8 */ {kFaultSender, "ter:InvalidArgVal", "ter:NameAlreadyExistent",
               "The name exists",
               "The same analytics module name exists already in the configuration."},
    /*   9 */ {kFaultSender, "ter:InvalidArgVal", "ter:NameNotExistent",
               "The name does not exist",
               "The analytics module with the requested name does not exist."},

    /* PTZ: index 0 is row 105 */
    /*   0 */ {kFaultReceiver, "ter:Action", "ter:MovingPTZ",
               "Preset cannot be set",
               "Preset cannot be set while the PTZ unit is moving."},
    /*   1 */ {kFaultReceiver, "ter:Action", "ter:TooManyPresets",
               "Number of presets limit reached",
               "Maximum number of Presets reached."},
    /*   2 */ {kFaultReceiver, "ter:ActionNotSupported", "ter:PTZNotSupported",
               "PTZ not supported",
               "PTZ is not supported by the device."},
    /*   3 */ {kFaultReceiver, "ter:Action", "ter:NoStatus",
               "No PTZ status available",
               "No PTZ status is available in the requested Media Profile."},
    /*   4 */ {kFaultReceiver, "ter:Action", "ter:ConfigurationConflict",
               "Conflict when using new settings",
               "The new settings result in an inconsistent configuration"},
    /*   5 */ {kFaultReceiver, "ter:Action", "ter:CannotOverwriteHome",
               "Home position cannot be overwritten",
               "The home position is fixed and cannot be overwritten."},
    /*   6 */ {kFaultReceiver, "ter:Action", "ter:NoHomePosition",
               "No HomePosition",
               "No home position has been defined for this Profile."},
    /*   7 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoEntity",
               "No such PTZ node",
               "No such PTZ Node on the device"},
    /*   8 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoConfig",
               "No such configuration",
               "No such configuration exist."},
    /*   9 */ {kFaultSender, "ter:InvalidArgVal", "ter:ConfigModify",
               "The parameters could not be set",
               "The configuration parameters are not possible to set."},
    /*  10 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidPosition",
               "Destination out of bounds",
               "The requested destination is out of bounds."},
    /*  11 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidTranslation",
               "Translation out of bounds",
               "The requested translation is out of bounds."},
    /*  12 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidSpeed",
               "Reqested speed out of bounds",
               "The requested speed is out of bounds."},
    /*  13 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidVelocity",
               "Velocity out of bounds",
               "The requested velocity is out of bounds."},
    /*  14 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidPresetName",
               "PresetName too long",
               "The PresetName is either too long or contains invalid characters."},
    /*  15 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoPTZProfile",
               "Profile miss PTZ configuration",
               "The requested profile token does not reference a PTZ configuration."},
    /*  16 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoProfile",
               "Profile token does not exist",
               "The requested profile token  ProfileToken does not exist."},
    /*  17 */ {kFaultSender, "ter:InvalidArgVal", "ter:TimeoutNotSupported",
               "Timeout not supported",
               "The specified timeout argument is not within the supported timeout range."},
    /*  18 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoToken",
               "Token does not exist",
               "The requested preset token does not exist."},
    /*  19 */ {kFaultSender, "ter:InvalidArgVal", "ter:SpaceNotSupported",
               "No such space",
               "A space is referenced in an argument which is not supported by the PTZ Node."},
    /*  20 */ {kFaultSender, "ter:InvalidArgVal", "ter:PresetExist",
               "PTZ name already exist",
               "The requested name already exist for another preset."},

    /* Recording: index 0 is row 126 */
    /*   0 */ {kFaultReceiver, "ter:Action", "ter:MaxRecordings",
               "Max recordings reached",
               "The device cannot create a new recording because it already has the maximum number of recordings that it supports."},
    /*   1 */ {kFaultReceiver, "ter:Action", "ter:MaxRecordingJobs",
               "Max recording jobs reached",
               "The device cannot create a new recording job because it already has the maximum number of recording jobs that it supports."},
    /*   2 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoRecording",
               "No recording found",
               "The RecordingToken does not reference an existing recording."},
    /*   3 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoRecordingJob",
               "No recording job found",
               "The RecordingJobToken does not reference an existing recording job."},
    /*   4 */ {kFaultSender, "ter:InvalidArgVal", "ter:BadMode",
               "Invalid mode set",
               "The Mode is invalid."},
    /*   5 */ {kFaultSender, "ter:InvalidArgVal", "ter:BadConfiguration",
               "Bad configuration",
               "The RecordConfiguration is invalid."},
    /*   6 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoTrack",
               "No recording track found",
               "The TrackToken does not reference an existing track of the recording."},

    /* Replay: index 0 is row 133 */
    /*   0 */ {kFaultSender, "ter:InvalidArgVal", "ter:ConfigModify",
               "Parameters can not be set",
               "The configuration parameters are not possible to set"},
    /*   1 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoRecording",
               "Recording not found",
               "The requested recording with the specified RecordingToken can not be found"},
    /*   2 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidStreamSetup",
               "Invalid stream setup",
               "Specification of StreamType or Transport part in StreamSetup is not supported."},
    /*   3 */ {kFaultSender, "ter:InvalidArgVal", "ter:StreamConflict",
               "A stream conflict exists",
               "Specification of StreamType or Transport part in StreamSetup causes conflict with other streams."},

    /* Recording search: index 0 is row 137 */
    /*   0 */ {kFaultReceiver, "ter:Action", "ter:ResourceProblem",
               "Resource problem encountered",
               "The device is unable to create a new search session due to availableresource limitation."},
    /*   1 */ {kFaultReceiver, "ter:ActionNotSupported", "ter:NotImplemented",
               "Optional Action Not Implemented",
               "The requested action is optional and is not implemented by the device."},
    /*   2 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidToken",
               "Invalid token",
               "The specified RecordingToken / SearchToken is invalid."},
    /*   3 */ {kFaultSender, "ter:InvalidArgVal", "ter:NoRecording",
               "No available recording",
               "No recording available."},
    /*   4 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidSource",
               "Invalid source",
               "The recording source is invalid."},
    /*   5 */ {kFaultSender, "ter:InvalidArgVal", "ter:InvalidFilterFault",
               "Invalid filter",
               "Provided Search filter expression was not understood or supported by the device."},
};

namespace {

constexpr bool same_text(const char *a, const char *b)
{
    if (!a || !b)
        return a == b;
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

// Whether the row at @index of @section is the fault of that class and
// those subcodes.
constexpr bool row_is(FaultSection section, int index, int32_t code_class, const char *subcode,
                      const char *sub_subcode)
{
    const SectionSpan &span = kSections[static_cast<int>(section)];
    if (index < 0 || index >= span.rows)
        return false;
    const OnvifFaultEntry &row = kFaultCatalogue[span.first_row + index];
    return row.code_class == code_class && same_text(row.subcode, subcode) && same_text(row.sub_subcode, sub_subcode);
}

constexpr bool general_row_is(int row, int32_t code_class, const char *subcode, const char *sub_subcode = nullptr)
{
    return row_is(FaultSection::General, row, code_class, subcode, sub_subcode);
}

namespace g = general_fault;
static_assert(general_row_is(g::kVersionMismatch, kFaultVersionMismatch, nullptr));
static_assert(general_row_is(g::kMustUnderstand, kFaultMustUnderstand, nullptr));
static_assert(general_row_is(g::kDataEncodingUnknown, kFaultDataEncodingUnknown, nullptr));
static_assert(general_row_is(g::kWellFormed, kFaultSender, "ter:WellFormed"));
static_assert(general_row_is(g::kTagMismatch, kFaultSender, "ter:TagMismatch"));
static_assert(general_row_is(g::kNoTag, kFaultSender, "ter:Tag"));
static_assert(general_row_is(g::kNamespace, kFaultSender, "ter:Namespace"));
static_assert(general_row_is(g::kMissingAttribute, kFaultSender, "ter:MissingAttr"));
static_assert(general_row_is(g::kProhibitedAttribute, kFaultSender, "ter:ProhibAttr"));
static_assert(general_row_is(g::kInvalidArgs, kFaultSender, "ter:InvalidArgs"));
static_assert(general_row_is(g::kInvalidArgValue, kFaultSender, "ter:InvalidArgVal"));
static_assert(general_row_is(g::kUnknownAction, kFaultSender, "ter:UnknownAction"));
static_assert(general_row_is(g::kOperationProhibited, kFaultSender, "ter:OperationProhibited"));
static_assert(general_row_is(g::kNotAuthorized, kFaultSender, "ter:NotAuthorized"));
static_assert(general_row_is(g::kActionNotSupported, kFaultReceiver, "ter:ActionNotSupported"));
static_assert(general_row_is(g::kActionFailed, kFaultReceiver, "ter:Action"));
static_assert(general_row_is(g::kOutOfMemory, kFaultReceiver, "ter:OutofMemory"));
static_assert(general_row_is(g::kCriticalError, kFaultReceiver, "ter:CriticalError"));
static_assert(general_row_is(g::kInternalError, kFaultReceiver, "ter:CriticalError", "ter:InternalError"));

static_assert(row_is(FaultSection::DeviceManagement, device_management_fault::kNoSuchService, kFaultReceiver,
                     "ter:ActionNotSupported", "ter:NoSuchService"));
static_assert(row_is(FaultSection::DeviceManagement, device_management_fault::kModeError, kFaultSender,
                     "ter:InvalidArgVal", "ter:ModeError"));
static_assert(row_is(FaultSection::DeviceManagement, device_management_fault::kRelayToken, kFaultSender,
                     "ter:InvalidArgVal", "ter:RelayToken"));
static_assert(row_is(FaultSection::Media, media_fault::kNoProfile, kFaultSender, "ter:InvalidArgVal", "ter:NoProfile"));
static_assert(row_is(FaultSection::Ptz, ptz_fault::kNoProfile, kFaultSender, "ter:InvalidArgVal", "ter:NoProfile"));
static_assert(row_is(FaultSection::RecordingSearch, recording_search_fault::kInvalidFilter, kFaultSender,
                     "ter:InvalidArgVal", "ter:InvalidFilterFault"));

} // namespace

} // namespace rix
