/* The device service of rix-device-service, the reference daemon: the ONVIF
 * device management operations it answers, with the element names of the
 * ONVIF device WSDL. soapcpp2 generates the server skeleton from this header
 * at build time; the records of the daemon's bindings and the WS-Security
 * header (gSOAP's wsse schema, for the UsernameToken) are imported.
 */

#import "rixsoap.h"
#import "wsse.h"

//gsoap tds service name: DeviceService
//gsoap tds service style: document
//gsoap tds service encoding: literal
//gsoap tds service namespace: http://www.onvif.org/ver10/device/wsdl
//gsoap tds schema namespace: http://www.onvif.org/ver10/device/wsdl
//gsoap tds schema elementForm: qualified

//gsoap tmd service name: DeviceIOService
//gsoap tmd service style: document
//gsoap tmd service encoding: literal
//gsoap tmd service namespace: http://www.onvif.org/ver10/deviceIO/wsdl

/* ----- ONVIF schema records (tt) ----- */

enum tt__SetDateTimeType { tt__SetDateTimeType__Manual = 0, tt__SetDateTimeType__NTP = 1 };

enum tt__CapabilityCategory {
    tt__CapabilityCategory__All = 0,
    tt__CapabilityCategory__Analytics = 1,
    tt__CapabilityCategory__Device = 2,
    tt__CapabilityCategory__Events = 3,
    tt__CapabilityCategory__Imaging = 4,
    tt__CapabilityCategory__Media = 5,
    tt__CapabilityCategory__PTZ = 6
};

struct tt__Time {
    int Hour 1;
    int Minute 1;
    int Second 1;
};

struct tt__Date {
    int Year 1;
    int Month 1;
    int Day 1;
};

struct tt__DateTime {
    struct tt__Time *Time 1;
    struct tt__Date *Date 1;
};

struct tt__TimeZone {
    char *TZ 1;
};

struct tt__SystemDateTime {
    enum tt__SetDateTimeType DateTimeType 1;
    enum xsd__boolean DaylightSavings 1;
    struct tt__TimeZone *TimeZone 0;
    struct tt__DateTime *UTCDateTime 0;
    struct tt__DateTime *LocalDateTime 0;
};

struct tt__OnvifVersion {
    int Major 1;
    int Minor 1;
};

struct tt__IOCapabilities {
    int *InputConnectors 0;
    int *RelayOutputs 0;
};

struct tt__DeviceCapabilities {
    char *XAddr 1;
    struct tt__IOCapabilities *IO 0;
};

struct tt__DeviceIOCapabilities {
    char *XAddr 1;
    int VideoSources 1;
    int VideoOutputs 1;
    int AudioSources 1;
    int AudioOutputs 1;
    int RelayOutputs 1;
};

struct tt__CapabilitiesExtension {
    struct tt__DeviceIOCapabilities *DeviceIO 0;
};

struct tt__Capabilities {
    struct tt__DeviceCapabilities *Device 0;
    struct tt__CapabilitiesExtension *Extension 0;
};

struct tt__RelayOutput {
    @tt__ReferenceToken token 1;
    struct tt__RelayOutputSettings *Properties 1;
};

/* ----- device service records (tds) ----- */

struct tds__NetworkCapabilities {
    @enum xsd__boolean *IPFilter 0;
    @enum xsd__boolean *ZeroConfiguration 0;
    @enum xsd__boolean *IPVersion6 0;
    @enum xsd__boolean *DynDNS 0;
};

struct tds__SecurityCapabilities {
    @enum xsd__boolean *UsernameToken 0;
    @enum xsd__boolean *HttpDigest 0;
};

struct tds__SystemCapabilities {
    @enum xsd__boolean *DiscoveryResolve 0;
    @enum xsd__boolean *DiscoveryBye 0;
    @enum xsd__boolean *RemoteDiscovery 0;
    @enum xsd__boolean *SystemBackup 0;
    @enum xsd__boolean *SystemLogging 0;
    @enum xsd__boolean *FirmwareUpgrade 0;
};

/* tds:Capabilities, the device service's own capabilities. */
struct tds__DeviceServiceCapabilities {
    struct tds__NetworkCapabilities *Network 1;
    struct tds__SecurityCapabilities *Security 1;
    struct tds__SystemCapabilities *System 1;
};

/* tmd:Capabilities, the device-IO service's own capabilities. */
struct tmd__DeviceIOServiceCapabilities {
    @int VideoSources 1;
    @int VideoOutputs 1;
    @int AudioSources 1;
    @int AudioOutputs 1;
    @int RelayOutputs 1;
    @int SerialPorts 1;
    @int DigitalInputs 1;
    @enum xsd__boolean DigitalInputOptions 1;
};

/* A service's capabilities as the service registry hands them out: one
 * element, as XML text. */
struct _tds__Service_Capabilities {
    _XML __any;
};

struct tds__Service {
    char *Namespace 1;
    char *XAddr 1;
    struct _tds__Service_Capabilities *Capabilities 0;
    struct tt__OnvifVersion *Version 1;
};

struct _tds__GetSystemDateAndTime {
};
struct _tds__GetSystemDateAndTimeResponse {
    struct tt__SystemDateTime *SystemDateAndTime 1;
};

struct _tds__GetServices {
    enum xsd__boolean IncludeCapability 1;
};
struct _tds__GetServicesResponse {
    int __sizeService 1;
    struct tds__Service *Service 1;
};

struct _tds__GetCapabilities {
    int __sizeCategory 0;
    enum tt__CapabilityCategory *Category 0;
};
struct _tds__GetCapabilitiesResponse {
    struct tt__Capabilities *Capabilities 1;
};

struct _tds__GetDeviceInformation {
};
struct _tds__GetDeviceInformationResponse {
    char *Manufacturer 1;
    char *Model 1;
    char *FirmwareVersion 1;
    char *SerialNumber 1;
    char *HardwareId 1;
};

struct _tds__GetRelayOutputs {
};
struct _tds__GetRelayOutputsResponse {
    int __sizeRelayOutputs 0;
    struct tt__RelayOutput *RelayOutputs 0;
};

struct _tds__SetRelayOutputSettings {
    tt__ReferenceToken RelayOutputToken 1;
    struct tt__RelayOutputSettings *Properties 1;
};
struct _tds__SetRelayOutputSettingsResponse {
};

enum tt__RelayLogicalState { tt__RelayLogicalState__active = 0, tt__RelayLogicalState__inactive = 1 };

struct _tds__SetRelayOutputState {
    tt__ReferenceToken RelayOutputToken 1;
    enum tt__RelayLogicalState LogicalState 1;
};
struct _tds__SetRelayOutputStateResponse {
};

struct _tmd__GetDigitalInputs {
};
struct _tmd__GetDigitalInputsResponse {
    int __sizeDigitalInputs 0;
    struct tt__DigitalInput *DigitalInputs 0;
};

struct _tmd__GetRelayOutputOptions {
    tt__ReferenceToken RelayOutputToken 0;
};
struct _tmd__GetRelayOutputOptionsResponse {
    int __sizeRelayOutputOptions 0;
    struct tmd__RelayOutputOptions *RelayOutputOptions 0;
};

struct _tmd__GetDigitalInputConfigurationOptions {
    tt__ReferenceToken Token 0;
};
struct _tmd__GetDigitalInputConfigurationOptionsResponse {
    struct tmd__DigitalInputConfigurationOptions *DigitalInputOptions 1;
};

struct _tmd__SetDigitalInputConfigurations {
    int __sizeDigitalInputs 1;
    struct tt__DigitalInput *DigitalInputs 1;
};
struct _tmd__SetDigitalInputConfigurationsResponse {
};

/* ----- operations ----- */

//gsoap tds service method-action: GetSystemDateAndTime http://www.onvif.org/ver10/device/wsdl/GetSystemDateAndTime
int __tds__GetSystemDateAndTime(struct _tds__GetSystemDateAndTime *tds__GetSystemDateAndTime,
                                struct _tds__GetSystemDateAndTimeResponse *tds__GetSystemDateAndTimeResponse);

//gsoap tds service method-action: GetServices http://www.onvif.org/ver10/device/wsdl/GetServices
int __tds__GetServices(struct _tds__GetServices *tds__GetServices,
                       struct _tds__GetServicesResponse *tds__GetServicesResponse);

//gsoap tds service method-action: GetCapabilities http://www.onvif.org/ver10/device/wsdl/GetCapabilities
int __tds__GetCapabilities(struct _tds__GetCapabilities *tds__GetCapabilities,
                           struct _tds__GetCapabilitiesResponse *tds__GetCapabilitiesResponse);

//gsoap tds service method-action: GetDeviceInformation http://www.onvif.org/ver10/device/wsdl/GetDeviceInformation
int __tds__GetDeviceInformation(struct _tds__GetDeviceInformation *tds__GetDeviceInformation,
                                struct _tds__GetDeviceInformationResponse *tds__GetDeviceInformationResponse);

//gsoap tds service method-action: GetRelayOutputs http://www.onvif.org/ver10/device/wsdl/GetRelayOutputs
int __tds__GetRelayOutputs(struct _tds__GetRelayOutputs *tds__GetRelayOutputs,
                           struct _tds__GetRelayOutputsResponse *tds__GetRelayOutputsResponse);

//gsoap tds service method-action: SetRelayOutputSettings http://www.onvif.org/ver10/device/wsdl/SetRelayOutputSettings
int __tds__SetRelayOutputSettings(struct _tds__SetRelayOutputSettings *tds__SetRelayOutputSettings,
                                  struct _tds__SetRelayOutputSettingsResponse *tds__SetRelayOutputSettingsResponse);

//gsoap tds service method-action: SetRelayOutputState http://www.onvif.org/ver10/device/wsdl/SetRelayOutputState
int __tds__SetRelayOutputState(struct _tds__SetRelayOutputState *tds__SetRelayOutputState,
                               struct _tds__SetRelayOutputStateResponse *tds__SetRelayOutputStateResponse);

//gsoap tmd service method-action: GetDigitalInputs http://www.onvif.org/ver10/deviceIO/wsdl/GetDigitalInputs
int __tmd__GetDigitalInputs(struct _tmd__GetDigitalInputs *tmd__GetDigitalInputs,
                            struct _tmd__GetDigitalInputsResponse *tmd__GetDigitalInputsResponse);

//gsoap tmd service method-action: GetRelayOutputOptions http://www.onvif.org/ver10/deviceIO/wsdl/GetRelayOutputOptions
int __tmd__GetRelayOutputOptions(struct _tmd__GetRelayOutputOptions *tmd__GetRelayOutputOptions,
                                 struct _tmd__GetRelayOutputOptionsResponse *tmd__GetRelayOutputOptionsResponse);

//gsoap tmd service method-action: GetDigitalInputConfigurationOptions http://www.onvif.org/ver10/deviceIO/wsdl/GetDigitalInputConfigurationOptions
int __tmd__GetDigitalInputConfigurationOptions(
    struct _tmd__GetDigitalInputConfigurationOptions *tmd__GetDigitalInputConfigurationOptions,
    struct _tmd__GetDigitalInputConfigurationOptionsResponse *tmd__GetDigitalInputConfigurationOptionsResponse);

//gsoap tmd service method-action: SetDigitalInputConfigurations http://www.onvif.org/ver10/deviceIO/wsdl/SetDigitalInputConfigurations
int __tmd__SetDigitalInputConfigurations(
    struct _tmd__SetDigitalInputConfigurations *tmd__SetDigitalInputConfigurations,
    struct _tmd__SetDigitalInputConfigurationsResponse *tmd__SetDigitalInputConfigurationsResponse);
