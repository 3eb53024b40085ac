#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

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

// Tables need not be in id order: what is added after a look-up is ordered and merged into
// what was ordered before, and of one id the text added last counts, also within one table.
TEST(StringPool, TablesOutOfIdOrderAreMergedAfterEachLookUp) {
    static const GStringPoolEntry kUnordered[] = {
        {91000009, "nine"}, {91000001, "one"}, {91000005, "five"}, {91000001, "one again"}};
    static const GStringPoolEntry kLater[] = {{91000007, "seven"}, {91000005, "five again"}, {91000000, "zero"}};
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kUnordered);
    EXPECT_EQ(Text(91000001), "one again");
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kLater);
    GStringPool::GetInstance().AddString(GBuffer("enUS"), 91000009, GString("nine given"));
    const struct {
        int32_t id;
        const char* text;
    } cases[] = {{91000000, "zero"},  {91000001, "one again"},  {91000005, "five again"},
                 {91000007, "seven"}, {91000009, "nine given"}, {91000008, ""}};
    for (const auto& c : cases) EXPECT_EQ(Text(c.id), c.text) << c.id;
}

// The layers add their tables one after another, each in id order, in no order of their
// ranges: the tables are laid end to end by range where the ranges are apart, and sorted
// where they overlap, interleave, or a table is out of order itself.
TEST(StringPool, TablesInIdOrderOfRangesApartOrOverlappingFindEveryText) {
    struct Case {
        const char* name;
        std::vector<std::vector<GStringPoolEntry>> tables;
        std::vector<std::pair<int32_t, const char*>> expected;
    } cases[] = {
        {"ranges apart, added last first",
         {{{91000300, "c1"}, {91000301, "c2"}}, {{91000100, "a1"}, {91000102, "a2"}}, {{91000200, "b1"}}},
         {{91000100, "a1"}, {91000101, ""}, {91000102, "a2"}, {91000200, "b1"}, {91000300, "c1"}, {91000301, "c2"}}},
        {"interleaved ranges",
         {{{91000100, "a1"}, {91000300, "a3"}}, {{91000200, "b2"}, {91000400, "b4"}}},
         {{91000100, "a1"}, {91000200, "b2"}, {91000300, "a3"}, {91000400, "b4"}}},
        {"a later table repeats an id of an earlier one at its edge",
         {{{91000100, "a1"}, {91000200, "a2"}}, {{91000200, "b2"}, {91000300, "b3"}}, {{91000050, "c0"}}},
         {{91000050, "c0"}, {91000100, "a1"}, {91000200, "b2"}, {91000300, "b3"}}},
        {"a table out of order between ordered ones",
         {{{91000500, "a5"}}, {{91000400, "b4"}, {91000100, "b1"}, {91000400, "b4 again"}}, {{91000200, "c2"}}},
         {{91000100, "b1"}, {91000200, "c2"}, {91000400, "b4 again"}, {91000500, "a5"}}},
    };
    // Each case in a language of its own, so that the cases do not see each other's texts.
    int language = 0;
    for (const Case& c : cases) {
        const std::string name = "x-test-" + std::to_string(language++);
        for (const auto& table : c.tables)
            GStringPoolSupport::AddStringPoolData(name.c_str(), "WinAnsiEncoding", table.data(), table.size());
        for (const auto& [id, text] : c.expected)
            EXPECT_EQ(GStringPool::GetInstance().GetString(GBuffer(name.c_str()), id).GetUTF8(), text)
                << c.name << " " << id;
    }
}

// Many tables of overlapping ranges, each in id order or not, with look-ups between some of
// them (which order what was added so far): every id gives the text added last for it, as a
// plain map of the additions says.
TEST(StringPool, ManyOverlappingTablesGiveTheTextAddedLastForEachId) {
    // The pool keeps the tables' texts as given until they are looked up: they live as long
    // as the process.
    static std::deque<std::string> texts;
    static std::deque<std::vector<GStringPoolEntry>> tables;
    const char* const language = "x-many";
    std::map<int32_t, std::string> expected;
    uint32_t state = 12345;
    auto next = [&state](uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    for (int t = 0; t < 57; ++t) {
        std::vector<GStringPoolEntry>& table = tables.emplace_back();
        const uint32_t size = 1 + next(40);
        const int32_t start = 91000000 + static_cast<int32_t>(next(300));
        int32_t id = start;
        for (uint32_t k = 0; k < size; ++k) {
            // Every fifth table is out of order in itself; the others ascend, some with repeats.
            id = t % 5 == 4 ? 91000000 + static_cast<int32_t>(next(400)) : id + static_cast<int32_t>(next(3));
            const std::string& text = texts.emplace_back("t" + std::to_string(t) + "-" + std::to_string(k));
            table.push_back({id, text.c_str()});
            expected[id] = text;
        }
        GStringPoolSupport::AddStringPoolData(language, "WinAnsiEncoding", table.data(), table.size());
        if (t % 13 == 12) GStringPool::GetInstance().GetString(GBuffer(language), start);
        if (t == 40) GStringPool::GetInstance().OrderAll();
    }
    for (int32_t id = 91000000; id < 91000500; ++id) {
        const auto it = expected.find(id);
        EXPECT_EQ(GStringPool::GetInstance().GetString(GBuffer(language), id).GetUTF8(),
                  it == expected.end() ? std::string() : it->second)
            << id;
    }
}

// A removed range is marked where it stands and dropped by the next ordering: its texts stay
// gone through later additions and orderings, an id of it added again is found again, and
// its neighbours are untouched.
TEST(StringPool, RemovedRangesStayGoneThroughLaterAdditionsUntilAddedAgain) {
    struct Case {
        const char* name;
        std::vector<std::vector<GStringPoolEntry>> before;  // added before the removal
        bool lookUpFirst;                                    // a look-up orders them first
        bool orderAll;                                       // or OrderAll does
        std::pair<int32_t, int32_t> removed;
        std::vector<std::vector<GStringPoolEntry>> after;  // added after the removal
        std::vector<std::pair<int32_t, const char*>> expected;
    } cases[] = {
        {"an id of the range added again",
         {{{91000001, "a"}, {91000002, "b"}, {91000003, "c"}}},
         true,
         false,
         {91000001, 91000002},
         {{{91000002, "b again"}}},
         {{91000001, ""}, {91000002, "b again"}, {91000003, "c"}}},
        {"removed before any look-up, tables out of order",
         {{{91000003, "c"}, {91000001, "a"}}, {{91000002, "b"}}},
         false,
         false,
         {91000002, 91000003},
         {},
         {{91000001, "a"}, {91000002, ""}, {91000003, ""}}},
        {"ordered again by a later table",
         {{{91000001, "a"}, {91000002, "b"}, {91000003, "c"}}},
         true,
         false,
         {91000002, 91000002},
         {{{91000004, "d"}}, {{91000000, "z"}}},
         {{91000000, "z"}, {91000001, "a"}, {91000002, ""}, {91000003, "c"}, {91000004, "d"}}},
        {"a range without texts",
         {{{91000001, "a"}, {91000003, "c"}}},
         true,
         false,
         {91000002, 91000002},
         {},
         {{91000001, "a"}, {91000002, ""}, {91000003, "c"}}},
        {"every text removed, then one added again",
         {{{91000001, "a"}, {91000002, "b"}}},
         false,
         true,
         {91000000, 91000009},
         {{{91000001, "a again"}}},
         {{91000001, "a again"}, {91000002, ""}}},
        {"ordered by OrderAll, the same id twice in the range",
         {{{91000002, "b"}, {91000001, "a"}}, {{91000002, "b again"}, {91000005, "e"}}},
         false,
         true,
         {91000002, 91000004},
         {},
         {{91000001, "a"}, {91000002, ""}, {91000005, "e"}}},
    };
    GStringPool& pool = GStringPool::GetInstance();
    int language = 0;
    for (const Case& c : cases) {
        const std::string name = "x-removed-" + std::to_string(language++);
        const GBuffer lang(name.c_str());
        for (const auto& table : c.before)
            GStringPoolSupport::AddStringPoolData(name.c_str(), "WinAnsiEncoding", table.data(), table.size());
        if (c.lookUpFirst) pool.GetString(lang, 91000001);
        if (c.orderAll) pool.OrderAll();
        pool.RemoveStrings(lang, c.removed.first, c.removed.second);
        for (const auto& table : c.after)
            GStringPoolSupport::AddStringPoolData(name.c_str(), "WinAnsiEncoding", table.data(), table.size());
        for (const auto& [id, text] : c.expected)
            EXPECT_EQ(pool.GetString(lang, id).GetUTF8(), text) << c.name << " " << id;
    }
}

// A process about to fork puts its tables together with OrderAll; what is added after it (a
// table a child uses first) is ordered apart from them and counts over them, through removals
// and a further OrderAll.
TEST(StringPool, TextsAddedAfterOrderAllCountOverTheMergedOnes) {
    using Tables = std::vector<std::vector<GStringPoolEntry>>;
    struct Case {
        const char* name;
        Tables after;                              // added after the first OrderAll
        std::pair<int32_t, int32_t> removed;       // removed then ({0, 0}: nothing)
        Tables again;                              // added after the removal
        bool orderAllAgain;                        // a second OrderAll at the end
        std::vector<std::pair<int32_t, const char*>> expected;
    } cases[] = {
        {"nothing added", {}, {0, 0}, {}, true, {{91000001, "a"}, {91000002, "b"}, {91000003, "c"}, {91000004, ""}}},
        {"a later table replaces a text and adds one",
         {{{91000002, "b new"}, {91000004, "d"}}},
         {0, 0},
         {},
         false,
         {{91000001, "a"}, {91000002, "b new"}, {91000003, "c"}, {91000004, "d"}}},
        {"the same, merged by a second OrderAll",
         {{{91000002, "b new"}, {91000004, "d"}}},
         {0, 0},
         {},
         true,
         {{91000001, "a"}, {91000002, "b new"}, {91000003, "c"}, {91000004, "d"}}},
        {"a later table out of order with an id twice",
         {{{91000005, "e"}, {91000001, "a new"}, {91000005, "e again"}}},
         {0, 0},
         {},
         false,
         {{91000001, "a new"}, {91000002, "b"}, {91000005, "e again"}}},
        {"a range removed over both parts",
         {{{91000002, "b new"}, {91000003, "c new"}}},
         {91000001, 91000002},
         {},
         false,
         {{91000001, ""}, {91000002, ""}, {91000003, "c new"}}},
        {"a range removed over both parts, then merged",
         {{{91000002, "b new"}, {91000003, "c new"}}},
         {91000001, 91000002},
         {},
         true,
         {{91000001, ""}, {91000002, ""}, {91000003, "c new"}}},
        {"an id of a removed range added again",
         {{{91000002, "b new"}}},
         {91000002, 91000003},
         {{{91000003, "c again"}}},
         false,
         {{91000001, "a"}, {91000002, ""}, {91000003, "c again"}}},
        {"an id of a removed range added again, then merged",
         {{{91000002, "b new"}}},
         {91000002, 91000003},
         {{{91000003, "c again"}}, {{91000002, "b again"}}},
         true,
         {{91000001, "a"}, {91000002, "b again"}, {91000003, "c again"}}},
    };
    static const GStringPoolEntry kMerged[] = {{91000003, "c"}, {91000001, "a"}, {91000002, "b"}};
    GStringPool& pool = GStringPool::GetInstance();
    int language = 0;
    for (const Case& c : cases) {
        const std::string name = "x-merged-" + std::to_string(language++);
        const GBuffer lang(name.c_str());
        auto add = [&](const Tables& tables) {
            for (const auto& table : tables)
                GStringPoolSupport::AddStringPoolData(name.c_str(), "WinAnsiEncoding", table.data(), table.size());
        };
        GStringPoolSupport::AddStringPoolData(name.c_str(), "WinAnsiEncoding", kMerged, 3);
        pool.OrderAll();
        add(c.after);
        if (c.removed.first != 0) pool.RemoveStrings(lang, c.removed.first, c.removed.second);
        add(c.again);
        if (c.orderAllAgain) pool.OrderAll();
        for (const auto& [id, text] : c.expected)
            EXPECT_EQ(pool.GetString(lang, id).GetUTF8(), text) << c.name << " " << id;
    }
}

}  // namespace

namespace {
// A plain map of the additions and removals, the way the pool must answer.
class PlainPool {
public:
    void Add(const std::vector<GStringPoolEntry>& table) {
        for (const GStringPoolEntry& e : table) fTexts[e.id] = e.text;
    }
    void Add(int32_t id, const std::string& text) { fTexts[id] = text; }
    void Remove(int32_t first, int32_t last) {
        fTexts.erase(fTexts.lower_bound(first), fTexts.upper_bound(last));
    }
    std::string Text(int32_t id) const {
        const auto it = fTexts.find(id);
        return it == fTexts.end() ? std::string() : it->second;
    }

private:
    std::map<int32_t, std::string> fTexts;
};
}  // namespace

// A layer started again adds its same tables again, single texts come between, ranges are
// removed (as a layer's stop does) and looked up many times, tables in id order or not: every
// look-up gives what a plain map of the additions says, also for a table out of order asked
// more often than it is read through.
TEST(StringPool, TablesAddedAgainRemovedAndAskedOftenAnswerLikeAPlainMap) {
    static std::deque<std::string> texts;
    static std::deque<std::vector<GStringPoolEntry>> tables;
    uint32_t state = 777;
    auto next = [&state](uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    // Eight tables of the layers, a third of them out of id order, some with an id twice.
    for (int t = 0; t < 8; ++t) {
        std::vector<GStringPoolEntry>& table = tables.emplace_back();
        const uint32_t size = 1 + next(30);
        const int32_t start = 92000000 + static_cast<int32_t>(next(200));
        int32_t id = start;
        for (uint32_t k = 0; k < size; ++k) {
            id = t % 3 == 2 ? start + static_cast<int32_t>(next(30)) : id + static_cast<int32_t>(next(3));
            const std::string& text = texts.emplace_back("t" + std::to_string(t) + "-" + std::to_string(k));
            table.push_back({id, text.c_str()});
        }
    }
    const char* const language = "x-again";
    const GBuffer lang(language);
    GStringPool& pool = GStringPool::GetInstance();
    PlainPool plain;
    for (int step = 0; step < 600; ++step) {
        const uint32_t what = next(10);
        if (what < 4) {
            const auto& table = tables[next(static_cast<uint32_t>(tables.size()))];
            GStringPoolSupport::AddStringPoolData(language, "WinAnsiEncoding", table.data(), table.size());
            plain.Add(table);
        } else if (what < 5) {
            const int32_t id = 92000000 + static_cast<int32_t>(next(260));
            const std::string text = "given " + std::to_string(step);
            pool.AddString(lang, id, GString(text));
            plain.Add(id, text);
        } else if (what < 6) {
            const int32_t first = 92000000 + static_cast<int32_t>(next(260));
            const int32_t last = first + static_cast<int32_t>(next(40));
            pool.RemoveStrings(lang, first, last);
            plain.Remove(first, last);
        } else {
            for (int k = 0; k < 6; ++k) {
                const int32_t id = 92000000 + static_cast<int32_t>(next(260));
                ASSERT_EQ(pool.GetString(lang, id).GetUTF8(), plain.Text(id)) << "step " << step << " id " << id;
            }
        }
        if (step == 300) pool.OrderAll();
    }
    for (int32_t id = 92000000; id < 92000260; ++id)
        EXPECT_EQ(pool.GetString(lang, id).GetUTF8(), plain.Text(id)) << id;
}
