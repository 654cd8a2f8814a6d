// SPDX-License-Identifier: MIT
// Device management's network settings: the host name and the DNS settings
// that the service keeps itself (network_settings.h), each value checked with
// librixutil before it is taken, and the camera's network interface as the
// kernel and the camera's link query report it.
#include <string>

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/network_interface.h"
#include "onvif/network_settings.h"
#include "onvif/operation_support.h"
#include "onvif/security.h"

using namespace rixdevice;

namespace {

// The resolver takes no more (resolv.conf's limits).
constexpr int kMaxSearchDomains = 6;
constexpr int kMaxDnsServers = 3;

int refuse_unstored(struct soap *soap, GError *error)
{
    gchar *text = g_strdup_printf("The setting cannot be stored: %s", error->message);
    g_error_free(error);
    soap_fault_generic(soap, kActionFailedRow, text);
    g_free(text);
    return SOAP_FAULT;
}

int refuse_too_many(struct soap *soap, const char *what, int most)
{
    gchar *text = g_strdup_printf("At most %d %s are taken", most, what);
    soap_fault_generic(soap, kArgumentValueInvalidRow, text);
    g_free(text);
    return SOAP_FAULT;
}

// NULL when context memory runs out.
struct tt__IPAddress *ipv4_addresses(struct soap *soap, const std::vector<std::string> &addresses)
{
    auto *records = new_records<struct tt__IPAddress>(soap, addresses.size());
    for (std::size_t i = 0; records && i < addresses.size(); i++) {
        records[i].Type = tt__IPType__IPv4;
        records[i].IPv4Address = xsoap_strdup(soap, addresses[i].c_str());
        if (!records[i].IPv4Address)
            return nullptr;
    }
    return records;
}

enum xsd__boolean boolean(bool value)
{
    return value ? xsd__boolean__true_ : xsd__boolean__false_;
}

} // namespace

// The name set last; until one is set, the system's own.
SOAP_FMAC5 int SOAP_FMAC6 __tds__GetHostname(struct soap *soap, struct _tds__GetHostname *,
                                             struct _tds__GetHostnameResponse *response)
{
    if (authorize(soap, Access::ReadSystem) != SOAP_OK)
        return SOAP_FAULT;
    std::string name = stored_hostname();
    auto *information = response->HostnameInformation = new_record<struct tt__HostnameInformation>(soap);
    if (!information)
        return SOAP_EOM;
    information->FromDHCP = xsd__boolean__false_;
    information->Name = xsoap_strdup(soap, name.empty() ? g_get_host_name() : name.c_str());
    return information->Name ? SOAP_OK : SOAP_EOM;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__SetHostname(struct soap *soap, struct _tds__SetHostname *request,
                                             struct _tds__SetHostnameResponse *)
{
    if (authorize(soap, Access::WriteSystem) != SOAP_OK)
        return SOAP_FAULT;
    if (rix_validate_hostname(request->Name) != 0) {
        soap_fault_device_management(soap, kInvalidHostnameIndex, nullptr);
        return SOAP_FAULT;
    }
    GError *error = nullptr;
    if (!store_hostname(request->Name, &error))
        return refuse_unstored(soap, error);
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetDNS(struct soap *soap, struct _tds__GetDNS *,
                                        struct _tds__GetDNSResponse *response)
{
    if (authorize(soap, Access::ReadSystem) != SOAP_OK)
        return SOAP_FAULT;
    DnsSettings dns = stored_dns();
    auto *information = response->DNSInformation = new_record<struct tt__DNSInformation>(soap);
    if (!information)
        return SOAP_EOM;
    information->FromDHCP = boolean(dns.from_dhcp);
    information->SearchDomain = new_records<char *>(soap, dns.search_domains.size());
    if (!information->SearchDomain)
        return SOAP_EOM;
    information->__sizeSearchDomain = static_cast<int>(dns.search_domains.size());
    for (std::size_t i = 0; i < dns.search_domains.size(); i++)
        if (!(information->SearchDomain[i] = xsoap_strdup(soap, dns.search_domains[i].c_str())))
            return SOAP_EOM;
    information->DNSManual = ipv4_addresses(soap, dns.servers);
    if (!information->DNSManual)
        return SOAP_EOM;
    information->__sizeDNSManual = static_cast<int>(dns.servers.size());
    return SOAP_OK;
}

// Every name and address is checked before anything is stored. The camera
// has no IPv6, and no DHCP client of its own to take servers from: with
// FromDHCP the manual servers are kept for when it is cleared again.
SOAP_FMAC5 int SOAP_FMAC6 __tds__SetDNS(struct soap *soap, struct _tds__SetDNS *request,
                                        struct _tds__SetDNSResponse *)
{
    if (authorize(soap, Access::WriteSystem) != SOAP_OK)
        return SOAP_FAULT;
    if (!is_read(request->__sizeSearchDomain, request->SearchDomain) ||
        !is_read(request->__sizeDNSManual, request->DNSManual))
        return SOAP_EOM;
    if (request->__sizeSearchDomain > kMaxSearchDomains)
        return refuse_too_many(soap, "search domains", kMaxSearchDomains);
    if (request->__sizeDNSManual > kMaxDnsServers)
        return refuse_too_many(soap, "DNS servers", kMaxDnsServers);
    DnsSettings dns;
    dns.from_dhcp = request->FromDHCP == xsd__boolean__true_;
    for (int i = 0; i < request->__sizeSearchDomain; i++) {
        if (rix_validate_dns_name(request->SearchDomain[i]) != 0) {
            soap_fault_device_management(soap, kInvalidDnsNameIndex, nullptr);
            return SOAP_FAULT;
        }
        dns.search_domains.emplace_back(request->SearchDomain[i]);
    }
    for (int i = 0; i < request->__sizeDNSManual; i++) {
        const struct tt__IPAddress &server = request->DNSManual[i];
        if (server.Type != tt__IPType__IPv4) {
            soap_fault_device_management(soap, kInvalidIPv6AddressIndex, nullptr);
            return SOAP_FAULT;
        }
        // A server is one host: the whole address is its host part.
        if (rix_validate_ipv4_address(server.IPv4Address, 0) != 0) {
            soap_fault_device_management(soap, kInvalidIPv4AddressIndex, nullptr);
            return SOAP_FAULT;
        }
        dns.servers.emplace_back(server.IPv4Address);
    }
    GError *error = nullptr;
    if (!store_dns(dns, &error))
        return refuse_unstored(soap, error);
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __tds__GetNetworkInterfaces(struct soap *soap, struct _tds__GetNetworkInterfaces *,
                                                      struct _tds__GetNetworkInterfacesResponse *response)
{
    if (authorize(soap, Access::ReadSystem) != SOAP_OK)
        return SOAP_FAULT;
    struct tt__NetworkInterface *interface = nullptr;
    if (int status = describe_network_interface(soap, &interface); status != SOAP_OK)
        return status;
    response->__sizeNetworkInterfaces = 1;
    response->NetworkInterfaces = interface;
    return SOAP_OK;
}
