// SPDX-License-Identifier: MIT
/* The per-request user data record on a gSOAP context's "user" member, and
 * its accessors: one set per slot, so that no module needs the layout. */
#include "rixutil.h"

#include <cstddef>

#include "rixsoapH.h"

#include "precondition.h"

namespace {

// The build stops if a slot is added, dropped or moved. With 8-byte pointers, api sits at offset
// 32 and the record takes 40 bytes.
static_assert(offsetof(RixSoapUserdata, tev) == 0 * sizeof(void *) &&
                  offsetof(RixSoapUserdata, wssecurity) == 1 * sizeof(void *) &&
                  offsetof(RixSoapUserdata, wsservice) == 2 * sizeof(void *) &&
                  offsetof(RixSoapUserdata, wsscheme_addr) == 3 * sizeof(void *) &&
                  offsetof(RixSoapUserdata, api) == 4 * sizeof(void *) &&
                  sizeof(RixSoapUserdata) == 5 * sizeof(void *),
              "RixSoapUserdata is five pointer slots in this order");

using Slot = void *RixSoapUserdata::*;

// Reads through the context, so callers check it for NULL first. The result is NULL until
// rix_create_soap_userdata has run.
RixSoapUserdata *userdata_of(struct soap *soap)
{
    return static_cast<RixSoapUserdata *>(soap->user);
}

/* Reports a NULL @soap as a failed precondition of the accessor @function. */
bool context_given(struct soap *soap, const char *function)
{
    if (soap)
        return true;
    // The accessor passes in its own __func__, because __func__ used here would put this helper's
    // name in the message.
    g_return_if_fail_warning(nullptr, function, "soap != NULL");
    return false;
}

/* The record of @soap for a setter, which needs one: a missing record is a
 * failed precondition of @function too. */
RixSoapUserdata *existing_userdata(struct soap *soap, const char *function)
{
    if (!context_given(soap, function))
        return nullptr;
    RixSoapUserdata *userdata = userdata_of(soap);
    if (!userdata)
        g_return_if_fail_warning(nullptr, function, "userdata != NULL");
    return userdata;
}

// Overwrites the pointer without freeing the old one, so a caller that replaces an owned value
// takes or frees it beforehand. Without a record nothing is stored, and the value stays with the
// caller.
void set_slot(struct soap *soap, Slot slot, void *value, const char *function)
{
    if (RixSoapUserdata *userdata = existing_userdata(soap, function))
        userdata->*slot = value;
}

/* The slot of @soap's record, or NULL when the context has no record. */
void **slot_of(struct soap *soap, Slot slot, const char *function)
{
    if (!context_given(soap, function))
        return nullptr;
    RixSoapUserdata *userdata = userdata_of(soap);
    // Unlike in the setters, a missing record is no failed precondition here: readers and removers
    // get NULL without a message.
    return userdata ? &(userdata->*slot) : nullptr;
}

// NULL can mean a NULL context, no record or an empty slot; only the first of these is reported.
void *get_slot(struct soap *soap, Slot slot, const char *function)
{
    void **place = slot_of(soap, slot, function);
    return place ? *place : nullptr;
}

void *take_slot(struct soap *soap, Slot slot, const char *function)
{
    void **place = slot_of(soap, slot, function);
    if (!place)
        return nullptr;
    // Emptying the slot as the value leaves it passes ownership to the caller; otherwise
    // rix_free_soap_userdata would free the same block again.
    void *value = *place;
    *place = nullptr;
    return value;
}

} // namespace

extern "C" {

RixSoapUserdata *rix_create_soap_userdata(struct soap *soap) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(soap != NULL, nullptr);
    // An existing record is kept with its slots, so repeated calls return the same one. g_new0
    // starts every slot at NULL, which the getters report as unset and g_free ignores.
    if (!soap->user)
        soap->user = g_new0(RixSoapUserdata, 1);
    return userdata_of(soap);
}

void rix_free_soap_userdata(struct soap *soap) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    RixSoapUserdata *userdata = userdata_of(soap);
    if (!userdata)
        return;
    // These four slots are owned by the record, so what is stored in them must come from GLib's
    // allocator. Each g_free releases one block only, not anything that block points to. The api
    // slot is left out: its pointee is not released with the record.
    g_free(userdata->tev);
    g_free(userdata->wssecurity);
    g_free(userdata->wsservice);
    g_free(userdata->wsscheme_addr);
    g_free(userdata);
    // With the member cleared, a second call returns early, and rix_create_soap_userdata can make
    // a fresh record on the same context.
    soap->user = nullptr;
}

void rix_set_tev_userdata(struct soap *soap, void *tev) noexcept
{
    set_slot(soap, &RixSoapUserdata::tev, tev, __func__);
}

void rix_set_wssecurity_userdata(struct soap *soap, void *wssecurity) noexcept
{
    set_slot(soap, &RixSoapUserdata::wssecurity, wssecurity, __func__);
}

void rix_set_wsservice_userdata(struct soap *soap, void *wsservice) noexcept
{
    set_slot(soap, &RixSoapUserdata::wsservice, wsservice, __func__);
}

// The text is stored without a copy and freed with the record, so a literal or a stack buffer must
// not be passed.
void rix_set_wsscheme_addr_userdata(struct soap *soap, char *wsscheme_addr) noexcept
{
    set_slot(soap, &RixSoapUserdata::wsscheme_addr, wsscheme_addr, __func__);
}

void rix_set_api_userdata(struct soap *soap, void *api) noexcept
{
    set_slot(soap, &RixSoapUserdata::api, api, __func__);
}

void *rix_get_tev_userdata(struct soap *soap) noexcept
{
    return get_slot(soap, &RixSoapUserdata::tev, __func__);
}

void *rix_get_wssecurity_userdata(struct soap *soap) noexcept
{
    return get_slot(soap, &RixSoapUserdata::wssecurity, __func__);
}

void *rix_get_wsservice_userdata(struct soap *soap) noexcept
{
    return get_slot(soap, &RixSoapUserdata::wsservice, __func__);
}

// The result is still owned by the record: callers must not free it, and must copy it if they need
// it after the record is gone.
char *rix_get_wsscheme_addr_userdata(struct soap *soap) noexcept
{
    return static_cast<char *>(get_slot(soap, &RixSoapUserdata::wsscheme_addr, __func__));
}

void *rix_remove_tev_userdata(struct soap *soap) noexcept
{
    return take_slot(soap, &RixSoapUserdata::tev, __func__);
}

void *rix_remove_wssecurity_userdata(struct soap *soap) noexcept
{
    return take_slot(soap, &RixSoapUserdata::wssecurity, __func__);
}

void *rix_remove_api_userdata(struct soap *soap) noexcept
{
    return take_slot(soap, &RixSoapUserdata::api, __func__);
}

void rix_free_tev_userdata(struct soap *soap) noexcept
{
    // An empty slot or a missing record gives g_free a NULL, which it ignores, so repeating the
    // call does no harm.
    g_free(take_slot(soap, &RixSoapUserdata::tev, __func__));
}

void rix_free_wssecurity_userdata(struct soap *soap) noexcept
{
    g_free(take_slot(soap, &RixSoapUserdata::wssecurity, __func__));
}

} // extern "C"
