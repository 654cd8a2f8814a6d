// SPDX-License-Identifier: MIT
#include "onvif/network_interface.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <vector>

#include <glib.h>

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/operation_support.h"

namespace rixdevice {

namespace {

// IANA's interface types, as ONVIF reports them.
constexpr int kIanaOther = 1;
constexpr int kIanaEthernet = 6;
constexpr int kIanaLoopback = 24;

std::string g_interface = "eth0";

struct Addresses {
    bool found = false;
    bool up = false;
    std::vector<std::pair<std::string, int>> ipv4; // address, prefix length
};

int prefix_length(const struct sockaddr *netmask)
{
    if (!netmask || netmask->sa_family != AF_INET)
        return 0;
    uint32_t mask = ntohl(reinterpret_cast<const struct sockaddr_in *>(netmask)->sin_addr.s_addr);
    return __builtin_popcount(mask);
}

Addresses kernel_addresses(const std::string &name)
{
    Addresses addresses;
    struct ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (struct ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (name != entry->ifa_name)
            continue;
        addresses.found = true;
        addresses.up = entry->ifa_flags & IFF_UP;
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN];
            const auto *address = reinterpret_cast<const struct sockaddr_in *>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
                addresses.ipv4.emplace_back(text, prefix_length(entry->ifa_netmask));
        }
    }
    freeifaddrs(list);
    return addresses;
}

// A line of the kernel's description of the interface under
// /sys/class/net, without its line break; empty when there is none.
std::string sysfs_value(const std::string &name, const char *what)
{
    gchar *path = g_build_filename("/sys/class/net", name.c_str(), what, nullptr);
    gchar *contents = nullptr;
    std::string value;
    if (g_file_get_contents(path, &contents, nullptr, nullptr))
        value = g_strstrip(contents);
    g_free(contents);
    g_free(path);
    return value;
}

int interface_type(const std::string &name)
{
    std::string type = sysfs_value(name, "type");
    if (type == G_STRINGIFY(ARPHRD_ETHER))
        return kIanaEthernet;
    if (type == G_STRINGIFY(ARPHRD_LOOPBACK))
        return kIanaLoopback;
    return kIanaOther;
}

// Speed and duplex as the camera's link query gives them, in *@out; none
// when it gives none. FALSE when context memory runs out.
bool link(struct soap *soap, const std::string &name, struct tt__NetworkInterfaceLink **out)
{
    *out = nullptr;
    int speed = -1, duplex = -1;
    rix_get_network_speed_duplex(name.c_str(), &speed, &duplex);
    if (speed < 0 || (duplex != 0 && duplex != 1))
        return true;
    auto *link = new_record<struct tt__NetworkInterfaceLink>(soap);
    if (!link || !(link->AdminSettings = new_record<struct tt__NetworkInterfaceConnectionSetting>(soap)))
        return false;
    link->AdminSettings->AutoNegotiation = xsd__boolean__false_;
    link->AdminSettings->Speed = speed;
    link->AdminSettings->Duplex = duplex ? tt__Duplex__Full : tt__Duplex__Half;
    link->OperSettings = link->AdminSettings;
    link->InterfaceType = interface_type(name);
    *out = link;
    return true;
}

} // namespace

void set_network_interface(const std::string &name)
{
    g_interface = name;
}

int describe_network_interface(struct soap *soap, struct tt__NetworkInterface **out)
{
    const std::string &name = g_interface;
    Addresses addresses = kernel_addresses(name);
    if (!addresses.found) {
        gchar *text = g_strdup_printf("The network interface %s is missing", name.c_str());
        soap_fault_generic(soap, kActionFailedRow, text);
        g_free(text);
        return SOAP_FAULT;
    }
    auto *interface = new_record<struct tt__NetworkInterface>(soap);
    if (!interface || !(interface->token = xsoap_strdup(soap, name.c_str())))
        return SOAP_EOM;
    interface->Enabled = addresses.up ? xsd__boolean__true_ : xsd__boolean__false_;
    auto *info = interface->Info = new_record<struct tt__NetworkInterfaceInfo>(soap);
    if (!info || !(info->HwAddress = xsoap_strdup(soap, sysfs_value(name, "address").c_str())))
        return SOAP_EOM;
    info->Name = interface->token;
    int mtu = rix_util_get_mtu(name.c_str());
    if (mtu >= 0) {
        if (!(info->MTU = new_record<int>(soap)))
            return SOAP_EOM;
        *info->MTU = mtu;
    }
    if (!link(soap, name, &interface->Link))
        return SOAP_EOM;
    auto *ipv4 = interface->IPv4 = new_record<struct tt__IPv4NetworkInterface>(soap);
    if (!ipv4 || !(ipv4->Config = new_record<struct tt__IPv4Configuration>(soap)))
        return SOAP_EOM;
    ipv4->Enabled = addresses.ipv4.empty() ? xsd__boolean__false_ : xsd__boolean__true_;
    ipv4->Config->DHCP = xsd__boolean__false_;
    ipv4->Config->Manual = new_records<struct tt__PrefixedIPv4Address>(soap, addresses.ipv4.size());
    if (!ipv4->Config->Manual)
        return SOAP_EOM;
    ipv4->Config->__sizeManual = static_cast<int>(addresses.ipv4.size());
    for (std::size_t i = 0; i < addresses.ipv4.size(); i++) {
        if (!(ipv4->Config->Manual[i].Address = xsoap_strdup(soap, addresses.ipv4[i].first.c_str())))
            return SOAP_EOM;
        ipv4->Config->Manual[i].PrefixLength = addresses.ipv4[i].second;
    }
    *out = interface;
    return SOAP_OK;
}

} // namespace rixdevice
