#include <cfenv>
#include <cstring>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "GOColor.h"
#include "GOForm.h"
#include "GOPageSignature.h"
#include "GOPath.h"
#include "GOText.h"

namespace {
std::string SignaturePage() {
    PdfBuilder pdf;
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f 2 2 3 3 re f");
    pdf.AddPage(
        "/MediaBox [0 0 200 200] /Resources << /Font << /F " + ContentBuilder::StandardFont("Helvetica") +
            " >> /XObject << /X " + std::to_string(form) + " 0 R >> >>",
        "BT /F 12 Tf 10 150 Td (First) Tj ET 0 0 20 20 re f q 1 0 0 1 50 50 cm /X Do Q BT /F 12 Tf 10 120 Td (Second) Tj ET 100 100 5 5 re f");
    return pdf.Build();
}

// The same double, bit for bit (negative zero apart from zero).
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Adds box values of every kind a page holds: halves of a thousandth (multiples of 1/16) and
// their neighbours at sizes up to `largest`, then `count` each of coordinates, coordinates
// scaled by 2^-40 to 2^maxExponent, and coordinates on sixteenths.
void AddBoxValueSamples(std::vector<double>& values, double largest, int maxExponent, int count, uint64_t seed) {
    for (double scale = 1; scale < largest; scale *= 7.3) {
        const double half = std::floor(scale) + 0.0625 * double(int(scale) % 16);
        values.insert(values.end(), {half, -half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)});
    }
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> coordinate(-2000.0, 2000.0);
    std::uniform_int_distribution<int> exponent(-40, maxExponent);
    for (int i = 0; i < count; ++i) {
        values.push_back(coordinate(random));
        values.push_back(std::ldexp(coordinate(random), exponent(random)));
        values.push_back(std::round(coordinate(random) * 16) / 16);
    }
}
}  // namespace

TEST_F(ContentTest, PageSignaturesFindObjectsAfterChanges) {
    auto q = OpenBytes(SignaturePage());
    auto before = Interpret(*q);
    const GOPageSignature stored(*before, {GRect(150, 150, 170, 170)});
    // Page-wide numbering: the form's two squares follow the form.
    ASSERT_EQ(stored.GetCount(), 8);
    EXPECT_TRUE(stored.GetEntry(3).classBits & GOClassBits::kPath);
    GRect box;
    ASSERT_TRUE(stored.GetBoxAtIndex(3, box));
    EXPECT_EQ(box, GRect(50, 50, 60, 60));
    EXPECT_EQ(stored.GetEntry(7).kind, GOPageSignature::eAnnotation);

    // Change the page: a new object in front, the first text removed, the last square recoloured.
    auto now = Interpret(*q);
    auto texts = All<GOText>(*now);
    now->Remove(texts[0]);
    auto squares = All<GOPath>(*now);
    squares.back()->SetFillColor(GOColorSpec(GOColorSpaceResource::GetDeviceRGB(), GORGBValue(1, 0, 0)));
    auto extra = std::make_unique<GOPath>();
    GOSubPath sp;
    sp.SetRect(1, 1, 1, 1);
    extra->AddSubPath(sp);
    extra->SetFillType(GOPathBase::eNonZero);
    now->Insert(0, std::move(extra));
    const GOPageSignature present(*now, {GRect(150, 150, 170, 170)});

    // Through storage and back.
    const GOPageSignature restored = GOPageSignature::Deserialize(stored.Serialize());
    ASSERT_TRUE(restored.IsValid());
    ASSERT_EQ(restored.GetCount(), stored.GetCount());
    std::multimap<long, long> map;
    ASSERT_TRUE(GOPageSignature::Match(restored, present, map));
    auto at = [&map](long s) {
        auto it = map.find(s);
        return it == map.end() ? -1L : it->second;
    };
    EXPECT_EQ(at(0), -1);  // the removed text
    EXPECT_EQ(present.GetObjectAtIndex(at(1)), squares[0]);
    EXPECT_EQ(present.GetObjectAtIndex(at(5)), All<GOText>(*now)[0]);
    EXPECT_EQ(present.GetObjectAtIndex(at(6)), squares.back());  // found by its box
    EXPECT_EQ(at(7), present.GetCount() - 1);                    // the annotation
    EXPECT_EQ(present.GetObjectAtIndex(at(7)), nullptr);
    EXPECT_EQ(restored.GetObjectAtIndex(0), nullptr);
}

TEST_F(ContentTest, DamagedSignaturesAreInvalid) {
    for (const char* text : {"", "PS1", "PS1 2\n0 4 5 1 0 0 1 1\n", "XX 0\n", "PS1 -1\n", "PS1 1\n7 4 5 1 0 0 1 1\n"}) {
        SCOPED_TRACE(text);
        const GOPageSignature sig = GOPageSignature::Deserialize(GBuffer(text));
        EXPECT_FALSE(sig.IsValid());
        std::multimap<long, long> map;
        EXPECT_FALSE(GOPageSignature::Match(sig, sig, map));
        EXPECT_TRUE(map.empty());
    }
    EXPECT_TRUE(GOPageSignature::Deserialize(GBuffer("PS1 0\n")).IsValid());
}

// The stored form writes each entry in printf's notation (%d %u %llu %d and four %.3f), whole,
// whatever the size of the box's values, so that what is read back is what was stored.
TEST_F(ContentTest, StoredSignaturesWriteEachEntryWhole) {
    // Entries as read: kind classBits key hasBox left bottom right top.
    const char* const lines[] = {
        "0 4 5 1 0 0 1 1",
        "1 0 18446744073709551615 1 -0.0005 0.0015 2.0625 1e-9",
        "0 4294967295 7 0 -0 0.1 0.2 0.3",
        "0 1 2 1 123456.78949 -98765.4321 0.0004999 1.0005",
        "0 1 2 1 -1e300 -1.7976931348623157e308 1e300 1.7976931348623157e308",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const GOPageSignature read = GOPageSignature::Deserialize(GBuffer(std::string("PS1 1\n") + line + "\n"));
        ASSERT_TRUE(read.IsValid());
        const GOPageSignature::Entry& e = read.GetEntry(0);
        std::vector<char> expected(4096);
        std::snprintf(expected.data(), expected.size(), "PS1 1\n%d %u %llu %d %.3f %.3f %.3f %.3f\n", int(e.kind),
                      e.classBits, static_cast<unsigned long long>(e.key), e.hasBox ? 1 : 0, e.box.left, e.box.bottom,
                      e.box.right, e.box.top);
        const GBuffer stored = read.Serialize();
        EXPECT_EQ(stored.Str(), std::string(expected.data()));
        const GOPageSignature back = GOPageSignature::Deserialize(stored);
        ASSERT_TRUE(back.IsValid());
        EXPECT_EQ(back.GetEntry(0).key, e.key);
        EXPECT_EQ(back.GetEntry(0).classBits, e.classBits);
    }
}

// The compact form that a run keeps reads back to the very entries the text form reads back
// to (the boxes bit for bit); values it cannot hold exactly leave the signature in the text
// form; damaged compact bytes read as an invalid signature.
TEST_F(ContentTest, CompactSignaturesReadBackAsTheTextDoes) {
    auto q = OpenBytes(SignaturePage());
    auto content = Interpret(*q);
    const GOPageSignature page(*content, {GRect(150.25, 150.5, 170.125, 170.0625)});
    const GOPageSignature odd = GOPageSignature::Deserialize(GBuffer(
        "PS1 5\n0 4 5 1 0 0 1 1\n1 0 18446744073709551615 1 -0.0005 0.0015 2.0625 1e-9\n"
        "0 4294967295 7 0 -0 0.1 0.2 0.3\n0 1 2 1 123456.78949 -98765.4321 0.0004999 1.0005\n"
        "0 1 2 1 9007199254740.991 -9007199254740.991 1e-3 -1e-3\n"));
    const GOPageSignature huge = GOPageSignature::Deserialize(GBuffer("PS1 1\n0 1 2 1 9007199254740.992 0 0 0\n"));
    const GOPageSignature empty = GOPageSignature::Deserialize(GBuffer("PS1 0\n"));
    struct Case {
        const char* name;
        const GOPageSignature& signature;
        bool compact;
    } cases[] = {{"a page", page, true}, {"odd values", odd, true}, {"beyond the compact form", huge, false},
                 {"no entries", empty, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.signature.IsValid());
        const GBuffer text = c.signature.Serialize();
        const GBuffer compact = c.signature.SerializeCompact();
        EXPECT_EQ(compact.Str().compare(0, 3, c.compact ? "PS2" : "PS1"), 0);
        if (c.signature.GetCount() > 2) EXPECT_LT(compact.GetSize() * 2, text.GetSize());
        EXPECT_EQ(GOPageSignature::StoredCount(compact), GOPageSignature::StoredCount(text));
        const GOPageSignature fromText = GOPageSignature::Deserialize(text);
        const GOPageSignature fromCompact = GOPageSignature::Deserialize(compact);
        ASSERT_TRUE(fromCompact.IsValid());
        ASSERT_EQ(fromCompact.GetCount(), fromText.GetCount());
        for (long i = 0; i < fromText.GetCount(); ++i) {
            const GOPageSignature::Entry &a = fromText.GetEntry(i), &b = fromCompact.GetEntry(i);
            EXPECT_EQ(a.kind, b.kind) << i;
            EXPECT_EQ(a.classBits, b.classBits) << i;
            EXPECT_EQ(a.key, b.key) << i;
            EXPECT_EQ(a.hasBox, b.hasBox) << i;
            EXPECT_TRUE(SameBits(a.box.left, b.box.left) && SameBits(a.box.bottom, b.box.bottom) &&
                        SameBits(a.box.right, b.box.right) && SameBits(a.box.top, b.box.top))
                << i;
        }
    }
    // Damaged: cut anywhere, a byte too many, flags that name no kind.
    const std::string compact = page.SerializeCompact().Str();
    for (size_t n = 0; n < compact.size(); ++n)
        EXPECT_FALSE(GOPageSignature::Deserialize(GBuffer(compact.substr(0, n))).IsValid()) << n;
    EXPECT_FALSE(GOPageSignature::Deserialize(GBuffer(compact + "x")).IsValid());
    std::string flags = compact;
    flags[4] = char(4);  // the first entry's flags (after "PS2" and a one-byte count)
    EXPECT_FALSE(GOPageSignature::Deserialize(GBuffer(flags)).IsValid());
}

// The compact form holds each box value as the thousandths the text form writes: over many
// values (coordinates, halves of a thousandth and their neighbours, negative zero and tiny
// values, the largest it holds), signatures of both forms read back to the same boxes, bit for
// bit; a value past what it holds keeps the signature in the text form.
TEST(PageSignatureBoxValues, CompactFormHoldsTheTextsThousandths) {
    std::vector<double> values = {0.0, -0.0, 0.0005, -0.0005, 0.0015, -0.0004999, 1e-300, -1e-320, 595.276, -841.89,
                                  2.0625, 9007199254740.991, -9007199254740.991};
    AddBoxValueSamples(values, 1e12, 31, 40000, 11);
    while (values.size() % 4) values.push_back(1.5);
    std::string text = "PS1 " + std::to_string(values.size() / 4) + "\n";
    char line[200];
    for (size_t i = 0; i < values.size(); i += 4) {
        std::snprintf(line, sizeof line, "0 1 %zu 1 %.17g %.17g %.17g %.17g\n", i, values[i], values[i + 1],
                      values[i + 2], values[i + 3]);
        text += line;
    }
    const GOPageSignature signature = GOPageSignature::Deserialize(GBuffer(text));
    ASSERT_TRUE(signature.IsValid());
    const GBuffer compact = signature.SerializeCompact();
    ASSERT_EQ(compact.Str().compare(0, 3, "PS2"), 0);
    const GOPageSignature fromText = GOPageSignature::Deserialize(signature.Serialize());
    const GOPageSignature fromCompact = GOPageSignature::Deserialize(compact);
    ASSERT_TRUE(fromText.IsValid());
    ASSERT_TRUE(fromCompact.IsValid());
    ASSERT_EQ(fromCompact.GetCount(), fromText.GetCount());
    size_t differing = 0;
    for (long i = 0; i < fromText.GetCount(); ++i) {
        const GRect &a = fromText.GetEntry(i).box, &b = fromCompact.GetEntry(i).box;
        if (!(SameBits(a.left, b.left) && SameBits(a.bottom, b.bottom) && SameBits(a.right, b.right) &&
              SameBits(a.top, b.top)) &&
            ++differing <= 5)
            ADD_FAILURE() << "entry " << i << ": " << a.left << " " << a.bottom << " " << a.right << " " << a.top
                          << " read back as " << b.left << " " << b.bottom << " " << b.right << " " << b.top;
    }
    EXPECT_EQ(differing, 0u);
    // Just past what the compact form holds, and values the text form writes otherwise.
    for (const char* beyond : {"9007199254740.992", "1e15", "-1e300", "inf", "nan"}) {
        SCOPED_TRACE(beyond);
        const GOPageSignature one =
            GOPageSignature::Deserialize(GBuffer(std::string("PS1 1\n0 1 2 1 0 ") + beyond + " 0 0\n"));
        if (!one.IsValid()) continue;  // the text form does not read it either
        EXPECT_EQ(one.SerializeCompact().Str().compare(0, 3, "PS1"), 0);
    }
}

// A text's entry is keyed by the text its font decodes: texts of the same codes in fonts of
// other encodings differ, texts of other codes that decode to the same text agree, whatever the
// order in which the signature meets the fonts. (Helvetica's A and B are equally wide, so the
// first four texts have the same box and only the decoded text tells their keys apart.)
TEST_F(ContentTest, SignatureKeysFollowTheDecodedText) {
    const std::string swapped =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /B /A] >> >>";
    const std::string unmapped = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences "
                                 "[65 /glyphNobodyKnows /B] >> >>";
    auto* c = InterpretOnePage(
        "/Font << /F " + ContentBuilder::StandardFont("Helvetica") + " /S " + swapped + " /U " + unmapped + " >>",
        "BT /S 12 Tf 10 100 Td (BAAB) Tj ET BT /F 12 Tf 10 100 Td (ABBA) Tj ET BT /S 12 Tf 10 100 Td (ABBA) Tj ET "
        "BT /F 12 Tf 10 100 Td (BAAB) Tj ET BT /U 12 Tf 10 100 Td (ABBA) Tj ET BT /U 12 Tf 10 100 Td (ABBA) Tj ET");
    const GOPageSignature sig(*c);
    ASSERT_EQ(sig.GetCount(), 6);
    for (long i = 1; i < 4; ++i) {
        ASSERT_TRUE(sig.GetEntry(i).hasBox);
        EXPECT_EQ(sig.GetEntry(i).box, sig.GetEntry(0).box) << i;
    }
    struct Case {
        long a, b;
        bool same;
    };
    const Case cases[] = {
        {0, 1, true},   // "ABBA" in either font
        {1, 2, false},  // the same codes decode to "ABBA" and "BAAB"
        {2, 3, true},   // "BAAB" in either font
        {0, 3, false},
        {4, 5, true},   // a glyph without a character decodes the same each time
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.a) + " " + std::to_string(k.b));
        EXPECT_EQ(sig.GetEntry(k.a).key == sig.GetEntry(k.b).key, k.same);
    }
}

// Simple fonts whose ToUnicode maps a code to two characters: texts of the same decoded text
// have the same key, whether a code of several characters comes first, last or not at all,
// and texts of other decoded texts have other keys. (All the fonts give every code the same
// width, so that texts of as many codes have the same box and only the text tells them apart.)
TEST_F(ContentTest, SignatureKeysFollowCodesOfSeveralCharacters) {
    PdfBuilder pdf;
    auto font = [&](const std::string& toUnicode) {
        std::string widths;
        for (int code = 65; code <= 102; ++code) widths += " 500";
        std::string dict = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 102 /Widths [" +
                           widths + " ]";
        if (!toUnicode.empty()) {
            const int cmap = pdf.AddStream("", "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar " +
                                                   toUnicode + " endbfchar");
            dict += " /ToUnicode " + std::to_string(cmap) + " 0 R";
        }
        return pdf.AddObject(dict + " >>");
    };
    const int plain = font("");
    const int fi = font("<41> <00660069>");  // A reads "fi"
    const int iB = font("<42> <00690042>");  // B reads "iB"
    struct Text {
        const char* font;
        const char* codes;
        std::u16string decoded;
    };
    const Text texts[] = {
        {"L", "AB", u"fiB"},   // 0: several characters first
        {"M", "fB", u"fiB"},   // 1: several characters last
        {"P", "fB", u"fB"},    // 2
        {"L", "BA", u"Bfi"},   // 3
        {"M", "Bf", u"iBf"},   // 4
        {"L", "BB", u"BB"},    // 5: a font with codes of several characters, none shown
        {"P", "BB", u"BB"},    // 6
        {"L", "AA", u"fifi"},  // 7
        {"M", "BB", u"iBiB"},  // 8
    };
    std::string content;
    for (const Text& t : texts) content += std::string("BT /") + t.font + " 12 Tf 10 100 Td (" + t.codes + ") Tj ET ";
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /Font << /P " + std::to_string(plain) + " 0 R /L " +
                    std::to_string(fi) + " 0 R /M " + std::to_string(iB) + " 0 R >> >>",
                content);
    auto* c = InterpretBuilt(pdf);
    const auto shown = All<GOTextBase>(*c);
    const size_t n = std::size(texts);
    ASSERT_EQ(shown.size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(shown[i]->GetString().GetUnicode(), texts[i].decoded) << i;
    const GOPageSignature sig(*c);
    ASSERT_EQ(size_t(sig.GetCount()), n);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b) {
            SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
            ASSERT_EQ(sig.GetEntry(long(a)).box, sig.GetEntry(long(b)).box);
            EXPECT_EQ(sig.GetEntry(long(a)).key == sig.GetEntry(long(b)).key, texts[a].decoded == texts[b].decoded);
        }
}

// A box value of the stored form is written as std::to_chars writes it in fixed form with three
// decimals, for every kind of double: exact halves of a thousandth (multiples of 1/16, rounded
// to even), values just beside them, negative zero and small negatives, the largest values of
// the quick path and past it, and values that are no number.
TEST(PageSignatureBoxValues, AreWrittenAsTheFixedFormWritesThem) {
    auto reference = [](double v) {
        char buf[400];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3).ptr);
    };
    auto written = [](double v) {
        char buf[400];
        return std::string(buf, GOPageSignature::WriteBoxValue(buf, buf + sizeof buf, v));
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.0625,
                                  -0.0625,
                                  0.1875,
                                  2.5625,
                                  -7.4375,
                                  0.0005,
                                  -0.0004,
                                  0.9995,
                                  1e-300,
                                  -1e-320,
                                  595.276,
                                  841.89,
                                  999999999999999.9,
                                  1e15,
                                  -1e15,
                                  123456789012345.6,
                                  1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Halves of a thousandth and their neighbours over a range of sizes, and values a page box
    // holds: sums and products of coordinates and font sizes.
    AddBoxValueSamples(values, 1e14, 60, 200000, 7);
    // In every rounding direction of the arithmetic (the quick path rounds otherwise where
    // that is not to the nearest).
    for (const int direction : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(direction);
        std::vector<std::pair<std::string, std::string>> found;
        ASSERT_EQ(std::fesetround(direction), 0);
        for (const double v : values) {
            std::string w = written(v), r = reference(v);
            if (w != r && found.size() < 5) found.emplace_back(std::move(r), std::move(w));
        }
        std::fesetround(FE_TONEAREST);
        for (const auto& [r, w] : found) ADD_FAILURE() << "value " << r << " written as " << w;
        EXPECT_TRUE(found.empty());
    }
}
