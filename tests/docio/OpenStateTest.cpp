// A save that keeps the input's bytes learns which objects a run changed from what they read
// as at open (GADocOpenState), instead of reading the file again: it must append exactly what
// a comparison with the file itself finds, and fall back to that comparison when the file
// changed since the open.
#include <filesystem>
#include <functional>

#include <qpdf/QPDF.hh>

#include "DocioTestSupport.h"
#include "GADocKeepFile.h"
#include "GADocOpenProbe.h"
#include "GADocOpenState.h"

namespace {
// A catalog entry with nested values of every kind, a reference to an object that is not
// there, and a stream.
PdfBuilder StateSource() {
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 100 100]", "0 0 1 rg 10 10 50 50 re f");
    const int data = b.AddStream("/Kind /Data", "stream data of the source");
    const int shared = b.AddObject("<< /Shared true >>");
    b.SetCatalogEntries("/Extra << /Nested << /Int 7 /Real 1.5 /Name /N /Text (t) /List [1 2.5 /x (y) [3]] >> "
                        "/Ref " + std::to_string(shared) + " 0 R /Missing 99 0 R /Data " + std::to_string(data) +
                        " 0 R >>");
    return b;
}

QPDFObjectHandle ExtraOf(QPDF& q) {
    return q.getRoot().getKey("/Extra");
}

QPDFObjectHandle StateData(QPDF& q) {
    return ExtraOf(q).getKey("/Data");
}

struct ChangeCase {
    const char* name;
    std::function<void(QPDF&)> change;
    bool appended;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

// Documents opened without the probe, as a job opens them: the probe reads objects only when
// used, and then no state is recorded.
class OpenStateTest : public DocioTest {
protected:
    void SetUp() override {
        DocioTest::SetUp();
        fLimits = GADocOpenProbe::GetLimits();
        GADocOpenLimits limits = fLimits;
        limits.probe = false;
        GADocOpenProbe::SetLimits(limits);
    }
    void TearDown() override {
        GADocOpenProbe::SetLimits(fLimits);
        DocioTest::TearDown();
    }

private:
    GADocOpenLimits fLimits;
};

class OpenState : public OpenStateTest, public ::testing::WithParamInterface<ChangeCase> {};

// Saves the document (changed as the case asks) keeping the input's bytes; with `stale`, the
// input's modification time moves first, so that the state at open no longer counts and the
// objects are compared with the file. A document opened only to be read has no state: its
// objects are compared with the file as well. So are those of a document that a run was to
// write anew (savedAnewFirst), which drops its state, and then (a later run) kept its bytes.
std::string SaveChanged(const std::string& in, const std::string& out, const ChangeCase& c, bool stale,
                        GADoc::OpenUse use = GADoc::kOpenToEdit, bool savedAnewFirst = false) {
    GADoc doc;
    doc.Open(GPathName(in), GString(), use);
    if (savedAnewFirst) {
        EXPECT_TRUE(GAGetOpenState(doc));
        GASetSavedAnew(doc, true);
        EXPECT_FALSE(GAGetOpenState(doc));
        GASetSavedAnew(doc, false);
    }
    GASetKeepsFileOnSave(doc, true);
    std::shared_ptr<const GADocOpenState> state = GAGetOpenState(doc);
    EXPECT_EQ(bool(state), use == GADoc::kOpenToEdit && !savedAnewFirst);
    c.change(doc.GetQPDF());
    if (use == GADoc::kOpenToRead || savedAnewFirst) {
        // nothing recorded to go stale
    } else if (stale) {
        std::filesystem::last_write_time(in, std::filesystem::last_write_time(in) + std::chrono::seconds(2));
        EXPECT_FALSE(state && state->SameFile(in));
    } else {
        EXPECT_TRUE(state && state->SameFile(in));
    }
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(out)));
    return PdfBuilder::ReadFile(out);
}
}  // namespace

TEST_P(OpenState, AppendsWhatTheComparisonWithTheFileFinds) {
    const ChangeCase& c = GetParam();
    const std::string in = Path("in.pdf");
    ASSERT_TRUE(StateSource().WriteTo(in));
    const std::string before = PdfBuilder::ReadFile(in);
    const std::string fromState = SaveChanged(in, Path("state.pdf"), c, false);
    const std::string withoutState = SaveChanged(in, Path("read.pdf"), c, false, GADoc::kOpenToRead);
    const std::string fromFile = SaveChanged(in, Path("file.pdf"), c, true);
    const std::string afterAnew = SaveChanged(in, Path("anew.pdf"), c, false, GADoc::kOpenToEdit, true);
    EXPECT_EQ(fromState, fromFile);
    EXPECT_EQ(withoutState, fromFile);
    EXPECT_EQ(afterAnew, fromFile);
    ASSERT_EQ(fromState.compare(0, before.size(), before), 0);
    EXPECT_EQ(fromState.size() > before.size(), c.appended);
    GADoc reread{GPathName(Path("state.pdf"))};
    EXPECT_FALSE(reread.IsRepairedOnOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OpenState,
    ::testing::Values(
        ChangeCase{"Nothing", [](QPDF&) {}, false},
        ChangeCase{"NestedValue",
                   [](QPDF& q) { ExtraOf(q).getKey("/Nested").replaceKey("/Int", QPDFObjectHandle::newInteger(8)); },
                   true},
        ChangeCase{"TheSameValueAgain",
                   [](QPDF& q) { ExtraOf(q).getKey("/Nested").replaceKey("/Int", QPDFObjectHandle::newInteger(7)); },
                   false},
        ChangeCase{"ChangedAndChangedBack",
                   [](QPDF& q) {
                       QPDFObjectHandle nested = ExtraOf(q).getKey("/Nested");
                       nested.replaceKey("/Name", QPDFObjectHandle::newName("/Other"));
                       nested.replaceKey("/Name", QPDFObjectHandle::newName("/N"));
                   },
                   false},
        ChangeCase{"ARealWrittenOtherwise",
                   [](QPDF& q) { ExtraOf(q).getKey("/Nested").replaceKey("/Real", QPDFObjectHandle::newReal("1.50")); },
                   true},
        ChangeCase{"AnItemDeepInAnArray",
                   [](QPDF& q) {
                       ExtraOf(q).getKey("/Nested").getKey("/List").getArrayItem(4).setArrayItem(
                           0, QPDFObjectHandle::newInteger(4));
                   },
                   true},
        ChangeCase{"ANullEntryAdded",
                   [](QPDF& q) { ExtraOf(q).getKey("/Nested").replaceKey("/Nothing", QPDFObjectHandle::newNull()); },
                   false},
        ChangeCase{"AnEntryMadeNull",
                   [](QPDF& q) { ExtraOf(q).getKey("/Nested").replaceKey("/Text", QPDFObjectHandle::newNull()); },
                   true},
        ChangeCase{"AReferencedObjectReplaced",
                   [](QPDF& q) {
                       q.replaceObject(ExtraOf(q).getKey("/Ref").getObjGen(),
                                       QPDFObjectHandle::parse("<< /Shared false >>"));
                   },
                   true},
        ChangeCase{"AReferencedObjectMadeNull",
                   [](QPDF& q) {
                       q.replaceObject(ExtraOf(q).getKey("/Ref").getObjGen(), QPDFObjectHandle::newNull());
                   },
                   true},
        ChangeCase{"AReferenceMadeDirect",
                   [](QPDF& q) {
                       ExtraOf(q).replaceKey("/Ref", QPDFObjectHandle::parse("<< /Shared true >>"));
                   },
                   true},
        ChangeCase{"StreamDataReplacedByTheSameBytes",
                   [](QPDF& q) {
                       StateData(q).replaceStreamData("stream data of the source", QPDFObjectHandle::newNull(),
                                                       QPDFObjectHandle::newNull());
                   },
                   false},
        ChangeCase{"StreamDataReplaced",
                   [](QPDF& q) {
                       StateData(q).replaceStreamData("other data of the source!", QPDFObjectHandle::newNull(),
                                                       QPDFObjectHandle::newNull());
                   },
                   true},
        ChangeCase{"StreamDictionaryEntryAdded",
                   [](QPDF& q) { StateData(q).getDict().replaceKey("/Extra", QPDFObjectHandle::newInteger(1)); },
                   true},
        ChangeCase{"AnObjectAdded",
                   [](QPDF& q) {
                       q.getRoot().replaceKey("/PieceInfo",
                                              q.makeIndirectObject(QPDFObjectHandle::parse("<< /Count 3 >>")));
                   },
                   true}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// The file replaced after the open (other bytes under the same name): what the document
// holds is compared with the file as it is now, and the saved file reads as the document.
TEST_F(OpenStateTest, TheStateOfAFileReplacedSinceIsNotUsed) {
    const std::string in = Path("in.pdf");
    ASSERT_TRUE(StateSource().WriteTo(in));
    GADoc doc{GPathName(in)};
    GASetKeepsFileOnSave(doc, true);
    std::string bytes = PdfBuilder::ReadFile(in);
    const size_t at = bytes.find("/Int 7");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5] = '9';  // same size: only the identity of the file and its time tell
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("other.pdf"), bytes));
    std::filesystem::rename(Path("other.pdf"), in);
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("out.pdf"))));
    const std::string saved = PdfBuilder::ReadFile(Path("out.pdf"));
    EXPECT_EQ(saved.compare(0, bytes.size(), bytes), 0);
    EXPECT_GT(saved.size(), bytes.size());
    GADoc reread{GPathName(Path("out.pdf"))};
    EXPECT_EQ(ExtraOf(reread.GetQPDF()).getKey("/Nested").getKey("/Int").getIntValue(), 7);
}

// What the state compares objects by: values of one kind by value, references by number,
// dictionaries without their null values.
TEST(OpenStateSyntax, TellsValuesTheWriterFindsDifferent) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"<< /A 1 /B null >>", "<< /A 1 >>", true},
        {"<< /B 2 /A 1 >>", "<< /A 1 /B 2 >>", true},
        {"[1 2]", "[1 2.0]", false},
        {"[1.5]", "[1.50]", false},
        {"<< /A (x) >>", "<< /A /x >>", false},
        {"[(ab) (c)]", "[(a) (bc)]", false},
        {"[[1] 2]", "[[1 2]]", false},
        {"<< /A << /B 1 >> >>", "<< /A << /B 1 /C null >> >>", true},
        {"true", "false", false},
        {"<feff>", "(\\376\\377)", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GADocOpenState::Syntax(QPDFObjectHandle::parse(c.a)) ==
                      GADocOpenState::Syntax(QPDFObjectHandle::parse(c.b)),
                  c.same)
            << c.a << " / " << c.b;
    }
}
