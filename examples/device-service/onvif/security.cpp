// SPDX-License-Identifier: MIT
#include "onvif/security.h"

#include <cstring>
#include <string>

#include <openssl/crypto.h>

#include "onvif/addressing.h"
#include "onvif/operation_support.h"
#include "onvif/refusal_log.h"
#include "onvif/replay_store.h"
#include "onvif/users.h"
#include "request_state.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace rixdevice {

namespace {

// Decides whether a SOAP request may run its operation. begin_operation() has to come first, since
// authorize() takes the operation's name from the request state, both for the table of raised
// access classes and for the log. refusal() then runs the token checks in order and returns the
// first reason that applies, or null; that text goes to the log, while the fault is built without
// it. The user list and the nonce store are borrowed pointers shared by all requests, and while
// either is null everything but a pre-authentication operation is refused.
constexpr const char *kPasswordDigest =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
constexpr const char *kBase64Binary =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
constexpr gint64 kWindow = 300 * G_USEC_PER_SEC;
constexpr std::size_t kMaxNonce = 64;
constexpr std::size_t kSha1Size = 20;

const Users *g_users = nullptr;
ReplayStore *g_replays = nullptr;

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

// The table can raise the class asked for but not lower it, because a row counts only when its
// class is greater in the order of Access. SetRelayOutputState asked as Access::User becomes
// Actuate; asked as WriteSystem it stays WriteSystem.
Access class_of(const char *name, Access asked)
{
    for (const OperationClass &operation : kOperationClasses)
        if (std::strcmp(name, operation.name) == 0 && operation.access > asked)
            return operation.access;
    return asked;
}

// Strict Base64 (padding included, no blanks); false for anything else.
bool decode_base64(const char *text, std::string &out, std::size_t max_size)
{
    std::size_t length = text ? std::strlen(text) : 0;
    // Four characters stand for three bytes, of which padding takes back up to two, hence the + 2.
    // For a limit of 20 bytes, 28 characters pass (21 <= 22) and 32 do not (24 > 22); the exact
    // size is checked after decoding.
    if (length == 0 || length % 4 != 0 || length / 4 * 3 > max_size + 2)
        return false;
    // g_base64_decode() skips characters outside the alphabet instead of failing, so the
    // strictness has to come from this loop. An equals sign passes only as the last character, or
    // as the last but one when another follows.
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
    // With no default zone given, GLib returns null for a text that names none, so a local time
    // without an offset is refused rather than guessed.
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

// Why the request of @soap may not call an operation of class @access:
// NULL when it may. @user gets the name the token gives, if any.
const char *refusal(struct soap *soap, Access access, const char *&user)
{
    user = nullptr;
    if (!g_users || !g_replays)
        return "no users";
    if (!soap->header || !soap->header->wsse__Security || !soap->header->wsse__Security->UsernameToken)
        return "no UsernameToken";
    const struct _wsse__UsernameToken *token = soap->header->wsse__Security->UsernameToken;
    // Set before the completeness check, so that the log can name the user even when the rest of
    // the token is lacking.
    user = token->Username;
    if (!token->Username || !token->Password || !token->Nonce || !token->wsu__Created)
        return "the token lacks a user name, password, nonce or creation time";
    if (!token->Password->Type || std::strcmp(token->Password->Type, kPasswordDigest) != 0)
        return "the password is not a digest";
    if (token->Nonce->EncodingType && std::strcmp(token->Nonce->EncodingType, kBase64Binary) != 0)
        return "the nonce is not Base64";
    std::string nonce, digest;
    gint64 created = 0;
    if (!decode_base64(token->Nonce->__item, nonce, kMaxNonce))
        return "the nonce is not Base64 of 1 to 64 bytes";
    if (!token->Password->__item || !decode_base64(token->Password->__item, digest, kSha1Size) ||
        digest.size() != kSha1Size)
        return "the digest is not Base64 of a SHA-1";
    if (!created_time(token->wsu__Created, created))
        return "the creation time is not a date and time with a time zone";
    gint64 now = g_get_real_time();
    gint64 age = now - created;
    if (age > kWindow || age < -kWindow)
        return "the token was created more than five minutes from now";

    const UserEntry *entry = g_users->find(token->Username);
    if (!entry)
        return "no such user";
    GChecksum *sha1 = g_checksum_new(G_CHECKSUM_SHA1);
    g_checksum_update(sha1, reinterpret_cast<const guchar *>(nonce.data()), static_cast<gssize>(nonce.size()));
    // The creation time is hashed as the text the client sent, not as the parsed value: another
    // spelling of the same instant would give another digest.
    g_checksum_update(sha1, reinterpret_cast<const guchar *>(token->wsu__Created),
                      static_cast<gssize>(std::strlen(token->wsu__Created)));
    g_checksum_update(sha1, reinterpret_cast<const guchar *>(entry->password.data()),
                      static_cast<gssize>(entry->password.size()));
    guint8 expected[kSha1Size];
    gsize expected_size = sizeof expected;
    g_checksum_get_digest(sha1, expected, &expected_size);
    g_checksum_free(sha1);
    // Compares all 20 bytes wherever the first difference lies, so the time taken does not tell
    // how much of the digest matched.
    if (CRYPTO_memcmp(expected, digest.data(), kSha1Size) != 0)
        return "wrong password";
    // Only a token that proves the password takes a place in the store.
    switch (g_replays->admit(nonce, created, now)) {
    case ReplayStore::Verdict::Replayed:
        return "the nonce was used before";
    case ReplayStore::Verdict::Stale:
        return "the token is older than the nonces still held (a flood of tokens)";
    case ReplayStore::Verdict::Fresh:
        break;
    }
    // Comes after admit(), so a token refused for its level has used up its nonce as well.
    if (entry->level < lowest_level(access))
        return "the user's level does not allow the operation";
    return nullptr;
}

} // namespace

void set_users(const Users *users)
{
    g_users = users;
}

void set_replay_store(ReplayStore *replays)
{
    g_replays = replays;
}

void begin_operation(struct soap *soap, const char *element)
{
    // Drops the prefix, so tds:SystemReboot is kept as SystemReboot, the form of name that the
    // table in class_of() holds. A null element gives an empty name.
    const char *colon = element ? std::strchr(element, ':') : nullptr;
    g_strlcpy(request_state(soap)->operation, colon ? colon + 1 : element ? element : "",
              sizeof(RequestState::operation));
}

int authorize(struct soap *soap, Access access)
{
    const char *operation = request_state(soap)->operation;
    const char *why = nullptr;
    if (access != Access::PreAuthentication) {
        const char *user = nullptr;
        why = refusal(soap, class_of(operation, access), user);
        if (why)
            log_refusal(user, operation, why);
    }
    bool allowed = !why;
    // Must follow refusal(), which reads the token from the header replaced here.
    soap->header = answer_header(soap, soap->header, !allowed);
    if (allowed)
        return SOAP_OK;
    soap_fault_generic(soap, kNotAuthorizedRow, nullptr);
    return SOAP_FAULT;
}

} // namespace rixdevice
