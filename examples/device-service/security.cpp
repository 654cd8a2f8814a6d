/*
 * Decides whether a request may go on. authorize passes pre-authentication operations at once; for
 * others it looks up the token's user name in the Users object given to set_users and lets the
 * plugin check the password.
 */
#include "security.h"

#include "rixdeviceH.h"
#include "rixutil.h"
#include "users.h"
#include "wsseapi.h"

namespace rixdevice {

namespace {

// The general section's "ter:NotAuthorized" row.
constexpr int kNotAuthorizedRow = 13;

// Borrowed, not owned: the object must outlive the request threads.
const Users *g_users = nullptr;

bool token_is_valid(struct soap *soap)
{
    if (!soap->header || !soap->header->wsse__Security)
        return false;
    const char *name = soap_wsse_get_Username(soap);
    if (!name || !g_users)
        return false;
    std::optional<std::string> password = g_users->password(name);
    return password && soap_wsse_verify_Password(soap, password->c_str()) == SOAP_OK;
}

} // namespace

void set_users(const Users *users)
{
    g_users = users;
}

int authorize(struct soap *soap, Access access)
{
    bool allowed = access == Access::PreAuthentication || token_is_valid(soap);
    // Must come after token_is_valid, which reads the token from this header.
    soap->header = nullptr;
    if (allowed)
        return SOAP_OK;
    soap_fault_generic(soap, kNotAuthorizedRow, nullptr);
    return SOAP_FAULT;
}

} // namespace rixdevice
