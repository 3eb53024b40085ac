/*
 * Checks how logged findings are walked and grouped into the items a report shows. Findings are
 * logged under configurations in a database, GrRDBIterator visits them one page and configuration
 * at a time, and the Items helper offers each occurrence to GrReportItem objects, which accept it
 * or leave it to a new item. The iterator tests fix the order of the walk, since the grouping
 * builds on it. The item tests then check counts, pages, values and messages, mostly on the sample
 * databases that FindingsBuilder fills.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "FindingsBuilder.h"
#include "GrRDBIterator.h"
#include "GrReportCategory.h"
#include "GrReportItem.h"
#include "GrValueFileInfo.h"
#include "GrValueInkCoverage.h"
#include "GrValueSupport.h"

namespace {

// Turns a database into report items the way report generators do: walk it with the
// iterator and offer each occurrence to the items of its configuration, newest first.
struct Items {
    // Owns the items. They are allocated one by one, so the plain pointers in the other list stay
    // valid when these vectors grow.
    std::map<GrRecordConfiguration*, std::vector<std::unique_ptr<GrReportItem>>> byConfig;
    // The same items in the order they were made, across all configurations; valid only as long as
    // this object lives.
    std::vector<GrReportItem*> all;

    explicit Items(GrReportDatabase* db) {
        GrRDBIterator it(db);
        while (it.Next()) {
            auto& table = byConfig[it.GetCurrentConfiguration()];
            for (GrLoggedValues* v : it.GetCurrentLogs()) {
                bool added = false;
                // The loop ends at the first item that accepts the occurrence, so an occurrence
                // never lands in two items.
                for (auto i = table.rbegin(); i != table.rend() && !added; ++i)
                    added = (*i)->TryAdd(v, it.GetCurrentPageIndex());
                if (added) continue;
                // No item took the occurrence, so a new one is made with the box of the current
                // step. It starts without objects and is then offered the occurrence that caused
                // it.
                table.push_back(std::make_unique<GrReportItem>(it.GetCurrentConfiguration(), it.GetFirstBBox()));
                table.back()->TryAdd(v, it.GetCurrentPageIndex());
                all.push_back(table.back().get());
            }
        }
    }
    // A negative level, the default, counts items of every level.
    int Count(int32_t category, int32_t level = -1) const {
        int n = 0;
        for (auto* i : all)
            if (i->GetReportCategory() == category && (level < 0 || i->GetWarningLevel()->GetType() == level)) ++n;
        return n;
    }
    // The whole message must match. Returns the first such item in order of creation, or null,
    // which callers assert against before using it.
    GrReportItem* Find(const char* message) const {
        for (auto* i : all)
            if (i->GetString() == GString(message)) return i;
        return nullptr;
    }
};

}  // namespace

// Within a page the configurations come in the order the database made them, whatever
// order their findings were logged in.
TEST(FindingsIterator, ConfigurationsOfAPageComeInTheOrderTheyWereMade) {
    GrReportDatabase db;
    FindingsBuilder b(db);
    std::vector<GrRecordConfiguration*> made;
    for (int i = 0; i < 16; ++i)
        made.push_back(b.Config(GrReportCategory::eCheck, GrWarningLevel::eWarning, ("m" + std::to_string(i)).c_str()));
    // The test comes before the decrement, so the unsigned index runs from 15 down to 0 and stops
    // there. Logging in reverse makes logging order and creation order disagree.
    for (size_t i = made.size(); i-- > 0;) b.Content(made[i], 0, int(i));
    // Configurations 0, 3, 6, 9, 12 and 15 get a second finding, which must join their first one
    // and not cause another step.
    for (size_t i = 0; i < made.size(); i += 3) b.Content(made[i], 0, 100 + int(i));
    GrRDBIterator it(&db);
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_TRUE(it.Next());
        EXPECT_EQ(it.GetCurrentConfiguration(), made[i]) << i;
        // Both findings of a configuration arrive in one step, for example two logs for 3 and one
        // for 4.
        EXPECT_EQ(it.GetCurrentLogs().GetSize(), i % 3 == 0 ? 2u : 1u) << i;
    }
    EXPECT_FALSE(it.Next());
}

TEST(FindingsIterator, WalksPageByPageThenConfiguration) {
    GrReportDatabase db;
    FindingsBuilder b(db);
    auto* c1 = b.Config(GrReportCategory::eCheck, GrWarningLevel::eError, "one");
    auto* c2 = b.Config(GrReportCategory::eCheck, GrWarningLevel::eWarning, "two");
    // Only one finding gets a box, the first that c1 logs on page 1.
    GRect box(5, 5, 15, 25);
    b.Content(c2, 1, 0);
    b.Content(c1, 1, 4, &box);
    b.Content(c1, 0, 2);
    // A finding on the document has page -1 and therefore comes before page 0, although it is
    // logged fourth.
    b.DocObject(c2, 8);
    b.Content(c1, 1, 6);

    struct Step {
        int32_t page;
        GrRecordConfiguration* config;
        size_t logs;
    };
    // On page 1 c2 was logged first, yet c1 comes first because it was made first. The two
    // findings of c1 there share one step.
    std::vector<Step> expected = {{-1, c2, 1}, {0, c1, 1}, {1, c1, 2}, {1, c2, 1}};
    GrRDBIterator it(&db);
    for (const Step& s : expected) {
        ASSERT_TRUE(it.Next());
        EXPECT_EQ(it.GetCurrentPageIndex(), s.page);
        EXPECT_EQ(it.GetCurrentConfiguration(), s.config);
        EXPECT_EQ(it.GetCurrentLogs().GetSize(), s.logs);
    }
    EXPECT_FALSE(it.Next());

    // The page-1 step of c1 holds the objects in logging order and the first box.
    GrRDBIterator again(&db);
    // Three calls lead to the third expected step, page 1 with c1.
    again.Next();
    again.Next();
    again.Next();
    // The cast is valid because this step holds content objects only. Object 4 was logged before
    // object 6.
    EXPECT_EQ(static_cast<const GrContentObjectID&>(again.GetCurrentLogs()[0]->GetObjectID()).GetObjectIndex(), 4);
    EXPECT_EQ(again.GetFirstBBox(), box);

    // Without a database the walk is simply empty.
    GrRDBIterator none(nullptr);
    EXPECT_FALSE(none.Next());
}

TEST(FindingsItems, SampleCountsByCategoryAndLevel) {
    GrReportDatabase db;
    FindingsBuilder::FillSample(db);
    Items items(&db);
    struct Row {
        int32_t category;
        int32_t level;
        int count;
    };
    const Row rows[] = {
        {GrReportCategory::eCheck, GrWarningLevel::eError, 1},  // two objects, one item
        {GrReportCategory::eCheck, GrWarningLevel::eWarning, 1},
        {GrReportCategory::eFix, -1, 1},
        {GrReportCategory::eFontInfo, -1, 2},  // grouped by font name
        {GrReportCategory::eAnticipatedFailure, -1, 1},
        {GrReportCategory::eInkInfo, -1, 0},
    };
    // A level of -1 in the table means any level, as in Items::Count.
    for (const Row& r : rows) EXPECT_EQ(items.Count(r.category, r.level), r.count) << r.category << "/" << r.level;

    GrReportItem* error = items.Find("Font not embedded");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetNumObjects(), 2u);
    EXPECT_EQ(error->GetObjectPageIdx(0), 0);
    // Page indexes count from 0 while the page text further down counts from 1, so pages 0 and 2
    // appear there as "1,3".
    EXPECT_EQ(error->GetObjectPageIdx(1), 2);
    EXPECT_EQ(error->GetFirstObjPageIndex(), 0);
    EXPECT_EQ(error->GetObjectID(1)->GetType(), GrObjectID::eContentObject);
    EXPECT_EQ(error->GetActionID(), 2001);
    EXPECT_TRUE(error->GetAllowSignOff());
    GrGroupInstances inst = error->GetInstances();
    EXPECT_EQ(inst.GetOccurrenceType(), GrGroupInstances::eOnSeveralPages);
    EXPECT_EQ(inst.GetActualPages().ToString(), GString("1,3"));

    EXPECT_NE(items.Find("Image resolution below 150 ppi"), nullptr);
    EXPECT_NE(items.Find("Font Helvetica"), nullptr);
    EXPECT_NE(items.Find("Font Times-Roman"), nullptr);

    GrReportItem* failure = items.Find("Processing failed");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->GetInstances().GetOccurrenceType(), GrGroupInstances::eNotOnPage);
    // The document is the item's only object, and an item with no object on a page answers -1.
    EXPECT_EQ(failure->GetFirstObjPageIndex(), -1);
    EXPECT_EQ(failure->GetObjectID(0)->GetType(), GrObjectID::eDocument);
}

// What an item tells of all its objects (the first page they lie on, whether one is the
// report's own note) follows the objects added after it was asked.
TEST(FindingsItems, FirstPageAndReportNoteFollowAddedObjects) {
    GrReportDatabase db;
    FindingsBuilder b(db);
    auto* config = b.Config(GrReportCategory::eCheck, GrWarningLevel::eError, "Checked");
    // These occurrences belong to no database and are handed to the item by address. Being
    // declared before the item, they outlive it.
    const GrLoggedValues onPage5(GrContentObjectID(7), 4);
    const GrLoggedValues onPage2(GrContentObjectID(3), 1);
    const GrLoggedValues inDocument(GrDocumentID(), -1);
    const GrLoggedValues note(GrReportID(1), -1);
    GrReportItem item(config, GRect());
    // The item is asked while still empty and again after each addition, so an answer kept from an
    // earlier call would show up as wrong.
    EXPECT_EQ(item.GetFirstObjPageIndex(), -1);
    EXPECT_FALSE(item.HasReportObject());
    struct Step {
        const GrLoggedValues* added;
        int32_t firstPage;
        // The first page is the lowest one that is a real page: it stays -1 after the document,
        // becomes 4, then drops to 1. The note also has page -1, which must not replace the 1, and
        // it alone turns on the report flag.
        bool reportObject;
    } steps[] = {{&inDocument, -1, false}, {&onPage5, 4, false}, {&onPage2, 1, false}, {&note, 1, true}};
    for (const Step& step : steps) {
        ASSERT_TRUE(item.TryAdd(step.added, step.added->GetPageIndex()));
        EXPECT_EQ(item.GetFirstObjPageIndex(), step.firstPage) << item.GetNumObjects();
        EXPECT_EQ(item.HasReportObject(), step.reportObject) << item.GetNumObjects();
    }
}

TEST(FindingsItems, GroupingRules) {
    GrReportDatabase db;
    FindingsBuilder b(db);
    auto* perPage = b.Config(GrReportCategory::eInkInfo, GrWarningLevel::eInfo, "Ink coverage");
    // With grouping by page, the three findings below on pages 0, 0 and 1 make two items.
    perPage->SetGroupByPage(true);
    b.Content(perPage, 0, 1);
    b.Content(perPage, 0, 2);
    b.Content(perPage, 1, 1);

    auto* contexts = b.Config(GrReportCategory::eCheck, GrWarningLevel::eError, "Impure black");
    // The last argument is the context. One finding has none and two share 4311031, so the
    // configuration splits into two items although page and message are the same.
    db.AddLog(*contexts, GrContentObjectID(1), 0, nullptr, -1, 0);
    db.AddLog(*contexts, GrContentObjectID(2), 0, nullptr, -1, 4311031);
    db.AddLog(*contexts, GrContentObjectID(3), 0, nullptr, -1, 4311031);

    auto* mixed = b.Config(GrReportCategory::eCheck, GrWarningLevel::eWarning, "Mixed");
    b.Content(mixed, 0, 1).SetValue(GName("Size"), GrValue(1L));
    b.Content(mixed, 0, 2).SetValue(GName("Size"), GrValue(2L));  // not a grouping name: same item

    Items items(&db);
    EXPECT_EQ(items.byConfig[perPage].size(), 2u);
    EXPECT_EQ(items.byConfig[contexts].size(), 2u);
    EXPECT_EQ(items.byConfig[mixed].size(), 1u);
    EXPECT_EQ(items.byConfig[mixed][0]->GetNumObjects(), 2u);

    // Items stand in order of creation, so index 0 is the one without a context and index 1 the
    // one with it.
    GrReportItem* inContext = items.byConfig[contexts][1].get();
    EXPECT_EQ(inContext->GetNumObjects(), 2u);
    // With a context the item shows the context's text, here built from the number, and without
    // one the message of its configuration.
    EXPECT_EQ(inContext->GetContextString(), GString("Context 4311031"));
    EXPECT_EQ(items.byConfig[contexts][0]->GetContextString(), GString("Impure black"));
}

TEST(FindingsItems, ValuesByNameAndIndex) {
    GrReportDatabase db;
    FindingsBuilder::FillSample(db);
    Items items(&db);
    GrReportItem* warning = items.Find("Image resolution below 150 ppi");
    ASSERT_NE(warning, nullptr);
    // Starts at a value that neither outcome uses, so the check for 1 shows that the call really
    // set it.
    int32_t validity = -1;
    // Index -1 asks for a value of the finding as a whole, and an index from 0 up for the value of
    // one object. Threshold is found only the first way and EffectiveResolution is read the second
    // way.
    const GrValue* threshold = warning->GetValue(GName("Threshold"), -1, validity);
    ASSERT_NE(threshold, nullptr);
    EXPECT_EQ(validity, 1);
    EXPECT_EQ(threshold->GetInt(), 150);
    EXPECT_EQ(warning->GetValue(GName("Threshold"), 0, validity), nullptr);
    EXPECT_EQ(validity, 0);
    EXPECT_EQ(warning->GetValue(GName("EffectiveResolution"), 0, validity)->GetReal(), 72.0);
    // An index past the last object gives null, just like a name that is not there.
    EXPECT_EQ(warning->GetValue(GName("EffectiveResolution"), 5, validity), nullptr);
    EXPECT_EQ(GrValueSupport::GetStringValue(*warning, GName("EffectiveResolution"), 0), GString("72"));
    // The text helper turns a missing value into an empty string, so its result alone does not
    // tell missing from empty.
    EXPECT_EQ(GrValueSupport::GetStringValue(*warning, GName("Missing"), 0), GString());
    // Out-of-range objects are answered with -1 and null, not with an exception.
    EXPECT_EQ(warning->GetObjectPageIdx(7), -1);
    EXPECT_EQ(warning->GetObjectID(7), nullptr);
}

TEST(FindingsItems, MessagesWithoutOverrideUseTheStringPool) {
    GrReportDatabase db;
    auto* c = db.GetConfigMgr().GetNewConfiguration(GrWarningLevel::eError, false);
    // Only a string id is set and no message text, so the item has to look the text up.
    c->GetContext().SetStringID(987654321);
    db.AddLog(*c, GrPageID(0), 0);
    Items items(&db);
    ASSERT_EQ(items.all.size(), 1u);
    // No pooled text: a readable stand-in naming the id, and category Check by default.
    EXPECT_EQ(items.all[0]->GetString(), GString("Finding 987654321"));
    EXPECT_EQ(items.all[0]->GetReportCategory(), GrReportCategory::eCheck);
}

TEST(FindingsItems, InformationItemsAsReportsReadThem) {
    GrReportDatabase db;
    FindingsBuilder::FillInformation(db);
    Items items(&db);
    EXPECT_EQ(items.Count(GrReportCategory::eGeneralDocInfo), 1);
    EXPECT_EQ(items.Count(GrReportCategory::eEngineFlavorInfo), 1);
    // The number matters to the loop at the end, which would pass without checking anything if
    // there were no ink items.
    EXPECT_EQ(items.Count(GrReportCategory::eInkInfo), 2);  // one per page
    EXPECT_EQ(items.Count(GrReportCategory::eColorInfo), 1);
    EXPECT_EQ(items.Count(GrReportCategory::eColorSpacePageRange), 1);

    GrReportItem* general = items.Find("Document information");
    ASSERT_NE(general, nullptr);
    int32_t validity = 0;
    const GrValue* info = general->GetValue(GName("FileInfo"), 0, validity);
    ASSERT_NE(info, nullptr);
    // The type is checked before the typed getter below is used on the value.
    EXPECT_EQ(info->GetType(), GrValue::eFileInfo);
    EXPECT_EQ(info->GetFileInfo()->fNumPages, 2);
    EXPECT_EQ(GrValueSupport::ToString(*general->GetValue(GName("PageRange"), 0, validity), -1, -1), GString("1-2"));

    GrReportItem* engine = items.Find("Engine");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(GrValueSupport::GetStringValue(*engine, GName("HostAppName"), 0), GString("Tarvex Task"));
    // The date is read as raw bytes in PDF date form and not as converted text.
    EXPECT_EQ(GrValueSupport::GetBufferValue(*engine, GName("PreflightDateTime"), 0), GBuffer("D:20240102103000Z"));

    for (GrReportItem* item : items.all) {
        if (item->GetReportCategory() != GrReportCategory::eInkInfo) continue;
        const GrValue* coverage = item->GetValue(GName("Coverage"), 0, validity);
        ASSERT_NE(coverage, nullptr);
        EXPECT_EQ(coverage->GetType(), GrValue::eInkCoverage);
        EXPECT_EQ(coverage->GetInkCoverage()->GetInks().size(), 1u);
    }
}

// The walk's order over many occurrences is that of sorting them by page, then by the
// configuration's place in the database, then by logging order, also for page numbers
// that no document has (negative ones below -1, or far past any last page).
TEST(FindingsIterator, OrderOfManyOccurrencesIsPageConfigurationThenLogging) {
    struct Case {
        const char* what;
        std::vector<int32_t> oddPages;  // logged besides pages -1 .. 39
    };
    // The odd page numbers would defeat a walk that used the page as an array index or stepped
    // through every page up to the last.
    const Case cases[] = {{"document pages", {}},
                          {"a page number below -1", {-7}},
                          {"a page number far past the last", {1000000000}}};
    for (const Case& t : cases) {
        GrReportDatabase db;
        std::vector<GrRecordConfiguration*> configs;
        // The index in this vector equals the order of creation, so it can serve as the
        // configuration's place when sorting.
        for (int i = 0; i < 7; ++i) configs.push_back(db.NewConfiguration(GrWarningLevel::eError, false));
        // The seed is fixed and the standard defines this generator's output exactly, so each run
        // logs the same findings.
        std::mt19937 random(17);
        struct Logged {
            int32_t page;
            size_t config;
            size_t log;
        };
        std::vector<Logged> logged;
        for (size_t i = 0; i < 3000; ++i) {
            // The remainder is 0 to 40, so pages run from -1 to 39.
            int32_t page = int32_t(random() % 41) - 1;
            // About one finding in fifty moves to an odd page, some 60 of the 3000. The test for
            // an empty list comes first because a remainder by zero is undefined.
            if (!t.oddPages.empty() && random() % 50 == 0) page = t.oddPages[random() % t.oddPages.size()];
            const size_t config = random() % configs.size();
            // The loop index doubles as the object index, so each occurrence met in the walk tells
            // when it was logged.
            db.AddLog(*configs[config], GrContentObjectID(int32_t(i)), page);
            logged.push_back({page, config, i});
        }
        // The log number is unique, so no two entries compare equal and the sort needs no
        // stability to give one definite order.
        std::sort(logged.begin(), logged.end(), [](const Logged& a, const Logged& b) {
            if (a.page != b.page) return a.page < b.page;
            return a.config != b.config ? a.config < b.config : a.log < b.log;
        });
        std::vector<size_t> walked;
        GrRDBIterator it(&db);
        while (it.Next())
            for (GrLoggedValues* v : it.GetCurrentLogs())
                walked.push_back(size_t(static_cast<const GrContentObjectID&>(v->GetObjectID()).GetObjectIndex()));
        // Equal sizes are required before both lists are indexed together. A lost or repeated
        // occurrence would already show here.
        ASSERT_EQ(walked.size(), logged.size()) << t.what;
        // Stops at the first difference, as one misplaced occurrence would shift those after it
        // and bury the cause in thousands of messages.
        for (size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i], logged[i].log) << t.what << " at " << i;
    }
}
