/* Bindings of the rix daemon's SOAP records that librixutil reads and fills.
 *
 * soapcpp2 generates the serialisers of these records at build time. The
 * SOAP 1.2 fault records are declared here as the daemon declares them, so
 * that the fault builders see the same members; the ONVIF records keep the
 * member names and enumeration orders that wsdl2h gives them from the ONVIF
 * schemas. The ONVIF schemas are elementFormDefault="qualified": their
 * member elements are written and read in the schema's namespace.
 */

//gsoap ter schema namespace: http://www.onvif.org/ver10/error
//gsoap tt schema namespace: http://www.onvif.org/ver10/schema
//gsoap tt schema elementForm: qualified
//gsoap tmd schema namespace: http://www.onvif.org/ver10/deviceIO/wsdl
//gsoap tmd schema elementForm: qualified
//gsoap rixcap schema namespace: http://www.zorv.com/rix/capabilities
//gsoap rixcap schema form: qualified

typedef char *xsd__duration;
typedef char *tt__ReferenceToken;
typedef char *tt__IntList;

/* SOAP 1.2 fault: the members the gSOAP runtime itself reads and writes. */
struct SOAP_ENV__Code {
    _QName SOAP_ENV__Value;
    struct SOAP_ENV__Code *SOAP_ENV__Subcode;
};

struct SOAP_ENV__Detail {
    _XML __any;
    int __type;
    void *fault;
};

struct SOAP_ENV__Reason {
    char *SOAP_ENV__Text;
};

struct SOAP_ENV__Fault {
    _QName faultcode;
    char *faultstring;
    char *faultactor;
    struct SOAP_ENV__Detail *detail;
    struct SOAP_ENV__Code *SOAP_ENV__Code;
    struct SOAP_ENV__Reason *SOAP_ENV__Reason;
    char *SOAP_ENV__Node;
    char *SOAP_ENV__Role;
    struct SOAP_ENV__Detail *SOAP_ENV__Detail;
};

/* Lists of texts exchanged with the security material functions; the "$"
 * makes size the count of items, which are written as one element each. */
typedef struct XsoapStringList {
    $int size;
    char **items;
} XsoapStringList;

typedef struct XsoapCertificateSet {
    XsoapStringList *certificates;
    XsoapStringList *ca_certificates;
    XsoapStringList *trusted_certificates;
} XsoapCertificateSet;

/* ONVIF schema enumerations, in the order of the schema. */
enum tt__DigitalIdleState { tt__DigitalIdleState__closed = 0, tt__DigitalIdleState__open = 1 };
enum tt__RelayMode { tt__RelayMode__Monostable = 0, tt__RelayMode__Bistable = 1 };
enum tt__RelayIdleState { tt__RelayIdleState__closed = 0, tt__RelayIdleState__open = 1 };
enum xsd__boolean { xsd__boolean__false_ = 0, xsd__boolean__true_ = 1 };

struct tt__DigitalInputExtension {
    int __size;
    _XML *__any;
};

struct tt__DigitalInput {
    @tt__ReferenceToken token 1;
    int __size;
    _XML *__any;
    struct tt__DigitalInputExtension *Extension;
    @enum tt__DigitalIdleState *IdleState 0;
    @_XML __anyAttribute;
};

struct tt__RelayOutputSettings {
    enum tt__RelayMode Mode 1;
    xsd__duration DelayTime 1;
    enum tt__RelayIdleState IdleState 1;
    int __size;
    _XML *__any;
};

struct tmd__RelayOutputOptionsExtension {
    int __size;
    _XML *__any;
};

struct tmd__RelayOutputOptions {
    int __sizeMode 1;
    enum tt__RelayMode *Mode 1;
    tt__IntList DelayTimes 0;
    enum xsd__boolean *Discrete 0;
    struct tmd__RelayOutputOptionsExtension *Extension 0;
    @tt__ReferenceToken token 1;
    @_XML __anyAttribute;
};

struct tmd__DigitalInputConfigurationInputOptions {
    int __sizeIdleState 0;
    enum tt__DigitalIdleState *IdleState 0;
    int __size;
    _XML *__any;
    @_XML __anyAttribute;
};

/* A small capabilities record, as a service module hands to the registry. */
struct rixcap__Capabilities {
    @enum xsd__boolean *Supported 0;
    @int MaximumNumber 0;
    char *Name 0;
    int __sizeItem 0;
    char **Item 0;
};
