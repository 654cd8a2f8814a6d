// SPDX-License-Identifier: MIT
#include "same_work.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include <gio/gio.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "rixsoapH.h"

namespace rixbare {

namespace {

// Answers device-service requests by checking a digest login and turning D-Bus replies into gSOAP
// structures. start_same_work runs first: it fills the password map and then the bus connection
// that the read functions use through call and parameter. token_is_valid depends on that map and
// on a mutex-guarded record of used nonces. What goes into a response is allocated on the soap
// context, while GLib values are released here.
constexpr const char *kPasswordDigest =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
// Microseconds, the unit of both GLib clocks used below: 300 * 1,000,000 = 300,000,000.
constexpr gint64 kWindow = 300 * G_USEC_PER_SEC;

// Filled only by start_same_work and read without a lock afterwards, so loading must finish before
// requests are served on other threads.
std::map<std::string, std::string> g_passwords;
GDBusConnection *g_bus = nullptr;

// The nonces of the last five minutes.
std::mutex g_nonces_lock;
std::unordered_set<std::string> g_nonces;
// Pairs each nonce with its expiry on the monotonic clock; an entry here has its twin in g_nonces,
// and the two are added and removed together.
std::deque<std::pair<gint64, std::string>> g_nonces_by_age;

// Returns false for a nonce still on record, without extending its expiry. One taken at 1000 s is
// refused until 1300 s, when the next call drops it.
bool take_nonce(const std::string &nonce)
{
    const gint64 now = g_get_monotonic_time();
    std::lock_guard<std::mutex> lock(g_nonces_lock);
    // Each entry gets the same window, so expiry follows insertion closely and looking at the
    // front is enough, with no scan of the whole set.
    while (!g_nonces_by_age.empty() && g_nonces_by_age.front().first <= now) {
        g_nonces.erase(g_nonces_by_age.front().second);
        g_nonces_by_age.pop_front();
    }
    if (!g_nonces.insert(nonce).second)
        return false;
    g_nonces_by_age.emplace_back(now + kWindow, nonce);
    return true;
}

// The explicit size keeps zero bytes, which raw nonces and digests may contain.
std::string decoded(const char *text)
{
    gsize size = 0;
    guchar *bytes = g_base64_decode(text, &size);
    std::string out(reinterpret_cast<char *>(bytes), size);
    g_free(bytes);
    return out;
}

// Blocks for up to 10 seconds and returns NULL on any failure, as no error is collected. The
// caller unrefs the reply; a floating argument tuple is consumed by the call. With a reply_type,
// GDBus fails the call on a mismatch; without one, the caller must check the type itself.
GVariant *call(const char *name, const char *path, const char *interface, const char *method, GVariant *arguments,
               const char *reply_type)
{
    return g_dbus_connection_call_sync(g_bus, name, path, interface, method, arguments,
                                       reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
}

// A parameter of the parameter service; NULL on failure.
char *parameter(const std::string &name)
{
    GVariant *reply = call("com.zorv.PolicyKitKorvel", "/com/zorv/PolicyKitKorvel", "com.zorv.PolicyKitKorvel",
                           "GetParameter", g_variant_new("(s)", name.c_str()), nullptr);
    if (!reply)
        return nullptr;
    char *value = nullptr;
    if (g_variant_n_children(reply) > 0) {
        GVariant *first = g_variant_get_child_value(reply, 0);
        // No reply type was requested, so a first value that is not a string leaves the result
        // NULL.
        if (g_variant_is_of_type(first, G_VARIANT_TYPE_STRING))
            value = g_variant_dup_string(first, nullptr);
        g_variant_unref(first);
    }
    g_variant_unref(reply);
    return value;
}

bool is_output(int port)
{
    char *direction = parameter("root.IOPort.I" + std::to_string(port) + ".Direction");
    // Leaving out the first letter accepts both "Output" and "output". An unreadable direction
    // counts as not an output.
    const bool output = direction && g_str_has_suffix(direction, "utput");
    g_free(direction);
    return output;
}

} // namespace

bool start_same_work(const char *path)
{
    GKeyFile *file = g_key_file_new();
    GError *error = nullptr;
    if (g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, &error)) {
        gchar **groups = g_key_file_get_groups(file, nullptr);
        for (gchar **group = groups; *group; group++) {
            gchar **names = g_key_file_get_keys(file, *group, nullptr, nullptr);
            for (gchar **name = names; name && *name; name++) {
                gchar *password = g_key_file_get_value(file, *group, *name, nullptr);
                // Group names are ignored, so a user name repeated in a later group replaces the
                // earlier password.
                g_passwords[*name] = password ? password : "";
                g_free(password);
            }
            g_strfreev(names);
        }
        g_strfreev(groups);
        // Reached only once the users are loaded, so a non-null g_bus also tells same_work that
        // the password map is ready.
        g_bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    }
    g_key_file_free(file);
    if (error) {
        std::fprintf(stderr, "bare-device-server: %s\n", error->message);
        g_error_free(error);
        return false;
    }
    return true;
}

bool same_work()
{
    return g_bus != nullptr;
}

bool token_is_valid(struct soap *soap)
{
    if (!soap->header || !soap->header->wsse__Security || !soap->header->wsse__Security->UsernameToken)
        return false;
    const struct _wsse__UsernameToken *token = soap->header->wsse__Security->UsernameToken;
    if (!token->Username || !token->Password || !token->Password->__item || !token->Password->Type ||
        std::strcmp(token->Password->Type, kPasswordDigest) != 0 || !token->Nonce || !token->Nonce->__item ||
        !token->wsu__Created)
        return false;
    auto user = g_passwords.find(token->Username);
    if (user == g_passwords.end())
        return false;
    // Without a default time zone, a time that names none fails to parse and the token is refused.
    GDateTime *created = g_date_time_new_from_iso8601(token->wsu__Created, nullptr);
    if (!created)
        return false;
    const gint64 age = g_get_real_time() - g_date_time_to_unix(created) * G_USEC_PER_SEC;
    g_date_time_unref(created);
    // Checked in both directions, for clocks that run behind or ahead: a token created 301 s ago
    // or 301 s ahead is refused.
    if (age > kWindow || age < -kWindow)
        return false;
    const std::string nonce = decoded(token->Nonce->__item);
    const std::string digest = decoded(token->Password->__item);
    // The digest covers the decoded nonce bytes, the creation time exactly as sent, and the
    // password, in that order.
    const std::string material = nonce + token->wsu__Created + user->second;
    unsigned char expected[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char *>(material.data()), material.size(), expected);
    // The size test comes first because the comparison reads 20 bytes of the digest. take_nonce
    // comes last, so a token with a wrong digest does not use up its nonce.
    return digest.size() == sizeof expected && CRYPTO_memcmp(expected, digest.data(), sizeof expected) == 0 &&
           take_nonce(nonce);
}

bool read_device_information(struct soap *soap, struct _tds__GetDeviceInformationResponse *response)
{
    const char *names[] = {"root.Brand.Brand", "root.Brand.ProdShortName", "root.Properties.Firmware.Version",
                           "root.Properties.System.SerialNumber", "root.Properties.System.HardwareID", nullptr};
    // Runs parallel to names: the same index links a parameter to its response field, so change
    // both together.
    char **fields[] = {&response->Manufacturer, &response->Model, &response->FirmwareVersion,
                       &response->SerialNumber, &response->HardwareId};
    GVariant *reply = call("com.zorv.PolicyKitKorvel", "/com/zorv/PolicyKitKorvel", "com.zorv.PolicyKitKorvel",
                           "GetParameters", g_variant_new("(^as)", names), nullptr);
    if (!reply)
        return false;
    GVariant *values = g_variant_n_children(reply) > 0 ? g_variant_get_child_value(reply, 0) : nullptr;
    bool complete = values && g_variant_is_of_type(values, G_VARIANT_TYPE("a{ss}"));
    for (int i = 0; names[i] && complete; i++) {
        const char *value = nullptr;
        // The lookup borrows the string from values, hence the copy onto the soap context before
        // the unref. The first missing parameter ends the loop, leaving earlier fields set
        // although the result is false.
        complete = g_variant_lookup(values, names[i], "&s", &value) && std::strcmp(value, "Param Not Available") != 0;
        if (complete)
            *fields[i] = soap_strdup(soap, value);
    }
    if (values)
        g_variant_unref(values);
    g_variant_unref(reply);
    return complete;
}

bool read_relay_outputs(struct soap *soap, struct _tds__GetRelayOutputsResponse *response)
{
    GVariant *counts = call("com.zorv.IOControl.State", "/com/zorv/IOControl/State", "com.zorv.IOControl.State",
                            "GetNbrPorts", nullptr, "(uu)");
    if (!counts)
        return false;
    guint32 inputs = 0, outputs = 0;
    g_variant_get(counts, "(uu)", &inputs, &outputs);
    g_variant_unref(counts);
    std::vector<int> relays;
    // Inputs and outputs share one numbering from zero: counts of 4 and 4 mean ports 0 to 7, each
    // asked for its direction.
    for (int port = 0; port < static_cast<int>(inputs + outputs); port++)
        if (is_output(port))
            relays.push_back(port);
    // Sized for all relays found, while __sizeRelayOutputs grows as entries are filled and must
    // therefore be zero on entry.
    response->RelayOutputs = soap_new_tt__RelayOutput(soap, static_cast<int>(relays.size()));
    for (int relay : relays) {
        // The relay's direction once more, then its three settings.
        if (!is_output(relay))
            return false;
        const std::string base = "root.IOPort.I" + std::to_string(relay) + ".Output.";
        char *active = parameter(base + "Active");
        // Each read happens only if the one before succeeded, so a non-null mode proves that all
        // three are present. g_free accepts the NULLs of a broken chain.
        char *delay = active ? parameter(base + "DelayTime") : nullptr;
        char *mode = delay ? parameter(base + "Mode") : nullptr;
        if (mode) {
            struct tt__RelayOutput *output = &response->RelayOutputs[response->__sizeRelayOutputs++];
            output->token = soap_strdup(soap, std::to_string(relay).c_str());
            output->Properties = soap_new_tt__RelayOutputSettings(soap);
            // The idle state is the opposite of the active one: "closed" or "Closed" gives open,
            // anything else closed.
            output->Properties->IdleState =
                g_str_has_suffix(active, "losed") ? tt__RelayIdleState__open : tt__RelayIdleState__closed;
            // A delay of "5" becomes the duration "PT5S"; text without a leading number becomes
            // "PT0S".
            output->Properties->DelayTime = soap_strdup(soap, ("PT" + std::to_string(std::atoi(delay)) + "S").c_str());
            output->Properties->Mode =
                std::strcmp(mode, "monostable") == 0 ? tt__RelayMode__Monostable : tt__RelayMode__Bistable;
        }
        const bool read = mode != nullptr;
        g_free(active);
        g_free(delay);
        g_free(mode);
        if (!read)
            return false;
    }
    return true;
}

} // namespace rixbare
