// SPDX-License-Identifier: MIT
#include "fault_wire.h"

#include <cstring>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "rixsoapH.h"

namespace rixtest {

namespace {

// Sends a context's fault into a string and reads that string back as a client would. send_fault()
// makes gSOAP write through append_to_message(), which finds the string in soap->user, and passes
// the parsed document to read_envelope(), which descends through read_fault() to the readers of
// code, reason and detail. They all fill one WireFault and note a broken structure in its problems
// instead of failing the test, so expect_fault() looks at the problems before the texts.
int append_to_message(struct soap *soap, const char *data, size_t length)
{
    static_cast<std::string *>(soap->user)->append(data, length);
    return SOAP_OK;
}

// libxml2 calls this with the problems vector as its context. Its messages end in a newline, which
// is cut so that each problem stays on one line.
void collect_problem(void *context, xmlErrorPtr error)
{
    std::string text = error->message ? error->message : "parser error";
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    static_cast<std::vector<std::string> *>(context)->push_back(text + " (line " + std::to_string(error->line) + ")");
}

// Compares the namespace as well as the local name, because the prefix is the sender's choice: a
// Text in another namespace, or in none, is no match. A null node gives false, so read_envelope()
// can pass a missing root or Body.
bool is_element(const xmlNode *node, const char *name)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns &&
           std::strcmp(reinterpret_cast<const char *>(node->ns->href), kEnvelopeNamespace) == 0 &&
           std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0;
}

// Leaves out text and comment nodes, so white space between elements does not shift the positions
// the readers rely on.
std::vector<const xmlNode *> element_children(const xmlNode *node)
{
    std::vector<const xmlNode *> children;
    for (const xmlNode *child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            children.push_back(child);
    }
    return children;
}

// libxml2 returns a newly allocated string with the entities already resolved, so callers compare
// plain text and the copy is freed here.
std::string content_of(const xmlNode *node)
{
    xmlChar *content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char *>(content) : "";
    xmlFree(content);
    return text;
}

// The namespace a QName's prefix is bound to where the QName stands.
std::string resolve_prefix(const xmlNode *node, const std::string &qname)
{
    size_t colon = qname.find(':');
    if (colon == std::string::npos)
        return "";
    std::string prefix = qname.substr(0, colon);
    // The search goes from the node up through its ancestors, so a prefix declared on the Envelope
    // is found too. For "ter:Busy" it looks for "ter".
    xmlNs *ns = xmlSearchNs(node->doc, const_cast<xmlNode *>(node), reinterpret_cast<const xmlChar *>(prefix.c_str()));
    return ns ? reinterpret_cast<const char *>(ns->href) : "";
}

// Code: a Value, then at most one Subcode, which is a Code again.
void read_code(const xmlNode *code, WireFault &fault)
{
    std::vector<const xmlNode *> children = element_children(code);
    if (children.empty() || !is_element(children[0], "Value")) {
        fault.problems.push_back("a Code without Value");
        return;
    }
    std::string value = content_of(children[0]);
    // Added before the recursion, so the list runs from the outermost level inwards: the Code's
    // own Value is entry 0, its Subcode's entry 1.
    fault.code.push_back({value, resolve_prefix(children[0], value)});
    if (children.size() == 1)
        return;
    if (children.size() > 2 || !is_element(children[1], "Subcode")) {
        fault.problems.push_back("a Code with elements other than one Subcode after its Value");
        return;
    }
    read_code(children[1], fault);
}

void read_reason(const xmlNode *reason, WireFault &fault)
{
    std::vector<const xmlNode *> children = element_children(reason);
    if (children.size() != 1 || !is_element(children[0], "Text")) {
        fault.problems.push_back("a Reason without exactly one Text");
        return;
    }
    fault.reason = content_of(children[0]);
    xmlChar *lang = xmlGetNsProp(children[0], reinterpret_cast<const xmlChar *>("lang"), XML_XML_NAMESPACE);
    fault.reason_lang = lang ? reinterpret_cast<const char *>(lang) : "";
    xmlFree(lang);
}

void read_detail(const xmlNode *detail, WireFault &fault)
{
    fault.has_detail = true;
    for (const xmlNode *child : element_children(detail)) {
        if (is_element(child, "Text"))
            fault.detail_texts.push_back(content_of(child));
        else
            fault.detail_other_elements++;
    }
}

// Fault: Code, Reason, then optional Node, Role and Detail, in this order.
void read_fault(const xmlNode *node, WireFault &fault)
{
    std::vector<const xmlNode *> children = element_children(node);
    if (children.size() < 2 || !is_element(children[0], "Code") || !is_element(children[1], "Reason")) {
        fault.problems.push_back("a Fault that does not begin with Code and Reason");
        return;
    }
    read_code(children[0], fault);
    read_reason(children[1], fault);
    const char *optional[] = {"Node", "Role", "Detail"};
    // Position in the list of optional names; it moves forward and not back, which enforces the
    // order. With Detail as the third child, it skips Node and Role, stops at 2 and then becomes
    // 3, so a Role or a second Detail after it is reported as unexpected.
    size_t next = 0;
    for (size_t i = 2; i < children.size(); i++) {
        while (next < 3 && !is_element(children[i], optional[next]))
            next++;
        if (next == 3) {
            fault.problems.push_back(std::string("an unexpected element in Fault: ") +
                                     reinterpret_cast<const char *>(children[i]->name));
            return;
        }
        if (next == 2)
            read_detail(children[i], fault);
        next++;
    }
}

void read_envelope(const xmlDoc *doc, WireFault &fault)
{
    const xmlNode *envelope = xmlDocGetRootElement(doc);
    if (!is_element(envelope, "Envelope")) {
        fault.problems.push_back("the root is no SOAP 1.2 Envelope");
        return;
    }
    std::vector<const xmlNode *> parts = element_children(envelope);
    // The Body is taken as the last child, since a Header may stand before it.
    const xmlNode *body = parts.empty() ? nullptr : parts.back();
    if (!is_element(body, "Body")) {
        fault.problems.push_back("an Envelope without Body");
        return;
    }
    std::vector<const xmlNode *> content = element_children(body);
    if (content.size() != 1 || !is_element(content[0], "Fault")) {
        fault.problems.push_back("a Body that holds no single Fault");
        return;
    }
    read_fault(content[0], fault);
}

} // namespace

WireFault send_fault(struct soap *soap)
{
    std::string message;
    void *user = soap->user;
    soap->user = &message;
    soap->fsend = append_to_message;
    // A handler that built a fault returns SOAP_FAULT; an engine error stays.
    if (soap->error == SOAP_OK)
        soap->error = SOAP_FAULT;
    soap_send_fault(soap);
    // The message string is local to this call, so the context must not keep a pointer to it.
    soap->user = user;

    WireFault fault;
    // The first empty line ends the HTTP header, and the four characters of the separator are
    // skipped with it. Output without such a line is kept whole.
    size_t body = message.find("\r\n\r\n");
    fault.xml = body == std::string::npos ? message : message.substr(body + 4);

    // Every warning and error of the parser, namespace errors included, is a
    // problem of the message.
    xmlSetStructuredErrorFunc(&fault.problems, collect_problem);
    xmlDocPtr doc = xmlReadMemory(fault.xml.data(), static_cast<int>(fault.xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET);
    // The handler would stay installed after this call while its context points into the local
    // fault, so it is removed as soon as parsing ends.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (doc)
        read_envelope(doc, fault);
    else if (fault.problems.empty())
        fault.problems.push_back("the message is not XML");
    xmlFreeDoc(doc);
    return fault;
}

void expect_fault(const WireFault &fault, const ExpectedFault &expected)
{
    SCOPED_TRACE(fault.xml);
    EXPECT_EQ(fault.problems, std::vector<std::string>{});
    // An assertion, not an expectation: the lines below index the code list up to the number of
    // expected subcodes and must not run on a shorter one.
    ASSERT_EQ(fault.code.size(), expected.subcodes.size() + 1);
    const std::string &value = fault.code[0].text;
    // Drops the prefix: "SOAP-ENV:Sender" gives "Sender". Without a colon, npos + 1 wraps to 0 and
    // the whole value is compared.
    EXPECT_EQ(value.substr(value.find(':') + 1), expected.code_class);
    EXPECT_EQ(fault.code[0].namespace_, kEnvelopeNamespace);
    for (size_t i = 0; i < expected.subcodes.size(); i++) {
        EXPECT_EQ(fault.code[i + 1].text, expected.subcodes[i]);
        if (expected.subcodes[i].rfind("ter:", 0) == 0) {
            EXPECT_EQ(fault.code[i + 1].namespace_, kErrorNamespace);
        }
    }
    EXPECT_EQ(fault.reason, expected.reason);
    EXPECT_EQ(fault.reason_lang, "en");
    std::vector<std::string> detail_texts;
    if (expected.detail)
        detail_texts.push_back(*expected.detail);
    EXPECT_EQ(fault.detail_texts, detail_texts);
    EXPECT_EQ(fault.detail_other_elements, 0);
}

} // namespace rixtest
