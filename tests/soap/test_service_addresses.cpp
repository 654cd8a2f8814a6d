// SPDX-License-Identifier: MIT
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"
#include "soap_context.h"
#include "take_text.h"

using rixtest::LogCapture;
using rixtest::precondition;
using rixtest::SoapContext;
using rixtest::take_text;
using Messages = std::vector<rixtest::LogMessage>;

namespace {

// Device management alone differs; the other five services share one path, so the path does not
// tell them apart.
TEST(ServicePaths, DeviceManagementHasItsOwnPath)
{
    EXPECT_STREQ(rix_util_device_xaddr_path(), "/onvif/device_service");
    for (const char *(*path)(void) : {rix_util_media_xaddr_path, rix_util_event_xaddr_path,
                                      rix_util_imaging_xaddr_path, rix_util_ptz_xaddr_path,
                                      rix_util_analytics_xaddr_path})
        EXPECT_STREQ(path(), "/onvif/services");
}

TEST(ServiceUrl, SchemeAndAddressIsFollowedByThePath)
{
    SoapContext soap;
    // The path comes back alone both before the userdata exists and after it is created with no
    // address set.
    EXPECT_EQ(take_text(rix_util_build_http_url(soap, "/onvif/services")), "/onvif/services");
    rix_create_soap_userdata(soap);
    EXPECT_EQ(take_text(rix_util_build_http_url(soap, "/onvif/services")), "/onvif/services");

    // The pointer is kept because setting a second address does not release this one; the test
    // frees it further down.
    char *first = g_strdup("http://192.168.0.90");
    rix_set_wsscheme_addr_userdata(soap, first);
    EXPECT_EQ(take_text(rix_util_build_http_url(soap, rix_util_device_xaddr_path())),
              "http://192.168.0.90/onvif/device_service");
    EXPECT_EQ(take_text(rix_util_build_http_url(soap, "")), "http://192.168.0.90");

    // Address and path are joined as they stand: the slash ending this address and the one
    // starting the path both remain, giving "8443//onvif".
    rix_set_wsscheme_addr_userdata(soap, g_strdup("https://[fe80::1]:8443/"));
    EXPECT_EQ(take_text(rix_util_build_http_url(soap, "/onvif/services")),
              "https://[fe80::1]:8443//onvif/services");
    // The text set first was overwritten, not released: it is still ours.
    g_free(first);

    // A null path is logged but still yields the address, whereas a null context yields null.
    EXPECT_EQ(take_text(rix_util_build_http_url(soap, nullptr)), "https://[fe80::1]:8443/");
    EXPECT_EQ(rix_util_build_http_url(nullptr, "/x"), nullptr);
    EXPECT_EQ(LogCapture::take(), (Messages{precondition("rix_util_build_http_url", "path != NULL"),
                                            precondition("rix_util_build_http_url", "soap != NULL")}));
    // Done while the context still exists, because the destructor of soap frees it at the end of
    // the scope.
    rix_free_soap_userdata(soap);
}

// Declarations as a client writes them: the default namespace, two prefixes
// of one URI, an empty prefix, an attribute that is no declaration, and a
// child with declarations of its own.
constexpr char kRequest[] =
    "<a:Probe xmlns=\"urn:default\" xmlns:a=\"urn:a\" xmlns:second=\"urn:a\" xmlns:=\"urn:empty\""
    " plain=\"urn:plain\">"
    "<b:Kid xmlns:b=\"urn:b\" xmlns:near=\"urn:a\"/>"
    "</a:Probe>";

// An empty prefix is a match and differs from NULL: "xmlns:=" declares a prefix of no characters.
struct PrefixCase {
    const char *uri;
    const char *prefix; // NULL: no match
};

// Takes the lookup as a function so that the streaming and DOM tests can share one form of table.
// The URI is added to each failure to show which row broke.
void expect_prefixes(const std::function<const char *(const char *)> &lookup,
                     std::initializer_list<PrefixCase> cases)
{
    for (const PrefixCase &c : cases) {
        const char *prefix = lookup(c.uri);
        if (c.prefix)
            EXPECT_STREQ(prefix, c.prefix) << c.uri;
        else
            EXPECT_EQ(prefix, nullptr) << c.uri << " gave " << prefix;
    }
}

// gSOAP reading kRequest: lookups see the attributes it records for the
// element it has just begun.
class PrefixWhileReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gSOAP keeps only a pointer to the stream, so input_ has to be a member that lives until
        // TearDown has ended the receive.
        soap_.get()->is = &input_;
        ASSERT_EQ(soap_begin_recv(soap_), SOAP_OK);
    }
    void TearDown() override { soap_end_recv(soap_); }

    // The null tag makes gSOAP accept whichever element comes next, and the tag is checked
    // afterwards. A failed ASSERT here leaves only this helper; the calling test goes on.
    void begin_element(const char *tag)
    {
        ASSERT_EQ(soap_element_begin_in(soap_, nullptr, 0, nullptr), SOAP_OK);
        ASSERT_STREQ(soap_.get()->tag, tag);
    }

    const char *lookup(const char *uri) { return rix_util_lookup_ns_prefix(soap_, uri); }
    std::function<const char *(const char *)> lookup_ = [this](const char *uri) { return lookup(uri); };

    SoapContext soap_;
    std::istringstream input_{kRequest};
};

// Two prefixes are bound to "urn:a", and the earlier one, "a", is returned rather than "second".
// The default namespace has no prefix to return, so it counts as no match, and URIs are compared
// with case.
TEST_F(PrefixWhileReading, FindsTheFirstDeclarationOfTheUri)
{
    begin_element("a:Probe");
    expect_prefixes(lookup_, {{"urn:a", "a"},
                             {"urn:empty", ""},
                             {"urn:default", nullptr},
                             {"urn:plain", nullptr},
                             {"urn:A", nullptr},
                             {"urn:b", nullptr}});
    const char *prefix = rix_util_lookup_ns_prefix(soap_, "urn:a");
    ASSERT_NE(prefix, nullptr);
    // "xmlns:" is six characters, so stepping back six reaches the start of the attribute name.
    // The result is thus no copy: it must not be freed, and it lasts only as long as gSOAP's
    // record.
    EXPECT_STREQ(prefix - 6, "xmlns:a") << "points into gSOAP's own record";

    // The child's declarations join the records gSOAP kept from its parent.
    begin_element("b:Kid");
    // "urn:a" still gives the parent's "a" although the child declares "near" for it; the DOM
    // lookup answers "near" for the same child.
    expect_prefixes(lookup_, {{"urn:b", "b"}, {"urn:a", "a"}, {"urn:default", nullptr}});
}

// With both arguments null only the namespace is reported, so it is checked before the context.
TEST_F(PrefixWhileReading, NullArgumentsAreCallerErrors)
{
    begin_element("a:Probe");
    EXPECT_EQ(rix_util_lookup_ns_prefix(nullptr, nullptr), nullptr);
    EXPECT_EQ(rix_util_lookup_ns_prefix(nullptr, "urn:a"), nullptr);
    EXPECT_EQ(LogCapture::take(), (Messages{precondition("rix_util_lookup_ns_prefix", "namespace != NULL"),
                                            precondition("rix_util_lookup_ns_prefix", "soap != NULL")}));
}

// kRequest read by gSOAP's DOM parser, which links every child to its parent.
class PrefixInDom : public ::testing::Test {
protected:
    // The local stream is enough because the whole document is parsed into root_ before this
    // returns.
    void SetUp() override
    {
        std::istringstream input(kRequest);
        input >> root_;
        ASSERT_EQ(soap_.get()->error, SOAP_OK);
        kid_ = root_.elts;
        ASSERT_NE(kid_, nullptr);
        ASSERT_STREQ(kid_->name, "b:Kid");
    }

    // The returned function holds the bare element pointer, so the element must outlive it.
    static std::function<const char *(const char *)> in(struct soap_dom_element *element)
    {
        return [element](const char *uri) { return rix_util_lookup_ns_prefix_dom(element, uri); };
    }

    // Order matters: root_ is constructed with soap_, so soap_ must be declared first, which also
    // means it is destroyed last.
    SoapContext soap_;
    soap_dom_element root_{soap_};
    soap_dom_element *kid_ = nullptr;
};

// The search starts at the element and climbs: the child finds its own "near" before the root's
// "a", and reaches the root for "urn:empty". It never descends, so the root does not see "urn:b".
TEST_F(PrefixInDom, NearestDeclarationWins)
{
    expect_prefixes(in(kid_), {{"urn:a", "near"},
                             {"urn:b", "b"},
                             {"urn:empty", ""},
                             {"urn:default", nullptr},
                             {"urn:plain", nullptr},
                             {"urn:none", nullptr}});
    expect_prefixes(in(&root_), {{"urn:a", "a"}, {"urn:b", nullptr}});
}

// xsoap_link_new_child_element leaves the parent pointer null, so the climb ends at the child and
// "urn:p" is not found from there.
TEST_F(PrefixInDom, TreeOfLinkedChildrenSearchesTheElementOnly)
{
    struct soap_dom_element *parent = xsoap_create_element(soap_);
    xsoap_link_new_attribute(soap_, parent, "xmlns:p", "urn:p");
    struct soap_dom_element *child = xsoap_link_new_child_element(soap_, parent);
    xsoap_link_new_attribute(soap_, child, "xmlns:c", "urn:c");
    // New attributes go to the head of the list, so the lookup meets the one without a value, then
    // the one without a name, before "xmlns:c". It has to pass over both to find "c".
    xsoap_link_new_attribute(soap_, child, nullptr, "urn:c");
    xsoap_link_new_attribute(soap_, child, "xmlns:nothing", nullptr);
    expect_prefixes(in(child), {{"urn:c", "c"}, {"urn:p", nullptr}});
    expect_prefixes(in(parent), {{"urn:p", "p"}});
}

// Here the element is checked before the namespace, the reverse of the order in
// rix_util_lookup_ns_prefix.
TEST_F(PrefixInDom, NullArgumentsAreCallerErrors)
{
    EXPECT_EQ(rix_util_lookup_ns_prefix_dom(nullptr, nullptr), nullptr);
    EXPECT_EQ(rix_util_lookup_ns_prefix_dom(&root_, nullptr), nullptr);
    EXPECT_EQ(LogCapture::take(), (Messages{precondition("rix_util_lookup_ns_prefix_dom", "dom != NULL"),
                                            precondition("rix_util_lookup_ns_prefix_dom", "namespace != NULL")}));
}

} // namespace
