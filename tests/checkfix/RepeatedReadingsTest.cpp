// Readings that a run repeats are kept between calls (an XMP packet parsed for its
// properties): each reading must still answer for what it is asked about now, whatever was
// asked before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

#include <libxml/tree.h>

#include "FixRunSupport.h"
#include "GContainers.h"
#include "GOVChangesDocument.h"
#include "GOVCheckfixStrings.h"
#include "GOVExternalContentIDs.h"
#include "GOVExternalContentVisitors.h"
#include "GOVObjectWalk.h"
#include "GOVOtherObjectVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVStretchMemo.h"
#include "GOVTable.h"
#include "GOVXMPSupport.h"
#include "PdfBuilder.h"

namespace {
std::string Packet(const std::string& title) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Producer=\"" +
           title + "\"/></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

TEST(RepeatedReadings, XMPPropertyAnswersForThePacketAskedAbout) {
    struct Step {
        std::string packet;
        bool found;
        const char* value;
    };
    const std::string a = Packet("Maker A"), b = Packet("Maker B");
    const std::vector<Step> steps = {
        {a, true, "Maker A"},
        {a, true, "Maker A"},
        {b, true, "Maker B"},
        {a, true, "Maker A"},
        {a.substr(0, a.size() / 2), false, ""},  // broken packet: no answer, and not kept
        {a.substr(0, a.size() / 2), false, ""},
        {"", false, ""},
        {b, true, "Maker B"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        GString value;
        EXPECT_EQ(GOVXMPSupport::GetProperty(GBuffer(steps[i].packet), GOVXMPSupport::kNsPDF, "Producer", value),
                  steps[i].found)
            << "step " << i;
        EXPECT_EQ(value.GetUTF8(), steps[i].value) << "step " << i;
    }
}

// The walk over every object is kept for the rest of an unchanged stretch of a run: each walk
// of a stretch must visit what a walk outside any stretch visits in the document as it is
// then, after changes made between stretches, for each of two documents, and also when a
// visit fails (what is inside the failed object is not visited).
TEST(RepeatedReadings, ObjectWalkVisitsTheDocumentAsItIsNow) {
    auto makeDoc = [](const char* marker) {
        auto q = std::make_shared<QPDF>();
        q->emptyPDF();
        QPDFObjectHandle inner = QPDFObjectHandle::parse("<< /Items [1 2 (inner)] /Name /N1 >>");
        q->getRoot().replaceKey("/Holder", q->makeIndirectObject(QPDFObjectHandle::parse(
                                               std::string("<< /Inner << /Deep [/D1 (") + marker + ")] >> /Z 3 >>")));
        q->getRoot().replaceKey("/Other", q->makeIndirectObject(inner));
        // An array whose items fill many of the kept walk's blocks of nodes.
        std::string many = "[";
        for (int i = 0; i < 9000; ++i) many += " " + std::to_string(i);
        q->getRoot().replaceKey("/Many", q->makeIndirectObject(QPDFObjectHandle::parse(many + " << /Last (end) >> ]")));
        return q;
    };
    std::shared_ptr<QPDF> one = makeDoc("one"), two = makeDoc("two");
    auto walk = [](QPDF& q, const std::string& failOn) {
        std::vector<std::string> seen;
        GOVWalkObjects(q, [&](long long num, QPDFObjectHandle& node) {
            const std::string text = node.unparseResolved();
            seen.push_back(std::to_string(num) + " " + text);
            if (!failOn.empty() && text == failOn) throw std::runtime_error("damaged");
        });
        return seen;
    };
    struct Row {
        const char* what;
        std::function<void()> change;  // made between stretches
        bool second;                   // walk the second document
        std::string failOn;            // the visit of this object fails
        std::string expected;          // a text a visit must see
    };
    const std::vector<Row> rows = {
        {"first walk", nullptr, false, "", "(one)"},
        {"the other document in the same stretch", nullptr, true, "", "(two)"},
        {"a key added", [&] { one->getRoot().getKey("/Holder").replaceKey("/Added", QPDFObjectHandle::parse("(added)")); },
         false, "", "(added)"},
        {"an item replaced",
         [&] { one->getRoot().getKey("/Other").getKey("/Items").setArrayItem(2, QPDFObjectHandle::parse("(new)")); },
         false, "", "(new)"},
        {"a failed visit", nullptr, false, "[ /D1 (one) ]", "/Z"},
        {"a failed visit of the other", nullptr, true, "<< /Deep [ /D1 (two) ] >>", "3"},
        {"a walk over several blocks", nullptr, false, "", "(end)"},
        {"a failed visit of an object over several blocks", nullptr, false,
         one->getRoot().getKey("/Many").unparseResolved(), "/Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QPDF& q = row.second ? *two : *one;
        GOVUnchangedStretch::Close();
        if (row.change) row.change();
        QPDF& other = row.second ? *one : *two;
        const std::vector<std::string> plain = walk(q, row.failOn);
        const std::vector<std::string> plainOther = walk(other, "");
        bool found = false;
        for (const std::string& s : plain) found = found || s.find(row.expected) != std::string::npos;
        EXPECT_TRUE(found);
        GOVUnchangedStretch::Open();
        EXPECT_EQ(walk(q, row.failOn), plain);  // kept now
        EXPECT_EQ(walk(q, row.failOn), plain);  // served from what was kept
        EXPECT_EQ(walk(other, ""), plainOther);
        EXPECT_EQ(walk(q, row.failOn), plain);
    }
    GOVUnchangedStretch::Close();
}

// A walk for some kinds of objects visits what a walk of every object visits of those kinds,
// in the same order, outside a stretch and from the walk kept for one; what is inside
// dictionaries and arrays is reached also when the visit looks at neither.
TEST(RepeatedReadings, ObjectWalkOfSomeKindsVisitsThoseOfTheWholeWalk) {
    QPDF q;
    q.emptyPDF();
    q.getRoot().replaceKey("/Holder", q.makeIndirectObject(QPDFObjectHandle::parse(
                                          "<< /A [1 2.5 (s) /N true null << /Deep [(deep) /DN 7] >>] /B (b) /C /C1 "
                                          "/D 4 >>")));
    q.getRoot().replaceKey("/Text", q.makeIndirectObject(QPDFObjectHandle::parse("(indirect)")));
    q.getRoot().replaceKey("/Number", q.makeIndirectObject(QPDFObjectHandle::parse("42")));
    auto walk = [&](unsigned kinds) {
        std::vector<std::string> seen;
        GOVWalkObjects(q, [&](long long num, QPDFObjectHandle& node) {
            seen.push_back(std::to_string(num) + " " + node.unparseResolved());
        }, kinds);
        return seen;
    };
    auto kindOf = [](const QPDFObjectHandle& node) {
        QPDFObjectHandle n = node;
        if (n.isDictionary() || n.isStream()) return GOVWalkKind::kDictionaries;
        if (n.isArray()) return GOVWalkKind::kArrays;
        if (n.isName()) return GOVWalkKind::kNames;
        if (n.isString()) return GOVWalkKind::kStrings;
        if (n.isInteger() || n.isReal()) return GOVWalkKind::kNumbers;
        return GOVWalkKind::kOthers;
    };
    std::vector<std::pair<std::string, unsigned>> all;
    GOVUnchangedStretch::Close();
    GOVWalkObjects(q, [&](long long num, QPDFObjectHandle& node) {
        all.emplace_back(std::to_string(num) + " " + node.unparseResolved(), kindOf(node));
    });
    const std::vector<std::pair<const char*, unsigned>> rows = {
        {"dictionaries", GOVWalkKind::kDictionaries},
        {"arrays", GOVWalkKind::kArrays},
        {"names", GOVWalkKind::kNames},
        {"strings", GOVWalkKind::kStrings},
        {"numbers", GOVWalkKind::kNumbers},
        {"others", GOVWalkKind::kOthers},
        {"names and numbers", GOVWalkKind::kNames | GOVWalkKind::kNumbers},
        {"all", GOVWalkKind::kAll},
        {"none", 0},
    };
    for (const bool kept : {false, true}) {
        if (kept) GOVUnchangedStretch::Open();
        for (const auto& [what, kinds] : rows) {
            SCOPED_TRACE(std::string(what) + (kept ? ", kept" : ""));
            std::vector<std::string> expected;
            for (const auto& [text, kind] : all)
                if (kind & kinds) expected.push_back(text);
            EXPECT_EQ(walk(kinds), expected);
        }
    }
    GOVUnchangedStretch::Close();
    // Every kind occurs, the deepest items among them.
    for (const std::string text : {"(deep)", "/DN", "7", "2.5", "true", "null", "(indirect)", "42"}) {
        EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                [&](const auto& a) { return a.first.find(text) != std::string::npos; }))
            << text;
    }
}

// A document with more objects than a stretch keeps a walk of is walked anew for each visit,
// of the kinds it looks at, also after a walk that left the numbers out.
TEST(RepeatedReadings, ObjectWalkTooLargeToKeepVisitsTheKindsAskedFor) {
    QPDF q;
    q.emptyPDF();
    // Some 300,000 names: more nodes than a kept walk holds, without counting the numbers.
    std::string names = "[";
    for (int i = 0; i < 300000; ++i) names += "/N" + std::to_string(i % 7) + " ";
    q.getRoot().replaceKey("/Names", q.makeIndirectObject(QPDFObjectHandle::parse(names + "]")));
    q.getRoot().replaceKey("/Numbers", q.makeIndirectObject(QPDFObjectHandle::parse("[1 2.5 << /K 3 >>]")));
    auto count = [&](unsigned kinds) {
        size_t n = 0;
        GOVWalkObjects(q, [&](long long, QPDFObjectHandle&) { ++n; }, kinds);
        return n;
    };
    GOVUnchangedStretch::Close();
    const size_t dictionaries = count(GOVWalkKind::kDictionaries), numbers = count(GOVWalkKind::kNumbers),
                 names0 = count(GOVWalkKind::kNames);
    EXPECT_GE(numbers, 3u);
    EXPECT_GE(names0, 300000u);
    GOVUnchangedStretch::Open();
    EXPECT_EQ(count(GOVWalkKind::kDictionaries), dictionaries);
    EXPECT_EQ(count(GOVWalkKind::kNumbers), numbers);
    EXPECT_EQ(count(GOVWalkKind::kNames), names0);
    EXPECT_EQ(count(GOVWalkKind::kNames | GOVWalkKind::kNumbers), names0 + numbers);
    GOVUnchangedStretch::Close();
}

// A reading kept for an unchanged stretch serves the same document until the stretch closes;
// outside a stretch, for another document, in a new stretch and after a reading that threw,
// it is made anew.
TEST(RepeatedReadings, StretchMemoServesOneDocumentForOneStretch) {
    struct Tag {};
    int made = 0;
    const int a = 0, b = 0;
    enum Before { kNothing, kOpen, kClose, kReopen };
    struct Step {
        const char* what;
        Before before;
        const void* document;
        bool throws;
        int expected;  // the value read (the number of the making that gave it); 0: it threw
    };
    const std::vector<Step> steps = {
        {"no stretch", kClose, &a, false, 1},
        {"no stretch again", kNothing, &a, false, 2},
        {"first in a stretch", kOpen, &a, false, 3},
        {"kept", kNothing, &a, false, 3},
        {"another document", kNothing, &b, false, 4},
        {"back to the first", kNothing, &a, false, 5},
        {"a new stretch", kReopen, &a, false, 6},
        {"a making that throws", kReopen, &a, true, 0},
        {"after the throw", kNothing, &a, false, 8},
        {"kept after the throw", kNothing, &a, false, 8},
        {"closed", kClose, &a, false, 9},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before == kClose || step.before == kReopen) GOVUnchangedStretch::Close();
        if (step.before == kOpen || step.before == kReopen) GOVUnchangedStretch::Open();
        int value = 0;
        try {
            value = *GOVStretchMemo<int, Tag>::Get(step.document, [&] {
                ++made;
                if (step.throws) throw std::runtime_error("unreadable");
                return made;
            });
        } catch (const std::runtime_error&) {
            value = 0;
        }
        EXPECT_EQ(value, step.expected);
    }
    GOVUnchangedStretch::Close();
}

// A read-only tree shares the parse of its bytes with the property readings; a tree that is
// changed has a parse of its own, so that neither sees the other's bytes or changes.
TEST(RepeatedReadings, ReadOnlyXMPTreeReadsItsOwnBytes) {
    const std::string a = Packet("Maker A"), b = Packet("Maker B");
    auto producer = [](const GOVXMPTree& tree) {
        for (xmlNode* d : tree.GetDescriptions())
            for (xmlAttr* attribute = d->properties; attribute; attribute = attribute->next)
                if (xmlStrcmp(attribute->name, BAD_CAST "Producer") == 0) {
                    xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
                    std::string out(reinterpret_cast<const char*>(text));
                    xmlFree(text);
                    return out;
                }
        return std::string("none");
    };
    GString value;
    ASSERT_TRUE(GOVXMPSupport::GetProperty(GBuffer(a), GOVXMPSupport::kNsPDF, "Producer", value));
    {
        // A tree changed after a reading of the same bytes: the reading's parse stays as it was.
        GOVXMPTree changed{GBuffer(a)};
        ASSERT_TRUE(changed.IsValid());
        for (xmlNode* d : changed.GetDescriptions()) xmlSetProp(d, BAD_CAST "Producer", BAD_CAST "changed");
        for (xmlNode* d : changed.GetDescriptions())
            for (xmlAttr* attribute = d->properties; attribute;) {
                xmlAttr* next = attribute->next;
                if (attribute->ns && xmlStrcmp(attribute->name, BAD_CAST "Producer") == 0) xmlRemoveProp(attribute);
                attribute = next;
            }
        EXPECT_EQ(producer(changed), "changed");
    }
    struct Step {
        std::string packet;
        bool valid;
        const char* producer;
    };
    const std::vector<Step> steps = {
        {a, true, "Maker A"}, {a, true, "Maker A"}, {b, true, "Maker B"},
        {a.substr(0, a.size() / 2), false, ""}, {a, true, "Maker A"}, {"", false, ""},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const GOVXMPTree shared(GBuffer(steps[i].packet), GOVXMPTree::kReadOnly);
        const GOVXMPTree own{GBuffer(steps[i].packet)};
        EXPECT_EQ(shared.IsValid(), steps[i].valid);
        EXPECT_EQ(own.IsValid(), steps[i].valid);
        if (!steps[i].valid) continue;
        EXPECT_EQ(producer(shared), steps[i].producer);
        EXPECT_EQ(producer(own), steps[i].producer);
        GBuffer written, writtenOwn;
        ASSERT_TRUE(shared.Write(written));
        ASSERT_TRUE(own.Write(writtenOwn));
        EXPECT_EQ(written.Str(), writtenOwn.Str());
    }
}

// A property set in a packet that was just read gives the bytes a packet parsed on its own
// gives, whether a reader still holds the packet's tree or not; the readings after it, of the
// old packet and of the new one, answer for their own bytes.
TEST(RepeatedReadings, PropertySetInAPacketJustReadWritesWhatAParseOfItsOwnWrites) {
    const std::string a = Packet("Maker A");
    std::string b = Packet("Maker B");
    b.insert(b.find("pdf:Producer"), "pdf:Keywords=\"other\" ");
    auto set = [](const std::string& packet, const char* value) {
        GBuffer out(packet);
        EXPECT_TRUE(GOVXMPSupport::SetProperty(out, GOVXMPSupport::kNsPDF, "pdf", "Producer", GString(value),
                                               GOVXMPSupport::kSimple));
        return out.Str();
    };
    auto read = [](const std::string& packet) {
        GString value;
        GOVXMPSupport::GetProperty(GBuffer(packet), GOVXMPSupport::kNsPDF, "Producer", value);
        return value.GetUTF8();
    };
    // The reference: the kept reading is of other bytes, so the change parses its own.
    ASSERT_EQ(read(b), "Maker B");
    const std::string expected = set(a, "Maker C");
    ASSERT_EQ(read(expected), "Maker C");
    enum Holder { kNone, kTree, kReading };
    for (Holder holder : {kNone, kTree, kReading, kNone}) {
        SCOPED_TRACE(int(holder));
        ASSERT_EQ(read(a), "Maker A");
        std::unique_ptr<GOVXMPTree> tree;
        if (holder == kTree) tree = std::make_unique<GOVXMPTree>(GBuffer(a), GOVXMPTree::kReadOnly);
        EXPECT_EQ(set(a, "Maker C"), expected);
        if (tree) {
            GBuffer written;
            ASSERT_TRUE(tree->Write(written));
            EXPECT_NE(written.Str().find("Maker A"), std::string::npos);
            EXPECT_EQ(written.Str().find("Maker C"), std::string::npos);
        }
        if (holder == kReading) EXPECT_EQ(read(expected), "Maker C");
        EXPECT_EQ(read(a), "Maker A");
        EXPECT_EQ(set(a, "Maker C"), expected);
        EXPECT_EQ(read(expected), "Maker C");
        {
            // A tree to change, made from the packet just read: the reading after it still
            // reads the packet's bytes.
            ASSERT_EQ(read(a), "Maker A");
            GOVXMPTree changed{GBuffer(a)};
            ASSERT_TRUE(changed.IsValid());
            for (xmlNode* d : changed.GetDescriptions())
                for (xmlAttr* attribute = d->properties; attribute; attribute = attribute->next)
                    if (xmlStrcmp(attribute->name, BAD_CAST "Producer") == 0) {
                        xmlNodeSetContent(reinterpret_cast<xmlNode*>(attribute), BAD_CAST "Maker D");
                    }
            GBuffer written;
            ASSERT_TRUE(changed.Write(written));
            EXPECT_NE(written.Str().find("Maker D"), std::string::npos);
            EXPECT_EQ(read(a), "Maker A");
        }
    }
}

// The action checks and the file specification checks of one unchanged stretch share what
// they read of the whole document. A check after a fix reads the fixed document, and a run
// over another document reads that one.
class SharedDocumentReadings : public FixRunTest {
protected:
    // One page with a link whose action is a script with a launch chained to it, and an open
    // action to a web address; with clean, a page with a link to a page only (direct objects:
    // what a fix takes out is gone from the file).
    std::string Document(bool clean) {
        PdfBuilder pdf;
        const std::string link = clean ? "/A << /S /GoTo /D [0 /Fit] >>"
                                       : "/A << /S /JavaScript /JS (app.alert\\(1\\)) /Next << /S /Launch /F (run.exe) >> >>";
        pdf.AddPage("/MediaBox [0 0 100 100] /Annots [ << /Type /Annot /Subtype /Link /Rect [0 0 10 10] " + link +
                    " >> ]");
        if (!clean) pdf.SetCatalogEntries("/OpenAction << /S /URI /URI (https://example.org/) >>");
        return Write(pdf, clean ? "shared-readings-clean.pdf" : "shared-readings.pdf");
    }
};

// The checks read: JavaScript, every action (none allowed), web addresses allowed, external
// file specifications given as strings.
void AppendChecks(GOVTable& table) {
    GTable<GOActionTypes::Type> web;
    web.Add(GOActionTypes::kURI);
    table.Append(Logging(new GOVCheckJavascript));
    table.Append(Logging(new GOVCheckActions));
    table.Append(Logging(new GOVCheckActions(web)));
    table.Append(Logging(new GOVCheckFileSpecs(GOCheckFileSpecEnums::kFileSpecString,
                                               GOCheckFileSpecEnums::kExternalForbidden)));
}

TEST_F(SharedDocumentReadings, ChecksAfterAFixReadTheFixedDocument) {
    GSet<GOActionTypes::Type> launch(GDictUtil::GetAllocation(5));
    launch.AddItem(GOActionTypes::kLaunch);
    struct Counts {
        size_t scripts, actions, fileSpecs;
    };
    struct Row {
        const char* what;
        bool clean;
        std::function<GOVisitorBase*()> fix;  // null: checks only
        int32_t fixFinding;
        Counts before, after;  // findings of the checks before and after the fix (when it finds one)
    };
    const std::vector<Row> rows = {
        {"checks only", false, nullptr, 0, {1, 3 + 2, 1}, {}},
        {"a document without scripts, after one with them", true, nullptr, 0, {0, 1 + 1, 0}, {}},
        {"scripts removed (the chained launch goes with the script)", false,
         [] { return new GOVChangeRemoveJavascript; }, kStrJavascriptRemoved, {1, 5, 1}, {0, 1, 0}},
        {"launches removed", false, [&] { return new GOVChangeRemoveActions(launch); }, kStrActionRemoved, {1, 5, 1},
         {1, 2 + 1, 0}},
        {"the same run again", false, [&] { return new GOVChangeRemoveActions(launch); }, kStrActionRemoved,
         {1, 5, 1}, {1, 3, 0}},
        // A fix that finds nothing: the counts are those of both rounds of checks.
        {"a document without scripts, after a fix", true, [] { return new GOVChangeRemoveJavascript; }, 0,
         {0, 2 + 2, 0}, {}},
    };
    auto count = [](const std::vector<int32_t>& ids, size_t from, size_t to, int32_t id) {
        return size_t(std::count(ids.begin() + std::ptrdiff_t(from), ids.begin() + std::ptrdiff_t(to), id));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        AppendChecks(table);
        if (row.fix) {
            table.Append(Logging(row.fix()));
            AppendChecks(table);
        }
        std::vector<int32_t> ids;
        Run(Document(row.clean), table, "", &ids);
        // The findings of the fix part the checks before it from those after it.
        const auto fixAt = row.fixFinding ? std::find(ids.begin(), ids.end(), row.fixFinding) : ids.end();
        const size_t split = size_t(fixAt - ids.begin());
        if (row.fixFinding) {
            ASSERT_NE(fixAt, ids.end());
        }
        EXPECT_EQ(count(ids, 0, split, kStrJavascript), row.before.scripts);
        EXPECT_EQ(count(ids, 0, split, kStrAction), row.before.actions);
        EXPECT_EQ(count(ids, 0, split, kStrFileSpecExternal), row.before.fileSpecs);
        if (!row.fixFinding) {
            EXPECT_EQ(count(ids, 0, ids.size(), kStrJavascriptRemoved) + count(ids, 0, ids.size(), kStrActionRemoved),
                      0u);
            continue;
        }
        const size_t after = split + 1;
        EXPECT_EQ(count(ids, after, ids.size(), kStrJavascript), row.after.scripts);
        EXPECT_EQ(count(ids, after, ids.size(), kStrAction), row.after.actions);
        EXPECT_EQ(count(ids, after, ids.size(), kStrFileSpecExternal), row.after.fileSpecs);
    }
}

}  // namespace
