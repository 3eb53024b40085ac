/*
 * Tests the report database kept inside a document: actions by id, each with numbered sections of
 * entries that may carry sub-records. Opening with true as the second argument starts a new
 * database, while false reads the one already there and raises an exception if it is damaged.
 * FillSample writes the common test data; helpers then reach the raw dictionaries beneath it to
 * plant values that the typed interface would not write. The last test sends the entries through a
 * visitor to a recording interpreter and checks the resulting rows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ParamCaseName.h"
#include "GAArray.h"
#include "GADict.h"
#include "GAStream.h"
#include "GException.h"
#include "GOActionRegistry.h"
#include "GODBInterpreter.h"
#include "GOVFamilies.h"
#include "GOVLoggers.h"
#include "GStringPool.h"
#include "XAReportDatabase.h"

namespace {

GADoc NewDoc() {
    GADoc doc;
    doc.Open();
    return doc;
}

// Follows the stored path from the catalog to the private dictionary to the database. It uses
// EXPECT, because the ASSERT macros return without a value and do not compile in a function that
// returns one.
GADict ReportDatabaseDict(const GADoc& doc) {
    GADict privateDict, database;
    EXPECT_TRUE(doc.GetCatalog().GetDict("QVZL:Brenmoor", privateDict));
    EXPECT_TRUE(privateDict.GetDict("ReportDatabase", database));
    return database;
}

// A database with two actions: 1208 (an error on page 2 with two occurrences, a warning
// over pages 1-3 written by a newer program) and 3 (one entry).
void FillSample(XAReportDatabase& db) {
    XAReportRecord checks = db.AddRecord(1208);
    // The new entry becomes the selected one, and the Put calls that follow write to it until the
    // next AddEntry. The order of these lines therefore decides which entry gets which value.
    checks.AddEntry(1208);
    checks.Put(XAReportName::kActionType, XAReportName(XAReportName::kError));
    checks.Put(XAReportName::kOccurences, 5);
    // Page indexes count from 0, so 1 is page 2.
    checks.Put(XAReportName::kReference, XAReportReference(1, GRect(10, 20, 110, 220)));
    checks.Put(XAReportName::kValue2, 309000);
    checks.Put(XAReportName::kText, GString("Schriftgröße"));
    // Sub-records attach to the selected entry, so both must be added before the second AddEntry
    // below.
    GOReportRecordBase first = checks.AddSubRecord();
    first.Put(XAReportName::kOccurences, 2);
    GOReportRecordBase second = checks.AddSubRecord();
    second.Put(25, 4);
    // The second argument is the entry's version. The first entry was added without one and reads
    // back as version 1.
    checks.AddEntry(1208, 2);
    checks.Put(XAReportName::kActionType, XAReportName(XAReportName::kWarning));
    GRange pages;
    // A start and a length: the indexes 0, 1 and 2. With index 7 added, the range prints as
    // "1-3,8" when counted from 1.
    pages.AddSequence(0, 3);
    pages.Add(7);
    checks.Put(XAReportName::kPageRange, pages);
    XAReportRecord problems = db.AddRecord(3);
    problems.AddEntry(3);
    problems.Put(XAReportName::kValue, 1208);
    db.SetSingleErrorString(301234);
    db.SetCreator(GString("Older version 5"));
}

TEST(XAReportDatabaseTest, WrittenDataReadsBackWithEveryValueType) {
    GADoc doc = NewDoc();
    {
        // The writer lives in its own block, so it is gone before the data is read back from the
        // document.
        XAReportDatabase writer(doc, true, false);
        FillSample(writer);
        // A record asked for again is the same record, not a second one.
        writer.AddRecord(1208);
    }
    const XAReportDatabase db(doc, false, false);
    // The ids come in the order in which they were added, not sorted, and 1208 appears once in
    // spite of the repeated AddRecord.
    EXPECT_EQ(db.GetActionIDs(), (GTable<int32_t>{1208, 3}));
    long single = 0;
    EXPECT_TRUE(db.GetDatabaseDict().GetInteger("QVZL:Brenmoor_SingleErrorString", single));
    EXPECT_EQ(single, 301234);

    XAReportRecord record(db, 1208);
    ASSERT_TRUE(record.Exists());
    EXPECT_EQ(record.GetNumEntries(1208), 2);
    // Entries are counted per section. This action has a section 1208 with two entries and none
    // numbered 3; the entry numbered 3 belongs to the other action.
    EXPECT_EQ(record.GetNumEntries(3), 0);
    ASSERT_TRUE(record.HasEntry());  // the first entry is selected
    XAReportName kind;
    ASSERT_TRUE(record.Get(XAReportName::kActionType, kind));
    EXPECT_EQ(kind, XAReportName(XAReportName::kError));
    int32_t count = 0;
    EXPECT_TRUE(record.Get(XAReportName::kOccurences, count));
    EXPECT_EQ(count, 5);
    XAReportReference reference;
    ASSERT_TRUE(record.Get(XAReportName::kReference, reference));
    EXPECT_EQ(reference.GetPageIndex(), 1);
    EXPECT_DOUBLE_EQ(reference.GetBBox().right, 110);
    // The rectangle was given as left, bottom, right, top, so the fourth number, 220, is the top.
    EXPECT_DOUBLE_EQ(reference.GetBBox().top, 220);
    GString text;
    EXPECT_TRUE(record.Get(XAReportName::kText, text));
    EXPECT_EQ(text, GString("Schriftgröße"));
    EXPECT_EQ(record.GetEntryVersion(), 1);

    ASSERT_EQ(record.GetNumSubRecords(), 2);
    GOReportRecordBase occurrence;
    ASSERT_TRUE(record.GetSubRecord(0, occurrence));
    EXPECT_TRUE(occurrence.Get(XAReportName::kOccurences, count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(record.GetSubRecord(1, occurrence));
    int32_t page = 0;
    EXPECT_TRUE(occurrence.Get(25, page));
    EXPECT_EQ(page, 4);
    // Two sub-records make 0 and 1 the valid indexes; one past the end and a negative index both
    // return false instead of raising.
    EXPECT_FALSE(record.GetSubRecord(2, occurrence));
    EXPECT_FALSE(record.GetSubRecord(-1, occurrence));

    // The record of one entry, as interpreters open it.
    const XAReportRecord secondEntry(db, 1208, 1);
    GRange pages;
    ASSERT_TRUE(secondEntry.Get(XAReportName::kPageRange, pages));
    EXPECT_EQ(pages.ToString(1), GString("1-3,8"));
    EXPECT_EQ(secondEntry.GetEntryVersion(), 2);
    EXPECT_EQ(secondEntry.GetNumSubRecords(), 0);
    // An index past the last entry still opens the record, only with no entry selected.
    EXPECT_FALSE(XAReportRecord(db, 1208, 2).HasEntry());
    EXPECT_FALSE(XAReportRecord(db, 4711).Exists());
    EXPECT_EQ(XAReportRecord(db, 4711).GetNumEntries(4711), 0);
}

TEST(XAReportDatabaseTest, EntriesOfNewerProgramsAreNotReadableByOlderReaders) {
    GADoc doc = NewDoc();
    XAReportDatabase db(doc, true, false);
    FillSample(db);
    XAReportRecord record(db, 1208, 1);  // written by version 2
    // The result is the entry's own version if the reader knows it, otherwise 0. For this version
    // 2 entry, reader 1 gets 0, while readers 2 and 5 both get 2.
    EXPECT_EQ(record.GetLatestReadableVersion(1), 0);
    EXPECT_EQ(record.GetLatestReadableVersion(2), 2);
    EXPECT_EQ(record.GetLatestReadableVersion(5), 2);
    EXPECT_EQ(XAReportRecord(db, 1208, 0).GetLatestReadableVersion(1), 1);
}

TEST(XAReportDatabaseTest, ValuesOfAnotherTypeReadAsAbsent) {
    GADoc doc = NewDoc();
    XAReportDatabase db(doc, true, false);
    XAReportRecord record = db.AddRecord(50);
    record.AddEntry(50);
    record.Put(XAReportName::kOccurences, XAReportName(XAReportName::kError));  // a name where a count belongs
    record.Put(XAReportName::kActionType, 14);                                  // a number where a name belongs
    record.Put(XAReportName::kReference, GString("page 1"));
    record.Put(XAReportName::kPageRange, 3);
    record.Put(XAReportName::kValue2, GString("text"));
    // The targets start with recognisable values, because a failed Get must leave its target as it
    // was. The checks further down look for exactly these values.
    int32_t number = -7;
    XAReportName name(XAReportName::kWarning);
    XAReportReference reference(9, GRect());
    GRange range(1, 1);
    GString text("unchanged");
    EXPECT_FALSE(record.Get(XAReportName::kOccurences, number));
    EXPECT_FALSE(record.Get(XAReportName::kActionType, name));
    EXPECT_FALSE(record.Get(XAReportName::kReference, reference));
    EXPECT_FALSE(record.Get(XAReportName::kPageRange, range));
    EXPECT_FALSE(record.Get(XAReportName::kValue2, number));
    EXPECT_FALSE(record.Get(XAReportName::kActionType, text));
    EXPECT_EQ(number, -7);
    EXPECT_EQ(name, XAReportName(XAReportName::kWarning));
    EXPECT_EQ(reference.GetPageIndex(), 9);
    EXPECT_EQ(range, GRange(1, 1));
    // References whose page has no page number, and ranges that are no page ranges.
    for (int32_t page : {-1, INT32_MAX}) {
        // A page number is the index plus one: -1 would give 0, and INT32_MAX plus one does not
        // fit 32 bits. Neither names a page, so the stored reference must read as absent.
        record.Put(XAReportName::kReference, XAReportReference(page, GRect()));
        EXPECT_FALSE(record.Get(XAReportName::kReference, reference)) << page;
    }
    GAArray actions, entries;
    GADict action, sections, entry;
    // Walks down to the raw dictionary of the record's only entry, since the ranges below have to
    // be stored as plain numbers. What is put into it is then visible through record.
    ASSERT_TRUE(ReportDatabaseDict(doc).GetArray("ActionDict", actions));
    ASSERT_TRUE(actions.GetDict(0, action) && action.GetDict("Sections", sections));
    ASSERT_TRUE(sections.GetArray(50, entries) && entries.GetDict(0, entry));
    // A page range is stored as pairs of start and length. In turn these are an incomplete pair, a
    // negative start, an empty run, a fraction, a negative length other than -1, and a start too
    // large for 32 bits.
    const std::vector<std::vector<double>> badRanges = {{0}, {-1, 2}, {0, 0}, {1.5, 2}, {0, -2}, {3e12, 1}};
    for (const std::vector<double>& numbers : badRanges) {
        entry.Put(XAReportName::kPageRange, GAArray::FromReals(doc, numbers));
        EXPECT_FALSE(record.Get(XAReportName::kPageRange, range)) << numbers.size() << " " << numbers[0];
    }
    // A length of -1 is the one negative value allowed and leaves the range open at its end. Start
    // 4 is page 5, hence "5-".
    entry.Put(XAReportName::kPageRange, GAArray::FromReals(doc, {4, -1}));  // page 5 to the end
    ASSERT_TRUE(record.Get(XAReportName::kPageRange, range));
    EXPECT_EQ(range.ToString(1), GString("5-"));
    EXPECT_EQ(text, GString("unchanged"));
}

TEST(XAReportDatabaseTest, WritingNeedsASelectedEntryAndAnExistingRecord) {
    GADoc doc = NewDoc();
    XAReportDatabase db(doc, true, false);
    XAReportRecord missing(db, 12);
    // Constructing a record for an unknown id does not create the action; only AddRecord does, so
    // there is nothing to add an entry to.
    EXPECT_THROW(missing.AddEntry(12), GException);
    XAReportRecord record = db.AddRecord(12);
    // A new record has no entry yet, so neither a value nor a sub-record has a place to go until
    // AddEntry is called.
    EXPECT_FALSE(record.HasEntry());
    EXPECT_THROW(record.Put(XAReportName::kOccurences, 1), GException);
    EXPECT_THROW(record.AddSubRecord(), GException);
}

TEST(XAReportDatabaseTest, VocabularyNamesRoundTrip) {
    // Ids 1 to 22 must each survive the way to a name and back.
    for (int32_t id = 1; id <= 22; ++id) {
        XAReportName back;
        ASSERT_TRUE(XAReportName::FromName(XAReportName(id).GetName(), back)) << id;
        EXPECT_EQ(back.GetID(), id);
    }
    EXPECT_EQ(XAReportName(XAReportName::kError).GetName(), GName("Error"));
    EXPECT_EQ(XAReportName(XAReportName::kOccurences).GetName(), GName("Occurences"));
    XAReportName outside;
    // An id outside that span still gets a name that leads back to it, so values from a larger
    // vocabulary are not lost.
    ASSERT_TRUE(XAReportName::FromName(XAReportName(77).GetName(), outside));
    EXPECT_EQ(outside.GetID(), 77);
    EXPECT_FALSE(XAReportName::FromName(GName("Bogus"), outside));
    // A letter after the digits and a number beyond 32 bits must both be refused, rather than cut
    // down to some other id.
    EXPECT_FALSE(XAReportName::FromName(GName("N12x"), outside));
    EXPECT_FALSE(XAReportName::FromName(GName("N99999999999"), outside));
}

TEST(XAReportDatabaseTest, NewDataReplacesOldDataAndAWrongPrivateEntry) {
    GADoc doc = NewDoc();
    // An integer sits where the private dictionary belongs. Opening for writing has to replace it,
    // or the sample could not be stored.
    doc.GetCatalog().PutInteger("QVZL:Brenmoor", 5);  // not a dictionary
    {
        XAReportDatabase db(doc, true, false);
        FillSample(db);
    }
    EXPECT_TRUE(XAReportDatabase::HasReportDatabase(doc));
    // Opening for writing again discards the sample. The empty database left behind is itself
    // valid, as the read-only opening below shows.
    XAReportDatabase fresh(doc, true, false);
    EXPECT_TRUE(fresh.GetActionIDs().IsEmpty());
    EXPECT_TRUE(XAReportDatabase(doc, false, false).GetActionIDs().IsEmpty());
}

TEST(XAReportDatabaseTest, CopyFromCopiesIntoAnotherDocument) {
    GADoc source = NewDoc();
    XAReportDatabase from(source, true, false);
    FillSample(from);
    GADoc target = NewDoc();
    XAReportDatabase to(target, true, false);
    // This action must be gone afterwards: CopyFrom replaces the target's content and does not
    // merge the two.
    to.AddRecord(99);
    to.CopyFrom(from);
    source.Close();  // the copy must not refer to the source
    EXPECT_EQ(to.GetActionIDs(), (GTable<int32_t>{1208, 3}));
    const XAReportRecord record(to, 1208);
    EXPECT_EQ(record.GetNumSubRecords(), 2);
    // Opening the target anew shows that the copy reached the document and not just the object to.
    const XAReportDatabase reread(target, false, false);
    EXPECT_EQ(reread.GetActionIDs(), (GTable<int32_t>{1208, 3}));
}

// Older findings that cannot be read: each case damages a sound database in one way.
struct DamageCase {
    std::string name;
    std::function<void(GADoc&)> damage;
    std::string expectedText;  // part of the error's text
};

// GoogleTest prints a failing parameter through this operator, so the report shows the case by its
// name.
std::ostream& operator<<(std::ostream& os, const DamageCase& c) {
    return os << c.name;
}

class XAReportDatabaseDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(XAReportDatabaseDamageTest, GivesAClearErrorAndLeavesTheDocumentAlone) {
    GADoc doc = NewDoc();
    {
        XAReportDatabase db(doc, true, false);
        FillSample(db);
    }
    GetParam().damage(doc);
    // The damage itself may mark the document as changed. Clearing the flag here makes the final
    // check speak only of the attempt to open the database.
    doc.SetDirty(false);
    try {
        XAReportDatabase db(doc, false, false);
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below does not swallow it.
        FAIL() << "damaged data was accepted";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetID(), kGErrBadFormat);
        EXPECT_NE(std::string(e.what()).find(GetParam().expectedText), std::string::npos) << e.what();
    }
    EXPECT_FALSE(doc.IsDirty());
}

// The dictionary or array under key (a name or an index) of a container, which must hold it.
template <class Container, class Key>
GADict DictIn(const Container& container, Key key) {
    // The damage cases rely on the returned object referring to the stored one: what they change
    // in it must show up when the database is opened.
    GADict value;
    EXPECT_TRUE(container.GetDict(key, value));
    return value;
}
template <class Container, class Key>
GAArray ArrayIn(const Container& container, Key key) {
    GAArray value;
    EXPECT_TRUE(container.GetArray(key, value));
    return value;
}

// The first action is 1208, because FillSample adds it before action 3.
GADict Actions0(GADoc& doc) {
    return DictIn(ArrayIn(ReportDatabaseDict(doc), "ActionDict"), 0);
}

GAArray Section1208(GADoc& doc) {
    return ArrayIn(DictIn(Actions0(doc), "Sections"), 1208);
}

// Numbers in the expected texts are indexes from 0. The sample has two actions, and two entries in
// section 1208, so an element appended to either list is number 2. Each text is only searched for
// within the message, so the wording around it may change.
const DamageCase kDamageCases[] = {
    {"no private dictionary", [](GADoc& d) { d.GetCatalog().Remove("QVZL:Brenmoor"); }, "no private dictionary"},
    {"no findings",
     [](GADoc& d) {
         GADict p;
         d.GetCatalog().GetDict("QVZL:Brenmoor", p);
         p.Remove("ReportDatabase");
     },
     "holds no findings"},
    {"current findings stream",
     [](GADoc& d) {
         GADict p;
         d.GetCatalog().GetDict("QVZL:Brenmoor", p);
         GAStream s(d, GBuffer("x"));
         // A stream carries a dictionary of its own, and the version goes there. The case differs
         // from the next one in that the findings are a stream and not a plain dictionary of
         // version 2.
         GADict(s).PutInteger("Version", 2);
         p.Put("ReportDatabase", s);
     },
     "another version"},
    {"version 2 dictionary", [](GADoc& d) { ReportDatabaseDict(d).PutInteger("Version", 2); }, "not of version 1"},
    {"no version", [](GADoc& d) { ReportDatabaseDict(d).Remove("Version"); }, "not of version 1"},
    {"actions not an array", [](GADoc& d) { ReportDatabaseDict(d).PutInteger("ActionDict", 3); }, "not an array"},
    {"action not a dictionary",
     [](GADoc& d) {
         GAArray a;
         ReportDatabaseDict(d).GetArray("ActionDict", a);
         a.AppendInteger(7);
     },
     "action 2 is not a dictionary"},
    {"action without id", [](GADoc& d) { Actions0(d).Remove("ActionID"); }, "no integer id"},
    {"action id a text", [](GADoc& d) { Actions0(d).PutText("ActionID", GString("1208")); }, "no integer id"},
    {"sections not a dictionary", [](GADoc& d) { Actions0(d).PutInteger("Sections", 1); }, "not a dictionary"},
    {"section not numbered",
     [](GADoc& d) {
         GADict s;
         Actions0(d).GetDict("Sections", s);
         s.Put("Extra", GAArray(d));
     },
     "not numbered"},
    {"section not an array",
     [](GADoc& d) {
         GADict s;
         Actions0(d).GetDict("Sections", s);
         s.PutName(1208, GName("Error"));
     },
     "is not an array"},
    {"entry not a dictionary", [](GADoc& d) { Section1208(d).AppendInteger(1); }, "entry 2 is not a dictionary"},
    {"entry version a name",
     [](GADoc& d) {
         GADict e;
         Section1208(d).GetDict(0, e);
         e.PutName("Version", GName("One"));
     },
     "version that is no integer"},
    {"occurrences nested too deeply",
     [](GADoc& d) {
         GADict e;
         Section1208(d).GetDict(0, e);
         GAArray level;
         e.GetArray("SubRecords", level);
         // Each pass hangs a dictionary with its own one-element list into the current list and
         // then steps down into it. Starting from the sub-records of the entry, four passes give
         // five lists, one inside the other.
         for (int depth = 0; depth < 4; ++depth) {
             GADict inner(d);
             GAArray below(d);
             below.Append(GADict(d));
             inner.Put("SubRecords", below);
             level.Append(inner);
             GADict stored;
             // Reads the element back from the list just extended, so the next pass continues in
             // what the document holds and not in the local inner.
             level.GetDict(level.GetSize() - 1, stored);
             stored.GetArray("SubRecords", level);
         }
     },
     "nested too deeply"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XAReportDatabaseDamageTest, ::testing::ValuesIn(kDamageCases), ParamCaseName());

TEST(XAReportDatabaseTest, NoDocumentIsABadArgument) {
    // A GADoc with no document behind it raises on opening, whereas the mere question whether
    // there is a database answers false.
    EXPECT_THROW(XAReportDatabase(GADoc(), false, false), GException);
    EXPECT_FALSE(XAReportDatabase::HasReportDatabase(GADoc()));
}

// Collects the rows a visitor writes for its older findings.
class ReportRowRecorder : public GODBInterpreter {
public:
    // Common form for the four kinds of row. A row without a count has 0 and one without a page
    // has -1, so a test can tell which of the callbacks delivered it.
    struct Row {
        int32_t severity;
        std::string text;
        int32_t count;
        int32_t page;
    };
    std::vector<Row> rows;
    void WriteErrorRowCount(ReportSeverity s, const GString& t, int32_t count, ObjectCountEnum) override {
        rows.push_back({s, t.GetUTF8(), count, -1});
    }
    void WriteErrorRowText(ReportSeverity s, const GString& t, ObjectCountEnum) override {
        rows.push_back({s, t.GetUTF8(), 0, -1});
    }
    void WriteErrorRowAt(ReportSeverity s, const GString& t, int32_t, int32_t page, const GRect&,
                         ObjectCountEnum) override {
        rows.push_back({s, t.GetUTF8(), 0, page});
    }
    void WriteErrorRowCountAt(ReportSeverity s, const GString& t, int32_t count, int32_t, int32_t page, const GRect&,
                              ObjectCountEnum) override {
        rows.push_back({s, t.GetUTF8(), count, page});
    }
};

class TitledCheck : public GOVCheck {
public:
    // The title serves as the row text for entries that carry no string id of their own.
    explicit TitledCheck(long id) : GOVCheck(id) {}
    GOV_DECLARE_CLONE(TitledCheck)
    void GetTitle(GString& title) const override { title = GString("Font check"); }
};

TEST(XAReportDatabaseTest, VisitorsWriteOneRowPerEntryOfTheirSection) {
    // 309000 is the number FillSample stores under kValue2 of the first entry. The row for that
    // entry shows this pooled string, not the text kept under kText.
    GStringPool::GetInstance().AddString("enUS", 309000, GString("Font not embedded"));
    GADoc doc = NewDoc();
    XAReportDatabase db(doc, true, false);
    FillSample(db);
    // Returns the record that already exists, so the entries added here become the third and
    // fourth of section 1208.
    XAReportRecord record = db.AddRecord(1208);
    record.AddEntry(1208);
    record.Put(XAReportName::kActionType, XAReportName(XAReportName::kChange));
    record.Put(XAReportName::kOccurences, 3);
    record.AddEntry(1208);
    record.Put(XAReportName::kActionType, XAReportName(XAReportName::kInform));
    record.AddEntry(3);  // another section: not this visitor's rows
    record.Put(XAReportName::kActionType, XAReportName(XAReportName::kError));

    ReportRowRecorder recorder;
    TitledCheck check(1208);
    XAReportRecord toWrite(db, 1208);
    EXPECT_TRUE(check.WriteReport(toWrite));  // no interpreter: nothing written, nothing failed
    GODBInterpreter::SetInstance(&recorder);
    const bool ok = check.WriteReport(toWrite);
    // The interpreter is held by pointer and the recorder is a local object, so it is unset right
    // after the call. Doing so before the assertions matters, because a failed ASSERT leaves the
    // function at once.
    GODBInterpreter::SetInstance(nullptr);
    EXPECT_FALSE(ok);  // an error row was written
    // Section 1208 has four entries but gives three rows: error, warning and change. The inform
    // entry yields none.
    ASSERT_EQ(recorder.rows.size(), 3u);
    EXPECT_EQ(recorder.rows[0].severity, GODBInterpreter::kError);
    EXPECT_EQ(recorder.rows[0].text, "Font not embedded");
    EXPECT_EQ(recorder.rows[0].count, 5);
    // The recorder receives a page number counted from 1, while the stored reference holds index
    // 1.
    EXPECT_EQ(recorder.rows[0].page, 2);
    EXPECT_EQ(recorder.rows[1].severity, GODBInterpreter::kWarning);
    // With no string id the text is the title, followed by the page range of the entry, also
    // counted from 1.
    EXPECT_EQ(recorder.rows[1].text, "Font check on page 1-3,8");
    // A change entry is reported with the severity of a fix and keeps its count of 3.
    EXPECT_EQ(recorder.rows[2].severity, GODBInterpreter::kFix);
    EXPECT_EQ(recorder.rows[2].text, "Font check");
    EXPECT_EQ(recorder.rows[2].count, 3);
}

}  // namespace
