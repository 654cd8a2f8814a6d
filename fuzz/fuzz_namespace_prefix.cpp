// SPDX-License-Identifier: MIT
/* The namespace-prefix lookup on parsed XML: the input is read by gSOAP's
 * DOM parser, and every namespace declared anywhere in it is looked up from
 * every element. A prefix found is one that a declaration on the element or
 * an ancestor binds to that very namespace. */
#include <cstring>
#include <set>
#include <sstream>

#include "fuzz_input.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace {

void collect(struct soap_dom_element *element, std::vector<struct soap_dom_element *> &elements,
             std::set<std::string> &namespaces)
{
    for (; element; element = element->next) {
        elements.push_back(element);
        for (struct soap_dom_attribute *attribute = element->atts; attribute; attribute = attribute->next) {
            if (attribute->text)
                namespaces.insert(attribute->text);
        }
        collect(element->elts, elements, namespaces);
    }
}

bool declared_on_the_way_up(struct soap_dom_element *element, const char *prefix, const std::string &uri)
{
    for (; element; element = element->prnt) {
        for (struct soap_dom_attribute *attribute = element->atts; attribute; attribute = attribute->next) {
            if (attribute->name && prefix == attribute->name + 6 && std::strncmp(attribute->name, "xmlns:", 6) == 0 &&
                attribute->text && uri == attribute->text)
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    struct soap *soap = soap_new();
    {
        soap_dom_element root(soap);
        std::istringstream input(text);
        input >> root;
        std::vector<struct soap_dom_element *> elements;
        std::set<std::string> namespaces;
        collect(&root, elements, namespaces);
        namespaces.insert("urn:never-declared");
        for (struct soap_dom_element *element : elements) {
            for (const std::string &uri : namespaces) {
                const char *prefix = rix_util_lookup_ns_prefix_dom(element, uri.c_str());
                rixfuzz::require(!prefix || declared_on_the_way_up(element, prefix, uri),
                                 "a prefix found is declared for the namespace", text);
            }
        }
        // What gSOAP kept of the attributes it read.
        for (const std::string &uri : namespaces) {
            const char *prefix = rix_util_lookup_ns_prefix(soap, uri.c_str());
            rixfuzz::require(!prefix || std::strncmp(prefix - 6, "xmlns:", 6) == 0,
                             "a prefix found while reading is a declaration's", text);
        }
    }
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return 0;
}
