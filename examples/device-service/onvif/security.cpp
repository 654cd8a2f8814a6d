#include "onvif/security.h"

#include <cstring>
#include <string>

#include <openssl/crypto.h>

#include "onvif/addressing.h"
#include "onvif/operation_support.h"
#include "onvif/replay_store.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/users.h"

namespace rixdevice {

namespace {

constexpr const char *kPasswordDigest =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
constexpr const char *kBase64Binary =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
constexpr gint64 kWindow = 300 * G_USEC_PER_SEC;
constexpr std::size_t kMaxNonce = 64;
constexpr std::size_t kSha1Size = 20;

const Users *g_users = nullptr;
ReplayStore g_replays;
thread_local std::string t_operation;

// The operations whose access class is above reading system information:
// actuating is for operators, writing system settings for administrators.
struct OperationClass {
    const char *name;
    Access access;
};
constexpr OperationClass kOperationClasses[] = {
    {"SetRelayOutputState", Access::Actuate},
    {"SetRelayOutputSettings", Access::WriteSystem},
    {"SetDigitalInputConfigurations", Access::WriteSystem},
};

Access class_of(const std::string &element, Access asked)
{
    std::size_t colon = element.find(':');
    std::string name = colon == std::string::npos ? element : element.substr(colon + 1);
    for (const OperationClass &operation : kOperationClasses)
        if (name == operation.name && operation.access > asked)
            return operation.access;
    return asked;
}

// Strict Base64 (padding included, no blanks); false for anything else.
bool decode_base64(const char *text, std::string &out, std::size_t max_size)
{
    std::size_t length = text ? std::strlen(text) : 0;
    if (length == 0 || length % 4 != 0 || length / 4 * 3 > max_size + 2)
        return false;
    for (std::size_t i = 0; i < length; i++) {
        char c = text[i];
        bool padding = c == '=' && (i == length - 1 || (i == length - 2 && text[length - 1] == '='));
        if (!g_ascii_isalnum(c) && c != '+' && c != '/' && !padding)
            return false;
    }
    gsize size = 0;
    guchar *bytes = g_base64_decode(text, &size);
    out.assign(reinterpret_cast<char *>(bytes), size);
    g_free(bytes);
    return size > 0 && size <= max_size;
}

// The token's creation time as real time, if it is an xsd:dateTime with a
// time zone.
bool created_time(const char *text, gint64 &when)
{
    if (!text || std::strlen(text) > 64)
        return false;
    GDateTime *created = g_date_time_new_from_iso8601(text, nullptr);
    if (!created)
        return false;
    when = g_date_time_to_unix(created) * G_USEC_PER_SEC + g_date_time_get_microsecond(created);
    g_date_time_unref(created);
    return true;
}

UserLevel lowest_level(Access access)
{
    switch (access) {
    case Access::ReadSystemSensitive:
    case Access::Actuate:
        return UserLevel::Operator;
    case Access::ReadSystemSecret:
    case Access::WriteSystem:
    case Access::Unrecoverable:
        return UserLevel::Administrator;
    default:
        return UserLevel::User;
    }
}

bool token_is_valid(struct soap *soap, Access access)
{
    if (!g_users || !soap->header || !soap->header->wsse__Security)
        return false;
    const struct _wsse__UsernameToken *token = soap->header->wsse__Security->UsernameToken;
    if (!token || !token->Username || !token->Password || !token->Password->Type || !token->Password->__item ||
        std::strcmp(token->Password->Type, kPasswordDigest) != 0 || !token->Nonce || !token->wsu__Created)
        return false;
    if (token->Nonce->EncodingType && std::strcmp(token->Nonce->EncodingType, kBase64Binary) != 0)
        return false;
    std::string nonce, digest;
    gint64 created = 0;
    if (!decode_base64(token->Nonce->__item, nonce, kMaxNonce) ||
        !decode_base64(token->Password->__item, digest, kSha1Size) || digest.size() != kSha1Size ||
        !created_time(token->wsu__Created, created))
        return false;
    gint64 age = g_get_real_time() - created;
    if (age > kWindow || age < -kWindow)
        return false;

    const UserEntry *user = g_users->find(token->Username);
    if (!user)
        return false;
    GChecksum *sha1 = g_checksum_new(G_CHECKSUM_SHA1);
    g_checksum_update(sha1, reinterpret_cast<const guchar *>(nonce.data()), static_cast<gssize>(nonce.size()));
    g_checksum_update(sha1, reinterpret_cast<const guchar *>(token->wsu__Created),
                      static_cast<gssize>(std::strlen(token->wsu__Created)));
    g_checksum_update(sha1, reinterpret_cast<const guchar *>(user->password.data()),
                      static_cast<gssize>(user->password.size()));
    guint8 expected[kSha1Size];
    gsize expected_size = sizeof expected;
    g_checksum_get_digest(sha1, expected, &expected_size);
    g_checksum_free(sha1);
    if (CRYPTO_memcmp(expected, digest.data(), kSha1Size) != 0)
        return false;
    // Only a token that proves the password takes a place in the store, and
    // it keeps it while the token could still be taken for its age.
    if (!g_replays.admit(nonce, g_get_monotonic_time() + kWindow - age))
        return false;
    return user->level >= lowest_level(access);
}

} // namespace

void set_users(const Users *users)
{
    g_users = users;
}

void begin_operation(const char *element)
{
    t_operation = element ? element : "";
}

int authorize(struct soap *soap, Access access)
{
    if (access != Access::PreAuthentication)
        access = class_of(t_operation, access);
    bool allowed = access == Access::PreAuthentication || token_is_valid(soap, access);
    soap->header = answer_header(soap, soap->header, !allowed);
    if (allowed)
        return SOAP_OK;
    soap_fault_generic(soap, kNotAuthorizedRow, nullptr);
    return SOAP_FAULT;
}

} // namespace rixdevice
