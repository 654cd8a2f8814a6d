// SPDX-License-Identifier: MIT
/* DOM element and attribute records in context memory, linked at the head of
 * their parent's lists. */
#include "rixutil.h"

#include "rixsoapH.h"

#include "context_records.h"
#include "precondition.h"

extern "C" {

struct soap_dom_element *xsoap_create_element(struct soap *soap) noexcept
{
    return rix::new_context_record<struct soap_dom_element>(soap);
}

struct soap_dom_attribute *xsoap_create_attribute(struct soap *soap) noexcept
{
    return rix::new_context_record<struct soap_dom_attribute>(soap);
}

struct soap_dom_element *xsoap_link_new_child_element(struct soap *soap, struct soap_dom_element *parent) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(parent != NULL, nullptr);

    struct soap_dom_element *child = xsoap_create_element(soap);
    if (!child)
        return nullptr;
    // The old head must be saved in the new child before the parent is repointed, or the existing
    // children would be lost. Linking A and then B leaves the order B, A.
    child->next = parent->elts;
    parent->elts = child;
    return child;
}

struct soap_dom_attribute *xsoap_link_new_attribute(struct soap *soap, struct soap_dom_element *element,
                                                    const char *name, const char *value) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(element != NULL, nullptr);

    struct soap_dom_attribute *attribute = xsoap_create_attribute(soap);
    if (!attribute)
        return nullptr;
    attribute->next = element->atts;
    element->atts = attribute;
    // A NULL name or value leaves the zeroed member as it is. Given texts are copied into the
    // context, so the caller's strings need not outlive this call.
    if (name)
        attribute->name = soap_strdup(soap, name);
    if (value)
        attribute->text = soap_strdup(soap, value);
    return attribute;
}

} // extern "C"
