#include <gtest/gtest.h>

#include "GStringPool.h"

namespace {

// Ids of a range no layer uses; each test case runs in a process of its own.
const GStringPoolEntry kFirstTable[] = {{91000001, "Caf\xe9"}, {91000002, "first"}, {91000003, "kept"}};
const GStringPoolEntry kSecondTable[] = {{91000002, "second"}, {91000004, "new"}};

std::string Text(int32_t id) {
    return GStringPool::GetInstance().GetString(GBuffer("enUS"), id).GetUTF8();
}

// Tables are kept as added and decoded at the first look-up; what is added later replaces
// what was there, whichever way it was added, also after texts were looked up.
TEST(StringPool, LaterAdditionsReplaceEarlierOnesAndTextsDecodeInTheirEncoding) {
    GStringPool& pool = GStringPool::GetInstance();
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kFirstTable);
    EXPECT_EQ(Text(91000001), "Caf\xc3\xa9");
    EXPECT_EQ(Text(91000002), "first");
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kSecondTable);
    pool.AddString(GBuffer("enUS"), 91000004, GString("given"));
    const struct {
        int32_t id;
        const char* text;
    } cases[] = {
        {91000001, "Caf\xc3\xa9"}, {91000002, "second"}, {91000003, "kept"}, {91000004, "given"}, {91000005, ""}};
    for (const auto& c : cases) EXPECT_EQ(Text(c.id), c.text) << c.id;
    // The same table again changes nothing but the order of addition.
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kFirstTable);
    EXPECT_EQ(Text(91000002), "first");
    EXPECT_EQ(Text(91000004), "given");
}

TEST(StringPool, RemovedRangesAreGoneAndOtherLanguagesFallBackToEnglish) {
    GStringPool& pool = GStringPool::GetInstance();
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kFirstTable);
    pool.AddString(GBuffer("deDE"), 91000003, GString("behalten"));
    pool.RemoveStrings(GBuffer("enUS"), 91000001, 91000002);
    EXPECT_EQ(Text(91000001), "");
    EXPECT_EQ(Text(91000002), "");
    EXPECT_EQ(Text(91000003), "kept");
    GStringPool::TempLanguageForcer german(GBuffer("deDE"));
    EXPECT_EQ(pool.GetString(91000003).GetUTF8(), "behalten");
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kSecondTable);
    EXPECT_EQ(pool.GetString(91000004).GetUTF8(), "new");
}

}  // namespace
