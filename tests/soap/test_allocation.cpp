// SPDX-License-Identifier: MIT
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"
#include "soap_context.h"

using rixtest::error_level;
using rixtest::LogCapture;
using rixtest::SoapContext;
using Messages = std::vector<rixtest::LogMessage>;

namespace {

// gSOAP refuses a block whose size overflows its own bookkeeping: the
// context's allocator fails as it would when memory runs out.
constexpr size_t kTooLarge = SIZE_MAX - 4;
// The -5 is kTooLarge printed as a signed number: SIZE_MAX - 4 is five below zero once it wraps.
// Changing kTooLarge therefore changes this text too.
const std::string kOutOfMemory =
    "Failed to soap_malloc -5 bytes: Error 20 fault  [no subcode]\n\"Out of memory\"\nDetail: [no detail]\n";

// Only the block from xsoap_malloc0 is checked for zeros; nothing is claimed about the contents of
// the xsoap_malloc one. Neither block is freed here, since the context's destructor ends its
// memory.
TEST(SoapAllocation, AllocatesInTheContext)
{
    SoapContext soap;
    auto *block = static_cast<unsigned char *>(xsoap_malloc0(soap, 64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(block[i], 0);
    EXPECT_NE(xsoap_malloc(soap, 1), nullptr);
}

// Each take() is compared with a list of exactly one message, so a second log line from either
// call would fail the test. The second call also shows that a context stays usable after a failed
// allocation.
TEST(SoapAllocation, FailedAllocationLogsOnceAndAddsNothing)
{
    SoapContext soap;
    EXPECT_EQ(xsoap_malloc(soap, kTooLarge), nullptr);
    EXPECT_EQ(LogCapture::take(), Messages{error_level(kOutOfMemory)});

    EXPECT_EQ(xsoap_malloc0(soap, kTooLarge), nullptr);
    EXPECT_EQ(LogCapture::take(), Messages{error_level(kOutOfMemory)});
}

// A zero size is reported as an error, yet the result is not null, so a caller cannot detect this
// case from the pointer.
TEST(SoapAllocation, ZeroSizeIsLoggedButStillAllocated)
{
    SoapContext soap;
    void *block = xsoap_malloc0(soap, 0);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(LogCapture::take(), Messages{error_level("Invalid allocation size")});
}

// Null gives null, while an empty string gives a real block holding just the terminator.
TEST(SoapAllocation, StrdupCopiesWithTerminator)
{
    SoapContext soap;
    EXPECT_EQ(xsoap_strdup(soap, nullptr), nullptr);
    char *empty = xsoap_strdup(soap, "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');

    // The text is 1048576 letters plus a two-byte UTF-8 character, 1048578 bytes in all. Comparing
    // the copy with a std::string reads up to its terminator, so a cut or unterminated copy would
    // differ.
    std::string large(1 << 20, 'x');
    large += "\xc3\xa9";
    char *copy = xsoap_strdup(soap, large.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, large);
    EXPECT_NE(static_cast<const void *>(copy), static_cast<const void *>(large.c_str()));
}

TEST(SoapAllocation, NewContextIsUsable)
{
    // A raw pointer is used because xsoap_new itself is being tested, so the clean-up is done by
    // hand: managed objects first, then the context's remaining memory, then the context.
    struct soap *soap = xsoap_new();
    ASSERT_NE(soap, nullptr);
    EXPECT_NE(xsoap_strdup(soap, "text"), nullptr);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
}

// Compares raw bytes, padding included, so a record passes only if its whole size was cleared and
// not just its named fields.
bool all_zero(const void *record, size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (size_t i = 0; i < size; i++)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(SoapDom, NewRecordsAreZero)
{
    SoapContext soap;
    struct soap_dom_element *element = xsoap_create_element(soap);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(all_zero(element, sizeof *element));
    struct soap_dom_attribute *attribute = xsoap_create_attribute(soap);
    ASSERT_NE(attribute, nullptr);
    EXPECT_TRUE(all_zero(attribute, sizeof *attribute));
}

// Linking a, b, c gives the list c, b, a, the reverse of the call order. The parent pointer stays
// null, so code that climbs from a child must set it first.
TEST(SoapDom, ChildrenAreLinkedAtTheHead)
{
    SoapContext soap;
    struct soap_dom_element *parent = xsoap_create_element(soap);
    struct soap_dom_element *a = xsoap_link_new_child_element(soap, parent);
    struct soap_dom_element *b = xsoap_link_new_child_element(soap, parent);
    struct soap_dom_element *c = xsoap_link_new_child_element(soap, parent);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(parent->elts, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(c->prnt, nullptr);
}

TEST(SoapDom, AttributesAreLinkedAtTheHeadWithCopies)
{
    SoapContext soap;
    struct soap_dom_element *element = xsoap_create_element(soap);
    // A writable array, so that changing it after the call proves the attribute holds its own copy
    // of the name.
    char name[] = "Name";
    struct soap_dom_attribute *first = xsoap_link_new_attribute(soap, element, name, "1");
    struct soap_dom_attribute *bare = xsoap_link_new_attribute(soap, element, nullptr, nullptr);
    ASSERT_TRUE(first && bare);
    EXPECT_EQ(element->atts, bare);
    EXPECT_EQ(bare->next, first);
    EXPECT_EQ(bare->name, nullptr);
    EXPECT_EQ(bare->text, nullptr);
    EXPECT_EQ(bare->nstr, nullptr);
    name[0] = 'X';
    EXPECT_STREQ(first->name, "Name");
    EXPECT_STREQ(first->text, "1");
}

TEST(SoapDom, NullParentIsACallerError)
{
    SoapContext soap;
    EXPECT_EQ(xsoap_link_new_child_element(soap, nullptr), nullptr);
    EXPECT_EQ(xsoap_link_new_attribute(soap, nullptr, "a", "b"), nullptr);
    EXPECT_EQ(LogCapture::take(),
              (Messages{rixtest::precondition("xsoap_link_new_child_element", "parent != NULL"),
                        rixtest::precondition("xsoap_link_new_attribute", "element != NULL")}));
}

// A tree built with the helpers is one gSOAP serialises as XML.
TEST(SoapDom, TreeSerialisesWithGsoap)
{
    SoapContext soap;
    struct soap_dom_element *root = xsoap_create_element(soap);
    // The helper returns a zeroed record, so its context pointer is null until it is set here.
    root->soap = soap.get();
    root->name = "Root";
    struct soap_dom_element *child = xsoap_link_new_child_element(soap, root);
    child->soap = soap.get();
    child->name = "Child";
    child->text = "a<b";
    // Linking a child does not fill in its parent, so the test does.
    child->prnt = root;
    xsoap_link_new_attribute(soap, child, "id", "7");

    std::ostringstream xml;
    xml << *root;
    EXPECT_NE(xml.str().find("<Root><Child id=\"7\">a&lt;b</Child></Root>"), std::string::npos) << xml.str();
}

} // namespace
