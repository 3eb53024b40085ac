// The content-stream reader against the PDF library's own content parser: both must read the
// same operators, operands and inline image data, and agree on whether the data needed repairs,
// for sound content, for hand-made damage, and for thousands of random mutations.
#include <cstring>
#include <random>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include "ContentMutation.h"
#include "ContentStreamTranscript.h"
#include "GOContentStreamParser.h"

namespace parser_test {
using namespace ContentStreamTranscript;

void ExpectSameReading(const std::string& content, GOContentStreamParser& parser) {
    const Transcript expected = LibraryRead(content);
    const Transcript actual = OwnRead(content, parser);
    EXPECT_EQ(actual.events, expected.events) << "content: " << content;
    EXPECT_EQ(actual.damaged, expected.damaged) << "content: " << content;
}

const std::vector<std::string>& Seeds() {
    static const std::vector<std::string> seeds = {
        "q 1 0 0 1 10 10 cm /G gs 0.5 w [2 1] 0 d 0 0 50 50 re W n 1 0 0 rg 0 0 m 10 10 l 20 0 30 10 40 0 c h B* Q\n"
        "BT /F1 12 Tf 10 TL 5 5 Td (abc) Tj [(d) -50 (e)] TJ (f) ' 1 2 (g) \" 4 Tr /F2 10 Tf <00010002> Tj ET\n",
        "/C cs 1 sc 0 0 5 5 re f /D CS 0.2 0.3 SCN 5 5 m 6 6 l S\n"
        "/OC /P BDC /Span << /ActualText (x) /Lang (en-US) >> BDC 0 0 1 1 re f EMC EMC BX 1 zz EX /MP MP /Tag << /A 1 >> DP\n",
        "q 10 0 0 10 0 0 cm BI /W 2 /H 2 /CS /G /BPC 8 ID abcd EI Q\n"
        "BI /W 4 /H 1 /BPC 8 /CS /RGB /L 12 ID \x01\x02EI\x80 EI\xff\x7f\x10 \nEI Q % comment\n(str\\051\\\n(nest)) Tj\n",
        "%!comment\r\n.5 -.5 +3 -0 1. -1. 007 /Name#20with#2Fhex /#41 [true false null] {} <4a 4B 5> Tj ( \\( \\) \\\\ \\n\\r\\t\\b\\f "
        "\\0\\01\\101\\1012 \\q \r\n ) Tj",
        "[ (a) 1 [ 2 << /K [3] >> ] ] TJ << /A /B /C >> BDC EMC << 1 2 /A 3 /A 4 >> DP",
    };
    return seeds;
}

// Content made of random tokens, good and bad, with random separators.
std::string TokenSoup(std::mt19937& rng) {
    static const char* tokens[] = {"[",   "]",    "<<",   ">>",    "{",     "}",          ")",   ">",
                                   "(s)", "<41>", "<4x>", "/N",    "/N#00", "/N#4",       "1",   "-2.5",
                                   ".",   "--1",  "true", "null",  "Tj",    "TJ",         "BI",  "ID",
                                   "EI",  "d0",   "\x01", "(open", "%c\n",  "9999999999", "/W 1"};
    static const char* separators[] = {" ", "", "\n", "\r\n", "\t"};
    std::string out;
    const int count = 1 + int(rng() % 40);
    for (int i = 0; i < count; ++i) {
        out += tokens[rng() % (sizeof tokens / sizeof tokens[0])];
        out += separators[rng() % (sizeof separators / sizeof separators[0])];
    }
    return out;
}
}  // namespace parser_test

using namespace parser_test;

TEST(ContentStreamParser, ReadsHandMadeContentAsTheLibraryDoes) {
    const std::vector<std::string> cases = {
        "",
        "   \n% only a comment",
        "1 2 3",                             // operands without an operator
        "--5 +.5 -. . 5. -5. +x 1.2.3 0 m",  // number forms and words that look like numbers
        "99999999999999999999 0 m",          // an integer beyond 64 bits stops the reading
        "-9223372036854775808 9223372036854775807 0 m 9223372036854775808 l",
        "/A#2 /B#4x /C#00 /D#41 /E# /F#4 /#20 / Tf",
        "(a\\101\\7b\\\nc\\\r\nd\re\r\nf) Tj (unterminated",
        "(nested (paren) \\) ) Tj",
        "<41 4 x> Tj <414> Tj <> Tj <4",
        "] } { >> > ) x",
        "[1 2 <<>> ] TJ [ 1 ] ] [ Tj ]",
        "[ ) ) ) ) ) ) ) 1 2 3 4 ] TJ",  // too many bad tokens in a row
        "[ ) ) ) 1 2 3 4 ) ) ) ] TJ",    // bad tokens with good ones between
        "<< /A 1 /A 2 >> DP << 1 /B >> DP << /K >> DP <<>> DP",
        "[ 1 2",  // an array left open at the end
        "BI /W 1 ID abcEI Q",
        "BI /W 1 ID a EI yy EI Q",
        "BI ID EI Q",
        "BI /W 1 ID",
        "BI /W 1 ID \x00\x01EI",
        "BI /W 1 ID xx EI \x01 EI Q",
        "BI /W 1 ID xx EI d0 EI Q",
        "BI /W 1 ID xx EI EI \x01 zz EI",
        "BI /W 1 ID xx EI ) n EI q",
        "true false null 1 Tj",
        std::string("0 0 m\0 1 1 l", 12),
        "1 0 0 1 0 0 cm\fq\vQ",
    };
    GOContentStreamParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c);
        ExpectSameReading(c, parser);
    }
}

TEST(ContentStreamParser, ReadsLargeDictionariesAsTheLibraryDoes) {
    GOContentStreamParser parser;
    for (bool repeat : {false, true}) {
        std::string content = "/Tag <<";
        for (int i = 0; i < 100; ++i) content += " /K" + std::to_string(i) + " " + std::to_string(i);
        if (repeat) content += " /K7 1";
        ExpectSameReading(content + " >> DP", parser);
    }
}

TEST(ContentStreamParser, ReadsDeepNestingAsTheLibraryDoes) {
    GOContentStreamParser parser;
    for (int depth : {498, 499, 500, 501, 502, 5000}) {
        SCOPED_TRACE(depth);
        ExpectSameReading(std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']') + " TJ 0 g", parser);
        ExpectSameReading(std::string(size_t(depth), '[') + " 0 g", parser);
    }
}

TEST(ContentStreamParser, ReadsMutatedContentAsTheLibraryDoes) {
    const int kRounds = std::getenv("PARSER_TEST_ROUNDS") ? std::atoi(std::getenv("PARSER_TEST_ROUNDS")) : 1500;
    std::mt19937 rng(20261213);
    GOContentStreamParser parser;
    int rounds = 0;
    for (const auto& seed : Seeds()) {
        ExpectSameReading(seed, parser);
        for (int round = 0; round < kRounds; ++round, ++rounds) {
            const std::string content = MutateContent(seed, rng, true);
            ExpectSameReading(content, parser);
            if (HasFailure()) return;  // one reported difference is enough to go on with
        }
    }
    for (int round = 0; round < kRounds; ++round) {
        ExpectSameReading(TokenSoup(rng), parser);
        if (HasFailure()) return;
    }
    EXPECT_GT(rounds, 0);
}

namespace parser_test {
// Operators with their operands' types and values, and inline image data, as read.
struct Collected : GOContentStreamParser::Handler {
    std::vector<std::string> ops;
    std::vector<std::string> data;
    std::string operands;
    void Operator(std::string_view op, const GOContentStreamParser::Operands& o) override {
        ops.emplace_back(op);
        for (size_t i = 0; i < o.size(); ++i) {
            const auto& item = o[i];
            if (o.IsNumber(i))
                operands += std::to_string(o.Number(i)) + (item.type == GOContentStreamParser::kInteger ? "i " : "r ");
            else
                operands += "[" + std::string(o.Text(item)) + "] ";
        }
    }
    void InlineImageData(std::string_view d) override { data.emplace_back(d); }
};
}  // namespace parser_test

TEST(ContentStreamParser, GivesNumbersAsValuesAndNamesAndStringsDecoded) {
    struct Case {
        std::string content;
        std::string operands;
    };
    const std::vector<Case> cases = {
        {"1 -2 +3 .5 -.25 4. 0 op", "1.000000i -2.000000i 3.000000i 0.500000r -0.250000r 4.000000r 0.000000i "},
        {"/A#20B /#2F / (a\\\\b\\(c\\)) <48 65 6C 6C 6F> <7> op", "[A B] [/] [] [a\\b(c)] [Hello] [p] "},
        {"(line\\r\\nend\\\n\\101\\60x\r\nz) op", "[line\r\nendA0x\nz] "},
        {"( (nested) ) op", "[ (nested) ] "},
    };
    GOContentStreamParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        parser_test::Collected collected;
        parser.Parse(c.content, collected);
        EXPECT_EQ(collected.ops, std::vector<std::string>{"op"});
        EXPECT_EQ(collected.operands, c.operands);
        EXPECT_FALSE(parser.IsDamaged());
    }
}

// Inline image data may hold "EI" themselves: the data length of the image dictionary (/L or
// /Length) picks the EI after the data; without it (or when it does not lead to an EI), the
// first EI followed by what reads as content ends the data.
TEST(ContentStreamParser, FindsTheEndOfInlineImageData) {
    struct Case {
        std::string content;
        std::string data;
        std::vector<std::string> ops;
    };
    // Data whose inner EI is followed by what reads as content.
    const std::string binary("1 EI 0 0 m", 10);
    const std::vector<Case> cases = {
        {"BI /W 1 ID abc EI Q", "abc ", {"BI", "ID", "EI", "Q"}},
        {"BI /W 10 /L 10 ID " + binary + "\nEI Q", binary + "\n", {"BI", "ID", "EI", "Q"}},
        {"BI /W 10 /Length 10 ID " + binary + " EI Q", binary + " ", {"BI", "ID", "EI", "Q"}},
        // Without the length, the inner EI ends the data.
        {"BI /W 10 ID " + binary + " EI Q", "1 ", {"BI", "ID", "EI", "m", "EI", "Q"}},
        // A wrong length falls back to the search, which takes the first EI followed by content.
        {"BI /W 8 /L 3 ID ab EI Q", "ab ", {"BI", "ID", "EI", "Q"}},
        // An EI followed by binary bytes is part of the data.
        {"BI /W 1 ID a EI \x01\x02 EI Q", "a EI \x01\x02 ", {"BI", "ID", "EI", "Q"}},
    };
    GOContentStreamParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        parser_test::Collected collected;
        parser.Parse(c.content, collected);
        EXPECT_EQ(collected.ops, c.ops);
        ASSERT_EQ(collected.data.size(), 1u);
        EXPECT_EQ(ContentStreamTranscript::Hex(collected.data[0]), ContentStreamTranscript::Hex(c.data));
        EXPECT_FALSE(parser.IsDamaged());
    }
}

// Data with very many EI candidates, each followed by a string left open, are read in linear
// time: the search goes on after what a look at a candidate read, and ends with the first EI.
TEST(ContentStreamParser, ManyInlineImageEndCandidatesAreLookedAtOnce) {
    std::string content = "BI /W 1 ID x ";
    for (int i = 0; i < 100000; ++i) content += "EI (";
    content += "EI Q";
    GOContentStreamParser parser;
    parser_test::Collected collected;
    parser.Parse(content, collected);
    EXPECT_EQ(collected.ops, (std::vector<std::string>{"BI", "ID", "EI"}));
    EXPECT_EQ(collected.data, std::vector<std::string>{"x "});
    EXPECT_TRUE(parser.IsDamaged());  // the open string after the EI
    parser_test::ExpectSameReading(content, parser);
}

// Inline image data without an EI end the reading, as damage.
TEST(ContentStreamParser, InlineImageWithoutEndIsDamage) {
    GOContentStreamParser parser;
    parser_test::Collected collected;
    parser.Parse("q BI /W 1 ID abc Q", collected);
    EXPECT_EQ(collected.ops, (std::vector<std::string>{"q", "BI", "ID"}));
    EXPECT_TRUE(collected.data.empty());
    EXPECT_TRUE(parser.IsDamaged());
}

// Literal strings are copied in runs up to the next byte that needs a look: such a byte at
// every place of strings shorter and longer than the runs looked at, read as the library reads.
TEST(ContentStreamParser, LiteralStringsReadAlikeWhereverTheirEscapesStand) {
    const char* specials[] = {"\\)", "\\(", "\\\\", "\\n", "\\101", "\\\n", "(x)", "\r", "\r\n", "\n", ")"};
    GOContentStreamParser parser;
    for (const char* special : specials) {
        for (size_t length = 0; length <= 40; ++length) {
            for (size_t at = 0; at <= length; ++at) {
                std::string text;
                for (size_t i = 0; i < length; ++i) text.push_back(char('a' + i % 26));
                text.insert(at, special);
                ExpectSameReading("(" + text + ") Tj 1 w", parser);
                ExpectSameReading("(" + text, parser);  // not closed
                if (HasFailure()) return;
            }
        }
    }
}

// Read as viewers read: an operator whose operands could not be read is left out and the
// reading goes on with the next token; an integer beyond 64 bits is a real; only a string,
// array, dictionary or inline image left open at the end leaves the rest unread.
TEST(ContentStreamParser, ReadsOnPastWhatItCannotRead) {
    const std::string huge = "99999999999999999999999999";
    struct Case {
        std::string content;
        std::vector<std::string> ops;  // the operators handed over, in order
        size_t dropped;
        const char* first;  // the first operator left out
        bool damaged;
        bool incomplete;
    };
    const std::vector<Case> cases = {
        {huge + " w 0 0 m", {"w", "m"}, 0, "", false, false},
        {"-" + huge + " w 0 0 m", {"w", "m"}, 0, "", false, false},
        {"/P << /x " + huge + " >> BDC EMC", {"BDC", "EMC"}, 0, "", false, false},
        {"[1 " + huge + "] 0 d", {"d"}, 0, "", false, false},
        {"1 ) w 0 0 m", {"m"}, 1, "w", true, false},
        {"] 0 g 1 w", {"w"}, 1, "g", true, false},
        {"[ (a) } ] TJ 0 g", {"g"}, 1, "TJ", true, false},
        {"<4x> Tj 1 w <41> Tj", {"w", "Tj"}, 1, "Tj", true, false},
        {"/A#00 Tf (x) Tj", {"Tj"}, 1, "Tf", true, false},
        {"<< 1 /B >> DP 1 w", {"w"}, 1, "DP", true, false},
        {"1 ) w 2 ) J 0 j", {"j"}, 2, "w", true, false},
        // Repairs that leave the operand readable keep the operator.
        {"/A#2 Tf 1 w", {"Tf", "w"}, 0, "", true, false},
        {"<< /A 1 /A 2 >> DP", {"DP"}, 0, "", true, false},
        // What is left open swallows the rest.
        {"<< /a 1 BT /F1 24 Tf 72 700 Td (HIDDEN) Tj ET", {}, 0, "", true, true},
        {"0 g [ 1 2 (x) Tj", {"g"}, 0, "", true, true},
        {"(abc) Tj (open 1 w", {"Tj"}, 0, "", true, true},
        {"<41> Tj <4142", {"Tj"}, 0, "", true, true},
        {"q BI /W 1 ID abc Q", {"q", "BI", "ID"}, 0, "", true, true},
        // Operands without an operator are no damage.
        {"1 2 3", {}, 0, "", false, false},
    };
    GOContentStreamParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        parser_test::Collected collected;
        ASSERT_NO_THROW(parser.Parse(c.content, collected));
        EXPECT_EQ(collected.ops, c.ops);
        EXPECT_EQ(parser.GetDroppedCount(), c.dropped);
        EXPECT_EQ(parser.IsDamaged(), c.damaged) << parser.GetDamage();
        EXPECT_EQ(parser.IsIncomplete(), c.incomplete) << parser.GetIncompleteness();
        EXPECT_EQ(parser.GetFirstDropped(), c.first);
    }
}

// An integer beyond 64 bits is a real of its value, written as it was; one inside 64 bits
// stays an integer.
TEST(ContentStreamParser, IntegersBeyondSixtyFourBitsAreReals) {
    struct Case {
        std::string content;
        std::string operands;
    };
    const std::vector<Case> cases = {
        {"9223372036854775807 op", "9223372036854775808.000000i "},
        {"-9223372036854775808 op", "-9223372036854775808.000000i "},
        {"9223372036854775808 op", "9223372036854775808.000000r "},
        {"-9223372036854775809 op", "-9223372036854775808.000000r "},
        {"+100000000000000000000 op", "100000000000000000000.000000r "},
    };
    GOContentStreamParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        parser_test::Collected collected;
        parser.Parse(c.content, collected);
        EXPECT_EQ(collected.ops, std::vector<std::string>{"op"});
        EXPECT_EQ(collected.operands, c.operands);
        EXPECT_FALSE(parser.IsDamaged());
    }
    // The library-compatible reading stops there, as the library does.
    parser.SetLibraryCompatible(true);
    parser_test::Collected collected;
    EXPECT_THROW(parser.Parse("1 w 9223372036854775808 w 2 w", collected), std::range_error);
    EXPECT_EQ(collected.ops, std::vector<std::string>{"w"});
}
