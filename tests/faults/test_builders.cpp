// SPDX-License-Identifier: MIT
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue_rows.h"
#include "fault_builders.h"
#include "fault_rows.h"
#include "fault_wire.h"
#include "log_capture.h"
#include "rixutil.h"
#include "soap_context.h"
#include "take_text.h"

using rixtest::catalogue_rows;
using rixtest::CatalogueRow;
using rixtest::ExpectedFault;
using rixtest::expect_fault;
using rixtest::LogCapture;
using rixtest::send_fault;
using rixtest::SoapContext;
using Messages = std::vector<rixtest::LogMessage>;
namespace device_fault = rix::device_management_fault;
namespace general = rix::general_fault;

namespace {

// Checks the fault builders from two sides: read_back() takes the texts from the fault record in
// the context, while send_fault() and expect_fault() judge the message a client would parse. Where
// a test does both, it reads the record before sending. Expectations for catalogue faults come
// from the rows through row_of() and expected_for(); kFullCases and kHostileTexts carry their own.
// Tests that run over a table use a fresh context for each case, so one fault cannot hide or spoil
// the next.
struct FaultTexts {
    std::optional<std::string> code, subcode, sub_subcode, reason;
};

// The pointers start as null because xsoap_get_soap_fault_message() leaves an output alone when
// the fault has no such text; an absent text can then be told from an empty one.
FaultTexts read_back(struct soap *soap)
{
    char *code = nullptr, *subcode = nullptr, *sub_subcode = nullptr, *reason = nullptr;
    xsoap_get_soap_fault_message(soap, &code, &subcode, &sub_subcode, &reason);
    using rixtest::take_optional_text;
    return {take_optional_text(code), take_optional_text(subcode), take_optional_text(sub_subcode),
            take_optional_text(reason)};
}

// The code value as the fault record holds it: gSOAP writes its own prefix.
std::string code_value_of(const std::string &code_class)
{
    // "Receiver" gives "SOAP-ENV:Receiver", but "VersionMismatch" gives "env:VersionMismatch". The
    // difference matters for the record alone: expect_fault() compares the local name and the
    // namespace, not the prefix.
    if (code_class == "Sender" || code_class == "Receiver")
        return "SOAP-ENV:" + code_class;
    return "env:" + code_class;
}

// Throws when no row matches, as there is no row to return a reference to; gtest reports the
// exception as a failure of the running test.
const CatalogueRow &row_of(const std::string &builder, int index)
{
    for (const CatalogueRow &row : catalogue_rows()) {
        if (row.builder == builder && row.index == index)
            return row;
    }
    throw std::out_of_range(builder + " " + std::to_string(index));
}

// The general builder sends one subcode level at most. A sub_subcode in its rows is therefore not
// expected, neither in the record nor on the wire.
bool is_generic(const CatalogueRow &row)
{
    return row.builder == "soap_fault_generic";
}

// The fault a builder makes of @row, with @detail in place of the row's.
ExpectedFault expected_for(const CatalogueRow &row, std::optional<std::string> detail)
{
    // The reason is taken out of its optional directly, so a row used here must have one. The
    // subcodes follow outermost first, the order in which expect_fault() compares them.
    ExpectedFault expected{row.code_class, {}, *row.reason, detail};
    if (row.subcode)
        expected.subcodes.push_back(*row.subcode);
    if (row.sub_subcode && !is_generic(row))
        expected.subcodes.push_back(*row.sub_subcode);
    return expected;
}

// Version 2 is SOAP 1.2 in gSOAP. It has to be set before a fault is built, because the builders
// choose the layout of the record by it, and send_fault() understands the SOAP 1.2 layout alone.
struct Soap12Context : SoapContext {
    Soap12Context() { get()->version = 2; }
};

TEST(FaultBuilders, EveryRowReachesTheWireThroughItsBuilder)
{
    for (const CatalogueRow &row : catalogue_rows()) {
        SCOPED_TRACE(row.builder + " index " + std::to_string(row.index));
        Soap12Context soap;
        // A null text asks for the row's own detail, which is why row.detail is expected below.
        rixtest::fault_builder(row.builder).build(soap, row.index, nullptr);

        FaultTexts texts = read_back(soap);
        EXPECT_EQ(texts.code, code_value_of(row.code_class));
        EXPECT_EQ(texts.subcode, row.subcode);
        EXPECT_EQ(texts.sub_subcode, is_generic(row) ? std::nullopt : row.sub_subcode);
        EXPECT_EQ(texts.reason, row.reason);
        expect_fault(send_fault(soap), expected_for(row, row.detail));
    }
}

TEST(FaultBuilders, CallerTextIsTheDetailEscapedOnTheWay)
{
    const struct {
        const char *builder;
        int index;
        std::string text;
    } cases[] = {
        {"soap_fault_device_management", device_fault::kRelayToken, "Relay 7 is no relay"},
        {"soap_fault_generic", general::kVersionMismatch, "Send SOAP 1.2"},
        {"soap_fault_device_management", device_fault::kRelayToken, "token \"<7>\" & 'x'"},
        {"soap_fault_generic", general::kMustUnderstand, "</SOAP-ENV:Text><ter:Injected/>&amp;"},
        {"soap_fault_generic", general::kTagMismatch, std::string(1000, '&') + std::string(1000, '<')},
        {"soap_fault_ptz_service", rix::ptz_fault::kNoProfile, "\xc3\xa9t\xc3\xa9 <&>"},
    };
    // The parser undoes the escaping, so the expected detail is the caller's text itself. The case
    // with a closing tag would show up as a parser problem or an extra element if it went out
    // unescaped. The long case grows from 2000 to 9000 characters: five for each ampersand, four
    // for each less-than sign.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Soap12Context soap;
        rixtest::fault_builder(c.builder).build(soap, c.index, c.text.c_str());
        expect_fault(send_fault(soap), expected_for(row_of(c.builder, c.index), c.text));
    }
}

TEST(FaultBuilders, DetailIsLiteralXmlWithEntities)
{
    Soap12Context soap;
    soap_fault_device_management(soap, device_fault::kRelayToken, "a<b&c>\"d'");
    ASSERT_NE(soap.get()->fault->SOAP_ENV__Detail, nullptr);
    // gSOAP writes this member into the message as it stands, so the escaping must already be done
    // in the record; expect_fault() could not show that, as it sees the text after parsing.
    EXPECT_STREQ(soap.get()->fault->SOAP_ENV__Detail->__any,
                 "<SOAP-ENV:Text>a&lt;b&amp;c&gt;&quot;d&apos;</SOAP-ENV:Text>");
}

// Empty and null are different requests: null brings the row's detail, an empty string leaves the
// Detail out. Hence nullopt is expected here even for rows that have a detail.
TEST(FaultBuilders, EmptyTextSuppressesTheDetail)
{
    for (auto [builder, index] : {std::pair{"soap_fault_device_management", device_fault::kRelayToken},
                                  {"soap_fault_generic", general::kWellFormed},
                                  {"soap_fault_generic", general::kDataEncodingUnknown},
                                  {"soap_fault_rec_search_service", rix::recording_search_fault::kInvalidFilter}}) {
        SCOPED_TRACE(std::string(builder) + " " + std::to_string(index));
        Soap12Context soap;
        rixtest::fault_builder(builder).build(soap, index, "");
        expect_fault(send_fault(soap), expected_for(row_of(builder, index), std::nullopt));
    }
}

TEST(FaultBuilders, LaterFaultReplacesEarlierOne)
{
    Soap12Context soap;
    soap_fault_device_management(soap, device_fault::kRelayToken, "first");
    soap_fault_generic(soap, general::kInternalError, "");
    // The replaced fault had two subcodes and a detail, this one has a single subcode and no
    // detail, so anything left over from the first would appear as an extra level or text.
    expect_fault(send_fault(soap), {"Receiver", {"ter:CriticalError"}, "Internal error occured", std::nullopt});

    // The same context goes on after a fault has been sent from it. The null text of the second
    // call must bring the row's own detail, not "second".
    soap_fault_media_service(soap, rix::media_fault::kNoProfile, "second");
    soap_fault_generic(soap, general::kVersionMismatch, nullptr);
    const CatalogueRow &version_mismatch = row_of("soap_fault_generic", general::kVersionMismatch);
    expect_fault(send_fault(soap), expected_for(version_mismatch, *version_mismatch.detail));
}

// SOAP 1.1 has one faultcode and no nested subcodes, so the first subcode takes that place, and
// neither the code nor the second subcode is kept there. Version 0 is treated like 1. The record
// is checked directly because send_fault() reads SOAP 1.2 messages.
TEST(FaultBuilders, Soap11ContextKeepsTheFirstLevelInFaultcode)
{
    for (short version : {0, 1}) {
        SCOPED_TRACE(version);
        SoapContext soap;
        soap.get()->version = version;
        soap_fault_device_management(soap, device_fault::kRelayToken, "Relay 9");
        const struct SOAP_ENV__Fault *fault = soap.get()->fault;
        ASSERT_NE(fault, nullptr);
        EXPECT_STREQ(fault->faultcode, "ter:InvalidArgVal");
        EXPECT_STREQ(fault->faultstring, "Unknown relay token");
        EXPECT_EQ(fault->SOAP_ENV__Code, nullptr);
        ASSERT_NE(fault->detail, nullptr);
        EXPECT_STREQ(fault->detail->__any, "<SOAP-ENV:Text>Relay 9</SOAP-ENV:Text>");

        soap_fault_full(soap, "env:Sender", "ter:InvalidArgVal", "ter:NoProfile", "No profile", nullptr);
        // The fault is fetched from the context again, since the second build may have put a new
        // record in place of the one held in the local pointer.
        EXPECT_STREQ(soap.get()->fault->faultcode, "ter:InvalidArgVal");
        EXPECT_EQ(soap.get()->fault->SOAP_ENV__Code, nullptr);
    }
}

// The arguments of one soap_fault_full() call, in the order of its parameters, and what a client
// must read from the result.
struct FullCase {
    const char *name;
    const char *code, *subcode, *sub_subcode, *reason, *detail;
    ExpectedFault expected;
};

// The rows fix these rules. A code that is not one of the known ones to the letter, such as
// "env:sender", "tns:Sender" or null, is sent as Receiver. Without a subcode the sub_subcode is
// dropped too, as "ter:Lost" shows. A null reason is sent as an empty Text, and a null or empty
// detail gives no Detail. Some rules appear twice because Sender and Receiver faults are built in
// another way than the other three codes.
const FullCase kFullCases[] = {
    {"sender", "env:Sender", "ter:InvalidArgVal", "ter:NoProfile", "No profile", "Profile 3 does not exist",
     {"Sender", {"ter:InvalidArgVal", "ter:NoProfile"}, "No profile", "Profile 3 does not exist"}},
    {"receiver without detail", "env:Receiver", "ter:Action", "ter:Busy", "Busy", nullptr,
     {"Receiver", {"ter:Action", "ter:Busy"}, "Busy", std::nullopt}},
    {"case matters", "env:sender", "ter:Action", "ter:Busy", "Busy", "",
     {"Receiver", {"ter:Action", "ter:Busy"}, "Busy", std::nullopt}},
    {"unknown code", "tns:Sender", "ter:Action", "ter:Busy", "Busy", "x",
     {"Receiver", {"ter:Action", "ter:Busy"}, "Busy", "x"}},
    {"NULL code", nullptr, "ter:Action", "ter:Busy", "Busy", "x", {"Receiver", {"ter:Action", "ter:Busy"}, "Busy", "x"}},
    {"version mismatch keeps both levels", "env:VersionMismatch", "ter:Action", "ter:Old", "Too old", "Use <1.2>",
     {"VersionMismatch", {"ter:Action", "ter:Old"}, "Too old", "Use <1.2>"}},
    {"must understand without subcode", "env:MustUnderstand", nullptr, "ter:Lost", "Not understood", "",
     {"MustUnderstand", {}, "Not understood", std::nullopt}},
    {"data encoding, first level only", "env:DataEncodingUnknown", "ter:Encoding", nullptr, "Encoding", "rpc",
     {"DataEncodingUnknown", {"ter:Encoding"}, "Encoding", "rpc"}},
    {"sender, first level only", "env:Sender", "ter:InvalidArgVal", nullptr, "Bad", "d",
     {"Sender", {"ter:InvalidArgVal"}, "Bad", "d"}},
    {"receiver without subcode", "env:Receiver", nullptr, "ter:Lost", "Failed", "d", {"Receiver", {}, "Failed", "d"}},
    {"NULL reason", "env:Sender", "ter:A", "ter:B", nullptr, "d", {"Sender", {"ter:A", "ter:B"}, "", "d"}},
    {"NULL reason, built by hand", "env:MustUnderstand", "ter:A", "ter:B", nullptr, "d",
     {"MustUnderstand", {"ter:A", "ter:B"}, "", "d"}},
};

TEST(FaultFull, BuildsTheCallersTexts)
{
    for (const FullCase &c : kFullCases) {
        SCOPED_TRACE(c.name);
        Soap12Context soap;
        soap_fault_full(soap, c.code, c.subcode, c.sub_subcode, c.reason, c.detail);
        FaultTexts texts = read_back(soap);
        EXPECT_EQ(texts.code, code_value_of(c.expected.code_class));
        // Compared with the argument, not with the expected wire text: a null reason stays absent
        // in the record although the message carries an empty one.
        EXPECT_EQ(texts.reason, c.reason ? std::optional<std::string>(c.reason) : std::nullopt);
        expect_fault(send_fault(soap), c.expected);
    }
}

TEST(FaultFull, CopiesTheCallersTexts)
{
    // One code for each of the two ways a fault is built, as each has to make its own copies.
    for (const char *code : {"env:Sender", "env:VersionMismatch"}) {
        SCOPED_TRACE(code);
        Soap12Context soap;
        char subcode[] = "ter:Action", sub_subcode[] = "ter:Busy", reason[] = "Busy", detail[] = "Try later";
        soap_fault_full(soap, code, subcode, sub_subcode, reason, detail);
        // Overwrites the caller's buffers between building and sending. A fault that had kept a
        // pointer to one of them would now send a row of X.
        for (char *text : {subcode, sub_subcode, reason, detail})
            std::memset(text, 'X', std::strlen(text));
        // Cuts the four characters of "env:", so "env:Sender" is expected as "Sender".
        std::string code_class = std::string(code).substr(4);
        expect_fault(send_fault(soap), {code_class, {"ter:Action", "ter:Busy"}, "Busy", "Try later"});
    }
}

// An output is recognised as untouched by its address, not by its content, and is shown as "-".
// The fault records are put together by hand here to reach states the builders do not leave
// behind, such as a Code without a Value.
TEST(FaultMessage, LeavesOutputsWithoutTextUntouched)
{
    char untouched[] = "untouched";
    auto read = [&](struct soap *soap) {
        char *outputs[4] = {untouched, untouched, untouched, untouched};
        xsoap_get_soap_fault_message(soap, &outputs[0], &outputs[1], &outputs[2], &outputs[3]);
        std::vector<std::string> texts;
        for (char *output : outputs) {
            texts.push_back(output == untouched ? "-" : output);
            // Strings the call stored belong to the caller and are freed with GLib; the marker is
            // an array on the stack and must not be.
            if (output != untouched)
                g_free(output);
        }
        return texts;
    };

    Soap12Context soap;
    EXPECT_EQ(read(soap), (std::vector<std::string>{"-", "-", "-", "-"}));

    // A reason alone, without a code value, is not read.
    SOAP_ENV__Reason reason;
    reason.SOAP_ENV__Text = const_cast<char *>("Reason");
    SOAP_ENV__Code top;
    struct SOAP_ENV__Fault fault;
    fault.SOAP_ENV__Reason = &reason;
    soap.get()->fault = &fault;
    EXPECT_EQ(read(soap), (std::vector<std::string>{"-", "-", "-", "-"}));
    fault.SOAP_ENV__Code = &top;
    EXPECT_EQ(read(soap), (std::vector<std::string>{"-", "-", "-", "-"}));

    top.SOAP_ENV__Value = const_cast<char *>("env:Receiver");
    EXPECT_EQ(read(soap), (std::vector<std::string>{"env:Receiver", "-", "-", "Reason"}));

    // The second level is read even where the first has no value.
    SOAP_ENV__Code second, first;
    second.SOAP_ENV__Value = const_cast<char *>("ter:Busy");
    first.SOAP_ENV__Subcode = &second;
    top.SOAP_ENV__Subcode = &first;
    reason.SOAP_ENV__Text = nullptr;
    EXPECT_EQ(read(soap), (std::vector<std::string>{"env:Receiver", "-", "ter:Busy", "-"}));
    // The fault and its parts were declared after the context and are destroyed before it, so the
    // context must let go of them before its own cleanup.
    soap.get()->fault = nullptr;
}

// Each call must log exactly one GLib precondition message that names the called function itself.
// A check left to a shared helper would log the helper's name and fail here.
TEST(FaultBuilders, NullContextIsACallerError)
{
    std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"soap_fault_full", [] { soap_fault_full(nullptr, "env:Sender", "ter:A", "ter:B", "r", "d"); }},
        {"soap_fault_gsoap_to_onvif", [] { soap_fault_gsoap_to_onvif(nullptr); }},
    };
    // The lambdas keep references to the builders, which is sound because the list is a static
    // that outlives them.
    for (const auto &builder : rixtest::fault_builders())
        calls.emplace_back(builder.name, [&builder] { builder.build(nullptr, 0, nullptr); });
    for (const auto &[function, call] : calls) {
        call();
        EXPECT_EQ(LogCapture::take(), Messages{rixtest::precondition(function, "soap != NULL")});
    }

    Soap12Context soap;
    char *text = nullptr;
    // One null output among the four is enough to reject the call. The other three can share a
    // variable because nothing is written to them.
    xsoap_get_soap_fault_message(soap, &text, &text, nullptr, &text);
    EXPECT_EQ(LogCapture::take(),
              Messages{rixtest::precondition("xsoap_get_soap_fault_message",
                                             "code != NULL && subcode != NULL && sub_subcode != NULL && reason != NULL")});
}

// Request threads build faults at the same time, each in its own context:
// the catalogue, and the parts of its faults prepared once (from the first
// of them on), are the only things they share.
TEST(FaultBuilders, ThreadsBuildFaultsAtTheSameTime)
{
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    // One counter for each thread, so the threads write to separate elements and need no lock.
    // They count mismatches, and the main thread judges the counters after the joins.
    std::vector<int> wrong(kThreads, 0);
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; i++) {
                Soap12Context soap;
                std::string text = "relay " + std::to_string(t) + "<" + std::to_string(i) + ">";
                // Odd rounds pass their own text and even ones null, so builds that use the
                // catalogue's detail run beside builds that escape a new one. In thread 3, round 5
                // sends "relay 3<5>" and expects both angle brackets escaped.
                bool own_text = i % 2 == 1;
                soap_fault_device_management(soap, device_fault::kRelayToken, own_text ? text.c_str() : nullptr);
                FaultTexts texts = read_back(soap);
                std::string expected_detail = own_text ? "<SOAP-ENV:Text>relay " + std::to_string(t) + "&lt;" +
                                                             std::to_string(i) + "&gt;</SOAP-ENV:Text>"
                                                       : "<SOAP-ENV:Text>The token reference is unknown</SOAP-ENV:Text>";
                if (texts.sub_subcode != std::optional<std::string>("ter:RelayToken") ||
                    expected_detail != soap.get()->fault->SOAP_ENV__Detail->__any)
                    wrong[t]++;
            }
        });
    }
    // The threads write to a local vector through a reference, so all of them must have ended
    // before it is read or destroyed.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

} // namespace

namespace {

// Texts as a client may send them, and what the fault carries instead.
const struct {
    const char *name;
    std::string text;
    // The number of replacement characters follows a rule. A valid beginning cut short counts
    // once: E2 82 gives one. Bytes that cannot form a character count one by one: C0 AF gives two,
    // ED A0 80 three, F4 90 80 80 four. A complete character that is not allowed, such as 01 or EF
    // BF BE, gives one, while tab, newline and 7F stay.
    std::string sent;
} kHostileTexts[] = {
    {"Latin-1 byte", "tt:caf\xe9", "tt:caf\uFFFD"},
    {"control characters", "a\x01" "b\x1f" "c\td\ne\x7f", "a\uFFFDb\uFFFDc\td\ne\x7f"},
    {"character cut short", "x\xe2\x82", "x\uFFFD"},
    {"cut short before more", "\xf0\x9f\x98" "ok", "\uFFFDok"},
    {"overlong form", "\xc0\xaf", "\uFFFD\uFFFD"},
    {"surrogate", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"noncharacters", "\xef\xbf\xbe\xef\xbf\xbf", "\uFFFD\uFFFD"},
    {"continuation bytes alone", "\x80\xbf", "\uFFFD\uFFFD"},
    {"valid text is unchanged", "\u00e9\u20ac\U0001D11E\uFFFD <&>", "\u00e9\u20ac\U0001D11E\uFFFD <&>"},
};

// A context that sends its texts as UTF-8, as a daemon serving clients does:
// gSOAP's default takes the bytes of a text for Latin-1.
struct Utf8Context : Soap12Context {
    // Without this mode the two bytes of an é in a reason would go out as two characters, and the
    // comparison with the expected text would fail.
    Utf8Context() { soap_set_mode(get(), SOAP_C_UTFSTRING); }
};

TEST(FaultTexts, HostileBytesBecomeReplacementCharacters)
{
    for (const auto &c : kHostileTexts) {
        SCOPED_TRACE(c.name);
        const std::string &sent = c.sent;

        Utf8Context detail_only;
        soap_fault_device_management(detail_only, device_fault::kRelayToken, c.text.c_str());
        expect_fault(send_fault(detail_only), expected_for(row_of("soap_fault_device_management", device_fault::kRelayToken), sent));

        Utf8Context full;
        // The "ter:" in front keeps the prefix intact whatever follows it, so expect_fault() can
        // still check the namespace of both levels.
        std::string subcode = "ter:" + c.text, sub_subcode = "ter:Sub" + c.text;
        soap_fault_full(full, "env:Sender", subcode.c_str(), sub_subcode.c_str(), c.text.c_str(), c.text.c_str());
        EXPECT_EQ(read_back(full).reason, sent);
        expect_fault(send_fault(full), {"Sender", {"ter:" + sent, "ter:Sub" + sent}, sent, sent});

        // Built by hand, and sent by a context that takes texts for Latin-1.
        Soap12Context by_hand;
        soap_fault_full(by_hand, "env:MustUnderstand", subcode.c_str(), sub_subcode.c_str(), c.text.c_str(),
                        c.text.c_str());
        EXPECT_EQ(read_back(by_hand).sub_subcode, "ter:Sub" + sent);
        // Only the structure is checked, not the texts: this context encodes each byte above 7F as
        // a character of its own, so they would not compare equal, but the message must still
        // parse without a problem.
        EXPECT_EQ(send_fault(by_hand).problems, std::vector<std::string>{});
    }
}

// gSOAP reads a subcode that begins with a quote as "URI":name and declares
// a namespace for the URI, an empty one too, which XML forbids.
TEST(FaultTexts, QuoteInASubcodeDeclaresNoNamespace)
{
    for (const char *subcode : {"\"\"Busy", "\"urn:x\":Busy"}) {
        SCOPED_TRACE(subcode);
        Utf8Context soap;
        soap_fault_full(soap, "env:Sender", subcode, subcode, "Busy", nullptr);
        std::string sent = std::string(subcode);
        // Every quote is expected as a replacement character, so the second case loses both of its
        // quotes and keeps "urn:x" and ":Busy" as plain text. The loop ends because the
        // replacement contains no quote.
        for (size_t at = sent.find('"'); at != std::string::npos; at = sent.find('"'))
            sent.replace(at, 1, "\uFFFD");
        // The same text stands at both levels, so each is tested. A namespace declared with an
        // empty URI would be reported by the parser and fail the check for problems.
        expect_fault(send_fault(soap), {"Sender", {sent, sent}, "Busy", std::nullopt});
    }
}

} // namespace
