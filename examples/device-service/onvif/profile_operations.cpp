// SPDX-License-Identifier: MIT
// The media service's profile changes: profiles that clients create and
// delete beside the camera's fixed ones (media_profile_store.h), each change
// announced with the library's media profile change event.
#include <cstring>
#include <string>

#include "rixsoapH.h"
#include "rixutil.h"
#include "onvif/media_profile_store.h"
#include "onvif/operation_support.h"
#include "onvif/security.h"

using namespace rixdevice;

namespace {

// ONVIF's Name and ReferenceToken are at most 64 characters.
constexpr glong kMaxLength = 64;

int refuse(struct soap *soap, const char *text)
{
    soap_fault_generic(soap, kArgumentValueInvalidRow, text);
    return SOAP_FAULT;
}

int refuse_unchanged(struct soap *soap, GError *error)
{
    gchar *text = g_strdup_printf("The media configuration cannot be changed: %s",
                                  error ? error->message : "unknown error");
    g_clear_error(&error);
    soap_fault_generic(soap, kActionFailedRow, text);
    g_free(text);
    return SOAP_FAULT;
}

// A token names a group of the media configuration file: letters, digits,
// "_", "-" and "." only.
bool is_token(const char *token)
{
    if (!*token || std::strlen(token) > static_cast<std::size_t>(kMaxLength))
        return false;
    for (const char *c = token; *c; c++)
        if (!g_ascii_isalnum(*c) && *c != '_' && *c != '-' && *c != '.')
            return false;
    return true;
}

bool is_name(const char *name)
{
    if (!name || !*name || !g_utf8_validate(name, -1, nullptr) || g_utf8_strlen(name, -1) > kMaxLength)
        return false;
    for (const char *c = name; *c; c++)
        if (static_cast<unsigned char>(*c) < 0x20)
            return false;
    return true;
}

// The answer's profile as it will be created: the name, room for the token
// (every token taken fits kMaxLength), no configuration, not fixed. Made
// before the change, so that nothing can fail once the profile is stored,
// and not read back after it, as another request may have changed it by
// then. NULL when context memory runs out.
struct tt__Profile *new_profile(struct soap *soap, const char *name)
{
    auto *profile = new_record<struct tt__Profile>(soap);
    if (!profile || !(profile->token = static_cast<char *>(xsoap_malloc0(soap, kMaxLength + 1))) ||
        !(profile->Name = xsoap_strdup(soap, name)) || !(profile->fixed = new_record<enum xsd__boolean>(soap)))
        return nullptr;
    *profile->fixed = xsd__boolean__false_;
    return profile;
}

} // namespace

SOAP_FMAC5 int SOAP_FMAC6 __trt__CreateProfile(struct soap *soap, struct _trt__CreateProfile *request,
                                               struct _trt__CreateProfileResponse *response)
{
    if (authorize(soap, Access::Actuate) != SOAP_OK)
        return SOAP_FAULT;
    if (!is_name(request->Name))
        return refuse(soap, "A profile name is 1 to 64 characters, none of them a control character");
    if (request->Token && !is_token(request->Token))
        return refuse(soap, "A profile token is 1 to 64 letters, digits, \"_\", \"-\" or \".\"");
    std::string token = request->Token ? request->Token : "";
    struct tt__Profile *profile = new_profile(soap, request->Name);
    if (!profile)
        return SOAP_EOM;
    GError *error = nullptr;
    switch (create_media_profile(token, request->Name, &error)) {
    case ProfileChange::Done:
        break;
    case ProfileChange::Exists:
        soap_fault_media_service(soap, kProfileExistsIndex, nullptr);
        return SOAP_FAULT;
    case ProfileChange::Full:
        soap_fault_media_service(soap, kMaxProfilesIndex, nullptr);
        return SOAP_FAULT;
    default:
        return refuse_unchanged(soap, error);
    }
    g_strlcpy(profile->token, token.c_str(), kMaxLength + 1);
    rix_send_profile_changed_event(token.c_str());
    response->Profile = profile;
    return SOAP_OK;
}

SOAP_FMAC5 int SOAP_FMAC6 __trt__DeleteProfile(struct soap *soap, struct _trt__DeleteProfile *request,
                                               struct _trt__DeleteProfileResponse *)
{
    if (authorize(soap, Access::Actuate) != SOAP_OK)
        return SOAP_FAULT;
    GError *error = nullptr;
    switch (delete_media_profile(request->ProfileToken ? request->ProfileToken : "", &error)) {
    case ProfileChange::Done:
        rix_send_profile_changed_event(request->ProfileToken);
        return SOAP_OK;
    case ProfileChange::Missing:
        soap_fault_media_service(soap, kNoProfileIndex, nullptr);
        return SOAP_FAULT;
    case ProfileChange::Fixed:
        soap_fault_media_service(soap, kDeletionOfFixedProfileIndex, nullptr);
        return SOAP_FAULT;
    default:
        return refuse_unchanged(soap, error);
    }
}
