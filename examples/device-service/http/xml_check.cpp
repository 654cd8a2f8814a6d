// SPDX-License-Identifier: MIT
#include "http/xml_check.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace rixdevice {

namespace {

// Checks, without building a tree, whether a buffer is one well-formed XML document and whether
// its root is a SOAP 1.1 envelope. A Scanner first tests all bytes as UTF-8, then moves p_ from
// the optional declaration through the root element to the end. Each step expects p_ at the
// construct it reads and leaves it just behind; the first fault ends the scan, so p_ need not be
// restored. open_ carries the unclosed tags from step to step, and doctype_ and soap11_ hold the
// findings that run() turns into its verdict.
constexpr std::string_view kSoap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";

// Of the control characters below 0x20 only tab, line feed and carriage return are allowed. Used
// both for the raw text and for the values of character references, so that "&#0;" is refused just
// as a zero byte is.
bool is_xml_char(unsigned long c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Whether @data is UTF-8 (shortest forms, no surrogates) of Chars of XML.
bool is_xml_text(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        unsigned long c = *p;
        // The lead byte gives the number of bytes that follow. 0xC0 and 0xC1 could only start
        // overlong forms and bytes from 0xF5 up only values past 0x10FFFF, so they get -1, as does
        // a stray continuation byte.
        int more = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        // The character needs more + 1 bytes: a three-byte lead with two bytes left gives 2 <= 2
        // and is refused before anything past the end is read.
        if (more < 0 || end - p <= more)
            return false;
        // Keeps the value bits of the lead byte, to which each further byte adds six. E2 82 AC:
        // 0x2, then 0x82, then 0x20AC.
        c &= more == 0 ? 0x7F : more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07;
        for (int i = 1; i <= more; i++) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // The smallest value that needs each length. E0 80 80 decodes to 0, below 0x800, and is
        // refused as an overlong form.
        static constexpr unsigned long kShortest[] = {0, 0x80, 0x800, 0x10000};
        if (c < kShortest[more] || !is_xml_char(c))
            return false;
        p += 1 + more;
    }
    return true;
}

// The colon counts as a name character, so "soap:Envelope" is read as one name and split later by
// start_tag(). Every byte from 0x80 up counts too, which keeps multi-byte characters whole.
bool is_name_start(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool is_name_char(unsigned char c)
{
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_space(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A scan of one document; each step returns false at the first fault.
class Scanner {
public:
    Scanner(const char *data, std::size_t size)
        : p_(reinterpret_cast<const unsigned char *>(data)), end_(p_ + size)
    {
    }

    XmlVerdict run()
    {
        // Has to come first: the later steps work byte by byte and rely on the encoding having
        // been checked.
        if (!is_xml_text(p_, end_))
            return XmlVerdict::NotWellFormed;
        if (starts_with("\xEF\xBB\xBF"))
            p_ += 3;
        // The blank tells a declaration from an instruction such as "<?xml-stylesheet", which is
        // left to misc(). "<?xml?>" goes there as well and is refused for its target.
        if (starts_with("<?xml") && p_ + 5 < end_ && is_space(p_[5]) && !declaration())
            return XmlVerdict::NotWellFormed;
        // doctype_ is set just before document() gives up, and so tells a document type from any
        // other fault.
        if (!document())
            return doctype_ ? XmlVerdict::DocumentType : XmlVerdict::NotWellFormed;
        return soap11_ ? XmlVerdict::Soap11Envelope : XmlVerdict::Accepted;
    }

private:
    // The length is compared first, so near the end of the document this is false rather than a
    // read past it.
    bool starts_with(std::string_view text) const
    {
        return static_cast<std::size_t>(end_ - p_) >= text.size() && std::memcmp(p_, text.data(), text.size()) == 0;
    }

    void skip_space()
    {
        while (p_ < end_ && is_space(*p_))
            p_++;
    }

    // Returns a view into the document, empty when no name starts here. The views kept in open_
    // and attributes_ therefore stay valid only as long as the caller's buffer.
    std::string_view name()
    {
        const unsigned char *start = p_;
        if (p_ == end_ || !is_name_start(*p_))
            return {};
        while (p_ < end_ && is_name_char(*p_))
            p_++;
        return {reinterpret_cast<const char *>(start), static_cast<std::size_t>(p_ - start)};
    }

    // Skips past @terminator; false when the document ends first.
    bool skip_past(std::string_view terminator)
    {
        for (; p_ < end_; p_++)
            if (starts_with(terminator)) {
                p_ += terminator.size();
                return true;
            }
        return false;
    }

    // After "&": a character reference to a Char, or one of the five
    // predefined entities (there is no DTD to declare others).
    bool reference()
    {
        if (p_ < end_ && *p_ == '#') {
            p_++;
            bool hex = p_ < end_ && *p_ == 'x';
            if (hex)
                p_++;
            unsigned long value = 0;
            const unsigned char *digits = p_;
            for (; p_ < end_ && *p_ != ';'; p_++) {
                int digit = *p_ >= '0' && *p_ <= '9' ? *p_ - '0'
                          : hex && *p_ >= 'a' && *p_ <= 'f' ? *p_ - 'a' + 10
                          : hex && *p_ >= 'A' && *p_ <= 'F' ? *p_ - 'A' + 10
                                                            : -1;
                if (digit < 0)
                    return false;
                value = value * (hex ? 16 : 10) + digit;
                // Tested after every digit, so the value cannot overflow however many digits
                // follow. "&#x41;" gives 4, then 65.
                if (value > 0x10FFFF)
                    return false;
            }
            // Refuses a reference without digits ("&#;"), one that the document's end cuts off,
            // and one to a character XML does not allow.
            if (p_ == digits || p_ == end_ || !is_xml_char(value))
                return false;
            p_++;
            return true;
        }
        std::string_view entity = name();
        if (p_ == end_ || *p_ != ';')
            return false;
        p_++;
        return entity == "lt" || entity == "gt" || entity == "amp" || entity == "quot" || entity == "apos";
    }

    bool attribute_value(std::string_view &value)
    {
        if (p_ == end_ || (*p_ != '"' && *p_ != '\''))
            return false;
        unsigned char quote = *p_++;
        const unsigned char *start = p_;
        for (; p_ < end_ && *p_ != quote; p_++) {
            if (*p_ == '<')
                return false;
            if (*p_ == '&') {
                p_++;
                if (!reference())
                    return false;
                // reference() stops behind the ";" and the loop is about to step on. Without going
                // back one byte, the closing quote in "&amp;" followed by a quote would be
                // skipped.
                p_--;
            }
        }
        if (p_ == end_)
            return false;
        value = {reinterpret_cast<const char *>(start), static_cast<std::size_t>(p_ - start)};
        p_++;
        return true;
    }

    // Skips blanks; whether there were any.
    bool skip_blank()
    {
        const unsigned char *start = p_;
        skip_space();
        return p_ != start;
    }

    // @name="value" or @name='value' in the XML declaration.
    bool pseudo_attribute(std::string_view name, std::string_view &value)
    {
        if (!starts_with(name))
            return false;
        p_ += name.size();
        skip_space();
        if (p_ == end_ || *p_++ != '=')
            return false;
        skip_space();
        if (p_ == end_ || (*p_ != '"' && *p_ != '\''))
            return false;
        unsigned char quote = *p_++;
        const unsigned char *start = p_;
        while (p_ < end_ && *p_ != quote)
            p_++;
        if (p_ == end_)
            return false;
        value = {reinterpret_cast<const char *>(start), static_cast<std::size_t>(p_ - start)};
        p_++;
        return true;
    }

    // "1." and at least one digit: "1.0" and "1.1" pass, "1." alone is too short.
    static bool is_version(std::string_view value)
    {
        return value.size() > 2 && value.substr(0, 2) == "1." &&
               value.find_first_not_of("0123456789", 2) == std::string_view::npos;
    }

    // The bytes are read as UTF-8 whatever a declaration says, so it may
    // say only that.
    static bool is_utf8_name(std::string_view value)
    {
        // Setting bit 0x20 folds ASCII capitals to small letters ('U' 0x55 becomes 'u' 0x75), so
        // "UTF-8" and "utf-8" both pass.
        return value.size() == 5 && (value[0] | 0x20) == 'u' && (value[1] | 0x20) == 't' &&
               (value[2] | 0x20) == 'f' && value.substr(3) == "-8";
    }

    // After "<?xml" and a blank: the XML declaration, its version, then
    // perhaps its encoding and standalone, in that order.
    bool declaration()
    {
        p_ += 5;
        std::string_view value;
        if (!skip_blank() || !pseudo_attribute("version", value) || !is_version(value))
            return false;
        // Remembers whether a blank came before the next part. In version="1.0"encoding="UTF-8"
        // there is none, so the encoding is not looked at and the test for "?>" fails.
        bool blank = skip_blank();
        if (blank && starts_with("encoding")) {
            if (!pseudo_attribute("encoding", value) || !is_utf8_name(value))
                return false;
            blank = skip_blank();
        }
        if (blank && starts_with("standalone")) {
            if (!pseudo_attribute("standalone", value) || (value != "yes" && value != "no"))
                return false;
            skip_space();
        }
        if (!starts_with("?>"))
            return false;
        p_ += 2;
        return true;
    }

    // After "<?": a processing instruction; its target is not the XML
    // declaration's, which may only come first.
    bool instruction()
    {
        p_ += 2;
        std::string_view target = name();
        if (target.empty())
            return false;
        // The target "xml" is reserved in any mix of case, so a second declaration, or one after
        // leading blanks, is refused here.
        bool is_xml = target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
                      (target[2] | 0x20) == 'l';
        if (is_xml)
            return false;
        if (!starts_with("?>") && (p_ == end_ || !is_space(*p_)))
            return false;
        return skip_past("?>");
    }

    // After "<!--": "--" may only close the comment.
    bool comment()
    {
        p_ += 4;
        // Stops at the first "--" after the opening, which must be followed by ">"; "<!-- a -- b
        // -->" therefore fails at its second "--".
        if (!skip_past("--"))
            return false;
        return p_ < end_ && *p_++ == '>';
    }

    // Comments, instructions and blanks outside the root element.
    bool misc()
    {
        for (;;) {
            skip_space();
            if (starts_with("<!--")) {
                if (!comment())
                    return false;
            } else if (starts_with("<?")) {
                if (!instruction())
                    return false;
            } else {
                // Also reached at the end of the document; whether something had to follow is for
                // the caller to decide.
                return true;
            }
        }
    }

    // After "<": a start tag; the root's namespace declarations say whether
    // it is a SOAP 1.1 envelope.
    bool start_tag(bool root)
    {
        p_++;
        std::string_view tag = name();
        if (tag.empty())
            return false;
        std::string_view prefix, local = tag;
        if (auto colon = tag.find(':'); colon != std::string_view::npos) {
            prefix = tag.substr(0, colon);
            local = tag.substr(colon + 1);
        }
        attributes_.clear();
        for (;;) {
            // Noted before the blanks are skipped, since attributes must be set apart: a="1"b="2"
            // is refused at b. The end of the tag needs no blank.
            bool spaced = p_ < end_ && is_space(*p_);
            skip_space();
            if (starts_with("/>") || starts_with(">")) {
                // An element closed with "/>" has no end tag to wait for, so it is not put on
                // open_.
                if (*p_ == '>')
                    open_.push_back(tag);
                p_ += *p_ == '>' ? 1 : 2;
                return unique_attributes();
            }
            std::string_view attribute = name();
            if (!spaced || attribute.empty())
                return false;
            skip_space();
            if (p_ == end_ || *p_++ != '=')
                return false;
            skip_space();
            std::string_view value;
            if (!attribute_value(value))
                return false;
            // For "soap:Envelope" the prefix has 4 bytes and the attribute must be "xmlns:soap", 4
            // + 6 = 10 bytes. The length is compared first, which keeps both substr calls within
            // the name. Without a prefix, plain "xmlns" is the one that counts.
            bool declares = prefix.empty() ? attribute == "xmlns"
                                           : attribute.size() == prefix.size() + 6 &&
                                                 attribute.substr(0, 6) == "xmlns:" && attribute.substr(6) == prefix;
            if (root && declares && local == "Envelope" && value == kSoap11Namespace)
                soap11_ = true;
            attributes_.push_back(attribute);
        }
    }

    // An attribute twice in one tag is taken by one reader as the first and by
    // another as the last. Sorted, so that many attributes cost little.
    bool unique_attributes()
    {
        // Sorting puts equal names side by side, so comparing neighbours is enough. The order in
        // the tag is lost, but the list is cleared at the next start tag.
        std::sort(attributes_.begin(), attributes_.end());
        return std::adjacent_find(attributes_.begin(), attributes_.end()) == attributes_.end();
    }

    bool end_tag()
    {
        p_ += 2;
        std::string_view tag = name();
        // Only the innermost open element may be closed: in "<a><b></a>" the last entry is "b", so
        // "a" is refused. An end tag with nothing open fails too.
        if (open_.empty() || tag != open_.back())
            return false;
        open_.pop_back();
        skip_space();
        return p_ < end_ && *p_++ == '>';
    }

    // The root element and what it holds, without recursion: a hostile depth
    // costs a longer list, not the stack.
    bool element()
    {
        if (!start_tag(true))
            return false;
        // A root written as "<a/>" leaves open_ empty, so the loop is not entered. Otherwise it
        // ends with the root's own end tag.
        while (!open_.empty()) {
            if (p_ == end_)
                return false;
            if (*p_ == '<') {
                // The longer openings are tested before the shorter ones they begin with. What is
                // left of "<!", a DOCTYPE inside the root for instance, is refused, and
                // start_tag() gets the rest.
                bool ok = starts_with("</")         ? end_tag()
                        : starts_with("<!--")       ? comment()
                        : starts_with("<![CDATA[")  ? (p_ += 9, skip_past("]]>"))
                        : starts_with("<?")         ? instruction()
                        : starts_with("<!")         ? false
                                                    : start_tag(false);
                if (!ok)
                    return false;
            } else if (*p_ == '&') {
                p_++;
                if (!reference())
                    return false;
            } else {
                // "]]>" is not allowed in plain text; the one that ends a CDATA section has
                // already been consumed by skip_past().
                if (starts_with("]]>"))
                    return false;
                p_++;
            }
        }
        return true;
    }

    bool document()
    {
        if (!misc())
            return false;
        if (starts_with("<!DOCTYPE")) {
            // The scan stops here without reading the declaration, so nothing it defines is ever
            // looked at.
            doctype_ = true;
            return false;
        }
        if (!misc() || p_ == end_ || *p_ != '<' || !element() || !misc())
            return false;
        // After the root and what may trail it, the document must be used up: a second root
        // element or stray text leaves p_ short of the end.
        return p_ == end_;
    }

    const unsigned char *p_;
    const unsigned char *end_;
    std::vector<std::string_view> open_;
    std::vector<std::string_view> attributes_; // of the current start tag
    bool doctype_ = false;
    bool soap11_ = false;
};

} // namespace

// @data needs no terminating zero, as @size bounds every read. An empty document has no root and
// is NotWellFormed. The Scanner and its views into @data are gone when this returns.
XmlVerdict check_xml(const char *data, std::size_t size)
{
    return Scanner(data, size).run();
}

} // namespace rixdevice
