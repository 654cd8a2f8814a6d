// SPDX-License-Identifier: MIT
#include "demo_security_soap.h"

#include <cstdio>
#include <sstream>

#include "rixsoapH.h"

namespace {

// gSOAP writes an XML declaration and the namespace table on the root
// element; the demo shows the record alone.
void print_element(const std::string &xml)
{
    // Drops everything up to the first line break when a declaration leads the text. Without a
    // line break find() gives npos, npos + 1 wraps to 0 and the text stays whole.
    std::string shown = xml.compare(0, 5, "<?xml") == 0 ? xml.substr(xml.find('\n') + 1) : xml;
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    // Cuts from the first namespace attribute to the end of that tag: <A xmlns:x="u">b</A> becomes
    // <A>b</A>.
    std::size_t start = shown.find(" xmlns:");
    std::size_t end = shown.find('>', start);
    if (start != std::string::npos && end != std::string::npos)
        shown.erase(start, end - start);
    std::printf("%s\n", shown.c_str());
}

template <typename Record, int (*write)(struct soap *, const Record *)>
void print_record(struct soap *soap, const Record *record)
{
    std::ostringstream output;
    soap->os = &output;
    write(soap, record);
    // The stream is local to this call, so the context must not keep pointing at it.
    soap->os = nullptr;
    print_element(output.str());
}

} // namespace

extern "C" {

XsoapCertificateSet *demo_read_certificate_set(struct soap *soap, const char *xml)
{
    std::istringstream input(xml);
    soap->is = &input;
    XsoapCertificateSet *record = soap_new_XsoapCertificateSet(soap);
    // A record that failed to parse still belongs to the context, so dropping the pointer does not
    // leak it.
    if (record && soap_read_XsoapCertificateSet(soap, record) != SOAP_OK)
        record = nullptr;
    soap->is = nullptr;
    return record;
}

void demo_write_certificate_set(struct soap *soap, const XsoapCertificateSet *record)
{
    print_record<XsoapCertificateSet, soap_write_XsoapCertificateSet>(soap, record);
}

void demo_write_string_list(struct soap *soap, const XsoapStringList *list)
{
    print_record<XsoapStringList, soap_write_XsoapStringList>(soap, list);
}

} // extern "C"
