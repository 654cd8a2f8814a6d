// SPDX-License-Identifier: MIT
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "take_text.h"

using rixtest::LogCapture;
using rixtest::precondition;
using Messages = std::vector<rixtest::LogMessage>;

namespace {

constexpr char kPrefix[] = "rixcap";
constexpr char kNamespace[] = "http://www.zorv.com/rix/capabilities";
constexpr char kTag[] = "rixcap:Capabilities";

void serialize_capabilities(struct soap *soap, const void *object)
{
    soap_serialize_rixcap__Capabilities(soap, static_cast<const struct rixcap__Capabilities *>(object));
}

int put_capabilities(struct soap *soap, const void *object, const char *tag, const char *type)
{
    return soap_put_rixcap__Capabilities(soap, static_cast<const struct rixcap__Capabilities *>(object), tag, type);
}

std::string serialize(const struct rixcap__Capabilities &capabilities, RixPutFunc put = put_capabilities)
{
    return rixtest::take_text(
        rix_serialize_capabilities(kPrefix, kNamespace, &capabilities, kTag, serialize_capabilities, put));
}

// A capabilities record and the XML that gSOAP writes for it (for item
// texts that need no escaping).
struct Record {
    enum xsd__boolean supported = xsd__boolean__true_;
    std::vector<std::string> texts;
    // These point into texts, and capabilities points at supported and at this array. A copied or
    // moved Record would still refer to the old object, so the tests build each one in place.
    std::vector<char *> items;
    struct rixcap__Capabilities capabilities {};

    explicit Record(std::vector<std::string> item_texts) : texts(std::move(item_texts))
    {
        // The pointers are taken from the member after the move, not from the argument. Short
        // strings keep their characters inside the string object, so texts must not change size
        // from here on.
        for (std::string &text : texts)
            items.push_back(text.data());
        capabilities.Supported = &supported;
        capabilities.MaximumNumber = 3;
        capabilities.Name = nullptr;
        capabilities.__sizeItem = static_cast<int>(items.size());
        capabilities.Item = items.data();
    }

    std::string xml() const
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<rixcap:Capabilities xmlns:rixcap=\"http://www.zorv.com/rix/capabilities\""
                          " rixcap:Supported=\"true\" rixcap:MaximumNumber=\"3\">"
                          "<rixcap:Name xsi:nil=\"true\"/>";
        for (const std::string &text : texts)
            xml += "<rixcap:Item>" + text + "</rixcap:Item>";
        return xml + "</rixcap:Capabilities>";
    }
};

// The only binding is the caller's, and a NULL member is a nil element.
TEST(CapabilitySerialization, WritesTheObjectWithTheOneBinding)
{
    // The first text needs escaping, which xml() does not do, so the expected output is spelled
    // out here.
    Record record({"a<b", "c"});
    EXPECT_EQ(serialize(record.capabilities),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<rixcap:Capabilities xmlns:rixcap=\"http://www.zorv.com/rix/capabilities\""
              " rixcap:Supported=\"true\" rixcap:MaximumNumber=\"3\">"
              "<rixcap:Name xsi:nil=\"true\"/>"
              "<rixcap:Item>a&lt;b</rixcap:Item><rixcap:Item>c</rixcap:Item>"
              "</rixcap:Capabilities>");
}

// gSOAP sends its output in many small pieces, and the text of a long item
// as one piece of its own.
TEST(CapabilitySerialization, OutputBeyondTheFirstCapacityComesBackWhole)
{
    // Each item costs 27 characters of tags plus its text, so 300 items give over 10,000
    // characters in small pieces.
    std::vector<std::string> many;
    for (int i = 0; i < 300; i++)
        many.push_back("item-" + std::to_string(i));
    std::string long_text(70000, 'x');
    // Every seventh character depends on its position: a at 0, h at 7, o at 14. The pattern
    // repeats only after 182 characters, so a piece that is lost, doubled or moved is likely to
    // show in the comparison.
    for (size_t i = 0; i < long_text.size(); i += 7)
        long_text[i] = static_cast<char>('a' + i % 26);

    for (const Record &record : {Record(many), Record({"first", long_text, "last"}), Record({long_text})}) {
        std::string expected = record.xml();
        ASSERT_GT(expected.size(), 1000u);
        EXPECT_EQ(serialize(record.capabilities), expected);
    }
}

std::string leading_comment()
{
    // One dash is replaced by one letter, so the body stays at 3000 characters and the whole
    // comment is 3007 long.
    return "<!--" + std::string(3000, '-').replace(0, 1, "c") + "-->";
}

// A writer that sends a large piece before anything else.
int put_after_comment(struct soap *soap, const void *object, const char *tag, const char *type)
{
    std::string comment = leading_comment();
    soap_send(soap, comment.c_str());
    return put_capabilities(soap, object, tag, type);
}

TEST(CapabilitySerialization, LargeFirstPieceIsGatheredWhole)
{
    Record record({"x"});
    // The comment comes out ahead of the XML declaration, because gSOAP writes the declaration
    // with the first element and not before the put callback runs.
    EXPECT_EQ(serialize(record.capabilities, put_after_comment), leading_comment() + record.xml());
}

// With no element sent there is no XML declaration either, so the result is wholly empty.
int put_nothing(struct soap *, const void *, const char *, const char *) { return SOAP_OK; }

TEST(CapabilitySerialization, NothingWrittenGivesAnEmptyText)
{
    Record record({});
    EXPECT_EQ(serialize(record.capabilities, put_nothing), "");
}

TEST(CapabilitySerialization, CallsRunInParallel)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 100; i++)
        texts.push_back(std::to_string(i));
    // The threads share this record and only read it.
    const Record record(texts);
    const std::string expected = record.xml();
    std::vector<std::thread> threads;
    // Each thread counts in its own slot, so the counters need no lock. They are read only after
    // the joins.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; t++) {
        // The loop variable is captured by value, since it changes while the threads run;
        // everything else outlives them because they are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; i++)
                mismatches[t] += serialize(record.capabilities) != expected;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

// A writer that leaves the context in another state: indented output and
// an error of gSOAP's own, after writing part of the element.
int put_indented_then_fail(struct soap *soap, const void *object, const char *tag, const char *type)
{
    // gSOAP works from mode during a call and sets it from omode when output begins. Setting both
    // indents this call and would also indent the next one if the context were not reset.
    soap->omode |= SOAP_XML_INDENT;
    soap->mode |= SOAP_XML_INDENT;
    put_capabilities(soap, object, tag, type);
    soap_send(soap, "<unclosed>");
    return soap->error = SOAP_EOM;
}

// Each thread reuses one context: nothing of an earlier call, whatever it
// did to the context, shows in the next one.
TEST(CapabilitySerialization, EachCallStartsFromAFreshState)
{
    Record record({"a", "b"});
    const std::string expected = record.xml();
    std::string disturbed = serialize(record.capabilities, put_indented_then_fail);
    // Proves that the indentation took effect, without which the next comparison would show
    // nothing. It also shows that text written before the put callback failed is still returned.
    EXPECT_NE(disturbed.find("\n\t<rixcap:Item>a</rixcap:Item>"), std::string::npos) << disturbed;
    EXPECT_EQ(serialize(record.capabilities), expected);

    // A different prefix and namespace on the same thread: the binding must follow the arguments
    // of each call and not stay with the context.
    char *other = rix_serialize_capabilities("o", "urn:other", &record.capabilities, "o:Capabilities",
                                             serialize_capabilities, put_capabilities);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(std::string(other).find("<o:Capabilities xmlns:o=\"urn:other\""), std::string::npos) << other;
    g_free(other);
    EXPECT_EQ(serialize(record.capabilities), expected);
    // The same record twice in a row: nothing is taken for a second reference.
    EXPECT_EQ(serialize(record.capabilities), expected);
}

struct Nested {
    Record inner{{"inner"}};
    std::string inner_text;
};

// A serialiser that serialises another object on the same thread while its
// own call is under way.
void serialize_with_nested_call(struct soap *soap, const void *object)
{
    auto *nested = static_cast<const Nested *>(object);
    // The callback receives a const pointer, but the test's Nested object is not const, so writing
    // its result through the cast is allowed. The nested call finishes before the outer one has
    // handled its own object.
    const_cast<Nested *>(nested)->inner_text = serialize(nested->inner.capabilities);
    serialize_capabilities(soap, &nested->inner.capabilities);
}

int put_nested(struct soap *soap, const void *object, const char *tag, const char *type)
{
    // Both callbacks receive the pointer passed to the outer call, so this one too has to step
    // from Nested to the inner record.
    return put_capabilities(soap, &static_cast<const Nested *>(object)->inner.capabilities, tag, type);
}

TEST(CapabilitySerialization, CallFromInsideACallHasAContextOfItsOwn)
{
    Nested nested;
    char *outer = rix_serialize_capabilities(kPrefix, kNamespace, &nested, kTag, serialize_with_nested_call,
                                             put_nested);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(nested.inner_text, nested.inner.xml());
    // The outer text equals the inner one exactly, so neither call's output ended up in the other.
    EXPECT_EQ(outer, nested.inner.xml());
    g_free(outer);
}

// The serialisation step by step in a context of its own, set up and
// finished for the one call, as a reference for the bytes of the thread's
// kept one.
int append_output(struct soap *soap, const char *bytes, size_t count)
{
    static_cast<std::string *>(soap->user)->append(bytes, count);
    return SOAP_OK;
}

std::string fresh_context_serialization(const char *prefix, const char *uri, const void *object, const char *tag,
                                        RixSerializeFunc serialize, RixPutFunc put)
{
    std::string output;
    struct soap *soap = soap_new();
    struct Namespace namespaces[2] = {{prefix, uri, nullptr, nullptr}, {}};
    soap_set_namespaces(soap, namespaces);
    soap->fsend = append_output;
    soap->user = &output;
    soap_begin(soap);
    soap->omode |= SOAP_XML_NIL;
    serialize(soap, object);
    soap_begin_send(soap);
    put(soap, object, tag, nullptr);
    soap_end_send(soap);
    soap_end(soap);
    soap_free(soap);
    return output;
}

// The generated serialiser and writer of a record type, as the callbacks
// of rix_serialize_capabilities.
template <typename T, void (*Serialize)(struct soap *, const T *),
          int (*Put)(struct soap *, const T *, const char *, const char *)>
struct Writers {
    static void serialize(struct soap *soap, const void *object) { Serialize(soap, static_cast<const T *>(object)); }
    static int put(struct soap *soap, const void *object, const char *tag, const char *type)
    {
        return Put(soap, static_cast<const T *>(object), tag, type);
    }
};

using StringListWriters = Writers<XsoapStringList, soap_serialize_XsoapStringList, soap_put_XsoapStringList>;
using CertificateSetWriters =
    Writers<XsoapCertificateSet, soap_serialize_XsoapCertificateSet, soap_put_XsoapCertificateSet>;
using FaultWriters = Writers<SOAP_ENV__Fault, soap_serialize_SOAP_ENV__Fault, soap_put_SOAP_ENV__Fault>;

struct Case {
    const char *what;
    const char *prefix;
    const char *uri;
    const void *object;
    const char *tag;
    RixSerializeFunc serialize;
    RixPutFunc put;
};

std::string serialize_case(const Case &c)
{
    return rixtest::take_text(rix_serialize_capabilities(c.prefix, c.uri, c.object, c.tag, c.serialize, c.put));
}

std::string fresh_case(const Case &c)
{
    return fresh_context_serialization(c.prefix, c.uri, c.object, c.tag, c.serialize, c.put);
}

// Records of every type the tests write, none reached through two pointers.
struct Records {
    char first[8] = "MIIB-1";
    char second[8] = "MIIB-2";
    char *texts[2] = {first, second};
    XsoapStringList certificates{};
    XsoapStringList empty{};
    XsoapCertificateSet set{};

    char code[20] = "SOAP-ENV:Sender";
    char subcode[20] = "ter:InvalidArgVal";
    char reason[20] = "Bad & worse";
    SOAP_ENV__Code inner_code{};
    SOAP_ENV__Code outer_code{};
    SOAP_ENV__Reason fault_reason{};
    SOAP_ENV__Fault fault{};

#ifdef SOAP_TYPE_rixcap__Capabilities
    Record capabilities{{"a<b", "c"}};
#endif

    Records()
    {
        certificates.size = 2;
        certificates.items = texts;
        set.certificates = &certificates;
        set.ca_certificates = &empty;
        inner_code.SOAP_ENV__Value = subcode;
        outer_code.SOAP_ENV__Value = code;
        outer_code.SOAP_ENV__Subcode = &inner_code;
        fault_reason.SOAP_ENV__Text = reason;
        fault.SOAP_ENV__Code = &outer_code;
        fault.SOAP_ENV__Reason = &fault_reason;
    }
    Records(const Records &) = delete;
    Records &operator=(const Records &) = delete;

    std::vector<Case> cases() const
    {
        return {
            {"a list of texts", "rixsec", "urn:rix:security", &certificates, "rixsec:Certificates",
             StringListWriters::serialize, StringListWriters::put},
            {"an empty list", "rixsec", "urn:rix:security", &empty, "rixsec:Certificates",
             StringListWriters::serialize, StringListWriters::put},
            {"a certificate set with a NULL member", "rixsec", "urn:rix:security", &set, "rixsec:Set",
             CertificateSetWriters::serialize, CertificateSetWriters::put},
            {"a fault with a subcode", "SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", &fault,
             "SOAP-ENV:Fault", FaultWriters::serialize, FaultWriters::put},
#ifdef SOAP_TYPE_rixcap__Capabilities
            {"capabilities", kPrefix, kNamespace, &capabilities.capabilities, kTag, serialize_capabilities,
             put_capabilities},
#endif
        };
    }
};

// The thread's kept context writes the same bytes as a context made for
// the call, for each type, in any order of types and repeated.
TEST(CapabilitySerialization, KeptContextWritesWhatAFreshOneWrites)
{
    const Records records;
    const std::vector<Case> cases = records.cases();
    for (int round = 0; round < 2; round++) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const std::string expected = fresh_case(c);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(serialize_case(c), expected);
        }
    }
}

// An object reached through two pointers is written in full at each, as an
// ONVIF answer is: no id and ref attributes, which no schema allows.
TEST(CapabilitySerialization, SharedObjectIsWrittenAtEachPlace)
{
    Records shared;
    shared.texts[1] = shared.first;
    shared.set.ca_certificates = &shared.certificates;
    shared.set.trusted_certificates = &shared.certificates;
    // The same content without sharing, written by a fresh context.
    char texts[6][8];
    char *items[3][2];
    XsoapStringList lists[3];
    for (int list = 0; list < 3; list++) {
        for (int item = 0; item < 2; item++) {
            std::strcpy(texts[2 * list + item], shared.first);
            items[list][item] = texts[2 * list + item];
        }
        lists[list].size = 2;
        lists[list].items = items[list];
    }
    Records apart;
    apart.set.certificates = &lists[0];
    apart.set.ca_certificates = &lists[1];
    apart.set.trusted_certificates = &lists[2];

    Case shared_case = {"shared", "rixsec", "urn:rix:security", &shared.set, "rixsec:Set",
                        CertificateSetWriters::serialize, CertificateSetWriters::put};
    Case apart_case = shared_case;
    apart_case.object = &apart.set;

    const std::string text = serialize_case(shared_case);
    EXPECT_EQ(text, fresh_case(apart_case));
    EXPECT_EQ(text.find("id="), std::string::npos) << text;
    EXPECT_EQ(text.find("ref="), std::string::npos) << text;
    // And the next call is not disturbed by the shared pointers.
    EXPECT_EQ(serialize_case(apart_case), fresh_case(apart_case));
}

TEST(CapabilitySerialization, MissingArgumentsAreCallerErrors)
{
    // Each call leaves out one argument, so each refusal yields one message that names it.
    Record record({});
    EXPECT_EQ(rix_serialize_capabilities(kPrefix, kNamespace, nullptr, kTag, serialize_capabilities,
                                         put_capabilities),
              nullptr);
    EXPECT_EQ(rix_serialize_capabilities(kPrefix, kNamespace, &record.capabilities, kTag, nullptr,
                                         put_capabilities),
              nullptr);
    EXPECT_EQ(rix_serialize_capabilities(kPrefix, kNamespace, &record.capabilities, kTag,
                                         serialize_capabilities, nullptr),
              nullptr);
    EXPECT_EQ(LogCapture::take(), (Messages{precondition("rix_serialize_capabilities", "object != NULL"),
                                            precondition("rix_serialize_capabilities", "serialize != NULL"),
                                            precondition("rix_serialize_capabilities", "put != NULL")}));
}

} // namespace
