// SPDX-License-Identifier: MIT
#include "duration_corpus.h"

#include <cstdio>
#include <random>

namespace rixtest {

namespace {

// Pieces that a mutation inserts: the grammar's own characters, near
// misses, Unicode decimal digits (Arabic-Indic three, fullwidth three, a
// Unicode 15 digit that the regular-expression engine does not know, a
// mathematical digit), other non-ASCII text, and malformed UTF-8 (a stray
// continuation byte, a lone lead byte, an overlong form, a surrogate, a value
// above U+10FFFF, a noncharacter).
const char *const pieces[] = {
    "0", "1", "5", "9", ".", "P", "Y", "M", "D", "T", "H", "S", "-", "+", ",", " ", "X",
    "p", "t", "s", "d", "e", "E", "\t", "Z",
    "\xd9\xa3", "\xef\xbc\x93", "\xf0\x91\xbd\x93", "\xf0\x9d\x9f\x8e", "\xc3\xa9",
    "\xe2\x82\xac", "\x80", "\xc3", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80",
    "\xef\xbf\xbe", "\xff", "\xf8\x88\x80\x80\x80",
};

class Generator {
public:
    // The standard fixes the engine's sequence but not how a distribution uses it, so the same
    // seed may give other strings with another standard library.
    explicit Generator(unsigned long long seed) : rng_(seed) {}

    std::string any()
    {
        // Out of ten strings, on average three are well formed, two lie near the bound, three are
        // mutated, one has long digit runs and one is junk.
        switch (below(10)) {
        case 0:
        case 1:
        case 2:
            return well_formed();
        case 3:
        case 4:
            return near_bound();
        case 5:
        case 6:
        case 7:
            return mutated(below(2) ? well_formed() : near_bound());
        case 8:
            return long_digits();
        default:
            return junk();
        }
    }

private:
    // Gives 0 to n - 1. n must not be 0, because n - 1 would wrap round to the largest unsigned
    // value.
    unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
    // Both ends are included, and lo must not exceed hi.
    long long between(long long lo, long long hi)
    {
        return std::uniform_int_distribution<long long>(lo, hi)(rng_);
    }

    // A component's number, never empty or negative. The ranges widen step by step so that small
    // values stay common beside those that overflow 32 bits.
    std::string count()
    {
        std::string text;
        switch (below(8)) {
        case 0:
            text = "0";
            break;
        case 1:
            text = std::to_string(between(0, 9));
            break;
        case 2:
            text = std::to_string(between(0, 99));
            break;
        case 3:
            text = std::to_string(between(0, 99999));
            break;
        case 4:
            text = std::to_string(between(0, 2147483647));
            break;
        case 5:
            // Straddles 2147483647, the largest signed 32-bit value, so both sides of that limit
            // occur.
            text = std::to_string(between(2147483600LL, 2147483700LL));
            break;
        case 6:
            text = std::to_string(between(0, 9223372036854775807LL));
            break;
        default:
            // Puts up to eleven zeros in front, so a long number may still have a small value.
            text = std::string(below(12), '0') + std::to_string(between(0, 100000));
            break;
        }
        return text;
    }

    std::string seconds_count()
    {
        std::string text = count();
        // A third of the counts stay whole. The others get a fraction, a bare point as in "5.", a
        // point without digits before it as in ".7", or two points as in "5.1.2".
        switch (below(6)) {
        case 0:
            text += "." + std::to_string(between(0, 999999));
            break;
        case 1:
            text += ".";
            break;
        case 2:
            text = "." + std::to_string(between(0, 99));
            break;
        case 3:
            text += "." + std::to_string(between(0, 9)) + "." + std::to_string(between(0, 9));
            break;
        default:
            break;
        }
        return text;
    }

    std::string sign() { return below(3) == 0 ? "-P" : "P"; }

    // Keeps the designators in their proper order, but each component is optional, so "P", "PT"
    // and the odd seconds above can come out as well.
    std::string well_formed()
    {
        std::string text = sign();
        if (below(6) == 0)
            text += count() + "Y";
        if (below(6) == 0)
            text += count() + "M";
        if (below(2))
            text += count() + "D";
        // Three in four get a time part, whose own components may all be left out.
        if (below(4)) {
            text += "T";
            if (below(2))
                text += count() + "H";
            if (below(2))
                text += count() + "M";
            if (below(2))
                text += seconds_count() + "S";
        }
        return text;
    }

    // A total close to the bound, spread over the components in a random way.
    std::string near_bound()
    {
        // Within 100000 seconds of the bound, and a quarter of the time within 3, where an error
        // of one would show.
        long long total = 2147483647LL + between(-100000, 100000);
        if (below(4) == 0)
            total = 2147483647LL + between(-3, 3);
        // From here on the components always add up to total. With full shares, 2147483647 gives
        // 24855 days, 3 hours, 14 minutes and 7 seconds.
        long long days = total / 86400;
        // A third of the time fewer days are taken, and what they leave moves down into hours,
        // minutes or seconds, which may then exceed their usual ranges.
        days = below(3) ? days : between(0, days);
        long long rest = total - days * 86400;
        long long hours = below(2) ? rest / 3600 : between(0, rest / 3600);
        rest -= hours * 3600;
        long long minutes = below(2) ? rest / 60 : between(0, rest / 60);
        rest -= minutes * 60;
        std::string text = sign();
        if (days)
            text += std::to_string(days) + "D";
        text += "T";
        if (hours)
            text += std::to_string(hours) + "H";
        if (minutes)
            text += std::to_string(minutes) + "M";
        // Seconds are written even when 0, so the "T" is never left without a component.
        text += std::to_string(rest);
        // The fraction comes on top of the total, so a text at the bound can go just past it.
        if (below(3) == 0)
            text += "." + std::to_string(between(0, 999999999));
        text += "S";
        return text;
    }

    // Applies one to three edits, each to the result of the one before, so a later edit may split
    // a character that an earlier one inserted.
    std::string mutated(std::string text)
    {
        unsigned edits = 1 + below(3);
        for (unsigned i = 0; i < edits; ++i) {
            // The position may be just past the end. That suits an insertion; the other edits that
            // use it check for it and then leave the text as it is.
            std::size_t at = below(static_cast<unsigned>(text.size() + 1));
            const char *piece = pieces[below(sizeof pieces / sizeof pieces[0])];
            switch (below(5)) {
            case 0: // insert
                text.insert(at, piece);
                break;
            case 1: // delete a byte
                if (at < text.size())
                    text.erase(at, 1);
                break;
            case 2: // replace a byte
                if (at < text.size())
                    text.replace(at, 1, piece);
                break;
            case 3: { // repeat a stretch (a component twice, for instance)
                std::size_t length = below(6) + 1;
                if (at < text.size())
                    text.insert(at, text.substr(at, length));
                // The copy goes directly in front of the stretch it was taken from.
                break;
            }
            default: { // swap two halves
                // The first byte stays in place and the two parts after it change places: "P1DT2H"
                // with a cut at 3 becomes "PT2H1D".
                if (text.size() > 3) {
                    std::size_t cut = 1 + below(static_cast<unsigned>(text.size() - 1));
                    text = text.substr(0, 1) + text.substr(cut) + text.substr(1, cut - 1);
                }
                break;
            }
            }
        }
        return text;
    }

    std::string digits(std::size_t length)
    {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>('0' + below(10));
        return text;
    }

    std::string long_digits()
    {
        // From 10 to 409 digits, which takes in numbers beyond 64-bit integers and beyond the
        // range of a double.
        std::size_t length = 10 + below(400);
        switch (below(6)) {
        case 0:
            return sign() + digits(length) + "D";
        case 1:
            return sign() + "T" + digits(length) + (below(2) ? "H" : "M");
        case 2:
            return sign() + "T" + digits(length) + "S";
        case 3: // a tiny fraction: zero in whole seconds, out of range in a double
            return sign() + "T0." + std::string(length, '0') + digits(3) + "S";
        case 4:
            // The zeros make the text long while its value stays below 100 seconds.
            return sign() + "T" + std::string(length, '0') + digits(2) + "." + digits(30) + "S";
        default:
            return sign() + digits(length) + (below(2) ? "Y" : "M") + "1D";
        }
    }

    // Up to eleven pieces in any order. With no sign and no pieces the result is an empty string,
    // which is a useful input too.
    std::string junk()
    {
        std::string text;
        if (below(2))
            text = sign();
        std::size_t length = below(12);
        for (std::size_t i = 0; i < length; ++i)
            text += pieces[below(sizeof pieces / sizeof pieces[0])];
        return text;
    }

    std::mt19937_64 rng_;
};

} // namespace

// Strings are drawn one after another, so with the same seed a smaller corpus is the beginning of
// a larger one.
std::vector<std::string> duration_corpus(std::size_t size, unsigned long long seed)
{
    Generator generator(seed);
    std::vector<std::string> corpus;
    corpus.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        corpus.push_back(generator.any());
    return corpus;
}

// The backslash is escaped as well, as "\x5c", so different inputs never print alike.
std::string escaped(const std::string &text)
{
    std::string out;
    // Read as unsigned, the byte 0xc3 prints as "\xc3"; a negative char would be widened to eight
    // hex digits.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        }
    }
    return out;
}

} // namespace rixtest
