// SPDX-License-Identifier: MIT
/* The prefix that a namespace declaration ("xmlns:prefix") binds to a
 * namespace URI, among the attributes gSOAP is reading or in a DOM tree. */
#include "rixutil.h"

#include <cstring>

#include "rixsoapH.h"

#include "precondition.h"

namespace {

constexpr char kDeclaration[] = "xmlns:";
constexpr size_t kDeclarationLength = sizeof kDeclaration - 1;

/* The prefix that the attribute @name declares, or NULL when @name is no
 * prefix declaration (the default namespace's bare "xmlns" included). */
const char *declared_prefix(const char *name)
{
    if (!name || std::strncmp(name, kDeclaration, kDeclarationLength) != 0)
        return nullptr;
    return name + kDeclarationLength;
}

const char *prefix_if_bound(const char *name, const char *value, const char *namespace_uri)
{
    const char *prefix = declared_prefix(name);
    if (!prefix || !value || std::strcmp(value, namespace_uri) != 0)
        return nullptr;
    return prefix;
}

} // namespace

extern "C" {

const char *rix_util_lookup_ns_prefix(struct soap *soap, const char *namespace_uri) noexcept
{
    RIX_RETURN_VAL_IF_FAIL_SHOWN(namespace_uri != NULL, "namespace != NULL", nullptr);
    RIX_RETURN_VAL_IF_FAIL(soap != NULL, nullptr);

    for (const struct soap_attribute *attribute = soap->attributes; attribute; attribute = attribute->next) {
        if (const char *prefix = prefix_if_bound(attribute->name, attribute->value, namespace_uri))
            return prefix;
    }
    return nullptr;
}

const char *rix_util_lookup_ns_prefix_dom(struct soap_dom_element *dom, const char *namespace_uri) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(dom != NULL, nullptr);
    RIX_RETURN_VAL_IF_FAIL_SHOWN(namespace_uri != NULL, "namespace != NULL", nullptr);

    for (const struct soap_dom_element *element = dom; element; element = element->prnt) {
        for (const struct soap_dom_attribute *attribute = element->atts; attribute;
             attribute = soap_dom_next_attribute(attribute)) {
            if (const char *prefix = prefix_if_bound(attribute->name, attribute->text, namespace_uri))
                return prefix;
        }
    }
    return nullptr;
}

} // extern "C"
