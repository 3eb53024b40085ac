#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GEncoding.h"
#include "GException.h"
#include "GName.h"
#include "GString.h"

TEST(GString, Utf8RoundTripAndEncodings) {
    GString s("Grüße € \xF0\x9F\x98\x80");
    EXPECT_EQ(s.GetUTF8(), "Grüße € \xF0\x9F\x98\x80");
    GBuffer ansi;
    EXPECT_EQ(GString("Grüße €").GetBuffer(ansi, GWinAnsiEncoding::GetInstance()), 1);
    EXPECT_EQ(ansi.Str(),
              "Gr\xFC\xDF"
              "e \x80");
    GBuffer ascii;
    EXPECT_EQ(GString("Grüße").GetBuffer(ascii, GASCIIEncoding::GetInstance()), 0);
    EXPECT_EQ(GString(GBuffer("\xFE\xFF\x00\x41\x20\xAC", 6), GUnicodeEncoding::GetInstance()).GetUTF8(), "A€");
}

// UTF-16 to UTF-8 around the end of ASCII, at the ends of the two- and three-byte forms, and
// with surrogates paired, alone or cut off at the end (each lone one a replacement character).
TEST(GString, Utf16ToUtf8AtTheFormBoundariesAndWithLoneSurrogates) {
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"plain ASCII", "plain ASCII"},
        {u"\u007F\u0080", "\x7F\xC2\x80"},
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {u"a\xD83D\xDE00z", "a\xF0\x9F\x98\x80z"},
        {u"\xD83Dz", "\xEF\xBF\xBDz"},
        {u"z\xDE00", "z\xEF\xBF\xBD"},
        {u"z\xD83D", "z\xEF\xBF\xBD"},
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GUTF16ToUTF8(c.in), c.out) << c.out;
        // Well-formed text comes back as it was.
        if (c.out.find("\xEF\xBF\xBD") == std::string::npos) EXPECT_EQ(GUTF8ToUTF16(c.out), c.in) << c.out;
    }
}

// UTF-8 to UTF-16 with the text before, at and after a multi-byte or malformed sequence:
// each malformed sequence (cut off, overlong, an encoded surrogate, a stray continuation byte)
// is one replacement character, and the ASCII around it is kept as it is.
TEST(GString, Utf8ToUtf16AroundMultiByteAndMalformedSequences) {
    const std::string longAscii(100, 'x');
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"", u""},
        {"plain ASCII", u"plain ASCII"},
        {"ab\xC3\xA9", u"ab\u00E9"},
        {"\xC3\xA9z", u"\u00E9z"},
        {"\x7F\xC2\x80", u"\u007F\u0080"},
        {"ab\xF0\x9F\x98\x80", u"ab\xD83D\xDE00"},
        {"ab\xC3", u"ab\uFFFD"},
        {"ab\xE2\x82", u"ab\uFFFD\uFFFD"},
        {"ab\xC0\xAFz", u"ab\uFFFDz"},
        {"ab\xED\xA0\x80z", u"ab\uFFFDz"},
        {"ab\x80z", u"ab\uFFFDz"},
        {"\xFF" "ab", u"\uFFFDab"},
        {longAscii + "\xE2\x82\xAC" + longAscii, std::u16string(100, u'x') + u"\u20AC" + std::u16string(100, u'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GUTF8ToUTF16(c.in), c.out) << c.in;
        EXPECT_EQ(GString(c.in).GetUnicode(), c.out) << c.in;
    }
}

TEST(GString, SubstituteParams) {
    GString t("%1 of %2 (%3) %4");
    t.SubstituteParams(GString("one"), GString("two"), GString("three"));
    EXPECT_EQ(t.GetUTF8(), "one of two (three) %4");
}

TEST(GString, Numbers) {
    bool ok = false;
    EXPECT_EQ(GString(" 42 ").GetInt32(&ok), 42);
    EXPECT_TRUE(ok);
    GString("4x").GetInt32(&ok);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(GString("0,5").GetReal(), 0.5);
    EXPECT_EQ(GString(0.14).GetUTF8(), "0.14");
}

TEST(GName, InternedAcrossConstruction) {
    static const GName kConstant("com.valtri.environment.tarvextask");
    std::string runtime = std::string("com.valtri.") + "environment.tarvextask";
    EXPECT_EQ(kConstant, GName(runtime));
    EXPECT_NE(GName("a"), GName("A"));
}

TEST(GName, ATextBufferUsedAgainNamesWhatItHoldsNow) {
    // One buffer, named with each text in turn and again: a name follows the bytes the
    // buffer holds when it is made, never what the same address held before.
    char buffer[16];
    const char* const texts[] = {"Type", "Subtype", "", "Type", "Typ", "Subtype"};
    std::vector<GName> names;
    for (const char* text : texts) {
        std::strcpy(buffer, text);
        names.emplace_back(static_cast<const char*>(buffer));
        EXPECT_EQ(names.back(), GName(std::string(text))) << text;
        EXPECT_EQ(names.back().Str(), text);
    }
    EXPECT_EQ(names[0], names[3]);
    EXPECT_NE(names[0], names[4]);
    EXPECT_EQ(names[2], GName());
    // A string literal named many times is the same name, also made from its bytes elsewhere.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GName("MajorVersion"), GName(std::string("Major") + "Version"));
}

TEST(GException, PooledTextWithParameters) {
    GException e(kGErrFileNotFound, std::vector<GString>{GString("/x.pdf")});
    EXPECT_EQ(e.GetDescription().GetUTF8(), "The file \"/x.pdf\" does not exist.");
    EXPECT_STREQ(e.what(), "The file \"/x.pdf\" does not exist.");
    GLngString lng(4380108, {GString("a"), GString("b")});
    GLngString back;
    ASSERT_TRUE(back.FromString(lng.ToString()));
    EXPECT_EQ(back.GetID(), 4380108);
    ASSERT_EQ(back.GetParams().size(), 2u);
    EXPECT_EQ(back.GetParams()[1].GetUTF8(), "b");
}

TEST(GException, ABracedListOfOneTextIsAParameterNotTheDescription) {
    GException one(kGErrFileNotFound, {GString("/x.pdf")});
    EXPECT_EQ(one.GetDescription().GetUTF8(), "The file \"/x.pdf\" does not exist.");
    ASSERT_EQ(one.GetParams().size(), 1u);
    GException described(kGErrFileNotFound, GString("own text"));
    EXPECT_EQ(described.GetDescription().GetUTF8(), "own text");
    EXPECT_TRUE(described.GetParams().empty());
}
