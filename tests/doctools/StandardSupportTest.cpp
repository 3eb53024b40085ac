// The PDF/X and PDF/A versions the visitors take, the flags a standard's visitors share,
// and the codes of the selection operator as stored settings give them.
#include <gtest/gtest.h>

#include "ParamCaseName.h"

#include <memory>

#include "GADoc.h"
#include "GException.h"
#include "GOPDFXSupport.h"
#include "GOVActor.h"
#include "GOVLoggers.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "SyntheticDocument.h"

namespace {

using S = GOPDFXSupport;

// Tests three things around standards and selections: how version codes are classified, how
// visitors share status flags, and how operator codes from stored settings are handled. The
// version suites run one test for each row of a value table. The flag tests append visitors to a
// GOVTable, copy it and check that marks made through one clone are seen through the others. The
// operator tests overwrite the code in saved settings, load an operator from them and pass it to
// the syntax check or to a run over a synthetic document.
struct PDFACase {
    const char* name;
    long version;
    S::PDFXVersion parent;
    S::PDFAConformance conformance;
};

// GoogleTest finds this overload by argument lookup and prints the case name in a failure instead
// of the struct's raw bytes.
void PrintTo(const PDFACase& c, std::ostream* os) {
    *os << c.name;
}

class PDFAVersions : public ::testing::TestWithParam<PDFACase> {};

TEST_P(PDFAVersions, GiveTheirParentAndConformance) {
    const PDFACase& c = GetParam();
    EXPECT_EQ(S::GetPDFAParentVersion(c.version), c.parent);
    EXPECT_EQ(S::GetPDFAConformance(c.version), c.conformance);
    // A parent stands for PDF/A, never for a PDF/X version of its own.
    const long parent = S::GetPDFAParentVersion(c.version);
    EXPECT_FALSE(S::IsPDFX(parent));
    // Holds in both directions: version 2 gives kPDFAPart2Rules, which counts as PDF/A, while -1
    // gives kPDFXNone, which does not.
    EXPECT_EQ(S::IsPDFA(parent), c.parent != S::kPDFXNone);
}

// These codes are numbered apart from the PDF/X versions in the next table: 0 is PDF/A-1a here and
// PDF/X-1a:2001 there. Code 6 counts as PDF/A there, yet as an input here it gets no parent.
INSTANTIATE_TEST_SUITE_P(Cases, PDFAVersions,
                         ::testing::Values(PDFACase{"pdfa_1a", 0, S::kPDFAPart1Rules, S::kConformanceA},
                                           PDFACase{"pdfa_1b", 1, S::kPDFAPart1Rules, S::kConformanceB},
                                           PDFACase{"pdfa_2a", 2, S::kPDFAPart2Rules, S::kConformanceA},
                                           PDFACase{"pdfa_2b", 3, S::kPDFAPart2Rules, S::kConformanceB},
                                           PDFACase{"pdfa_2u", 4, S::kPDFAPart2Rules, S::kConformanceU},
                                           // Codes outside 0 to 4 reach the visitors unchanged; their parent must
                                           // select no variant of either part, nor the PDF/X-4 access check.
                                           PDFACase{"below", -1, S::kPDFXNone, S::kConformanceNone},
                                           PDFACase{"next", 5, S::kPDFXNone, S::kConformanceNone},
                                           PDFACase{"a_parent_code", 6, S::kPDFXNone, S::kConformanceNone},
                                           PDFACase{"far", 1000, S::kPDFXNone, S::kConformanceNone}),
                         ParamCaseName());

struct PDFXCase {
    const char* name;
    long version;
    bool isPDFX;
    bool isPDFA;
    S::PDFXGroup group;
};

void PrintTo(const PDFXCase& c, std::ostream* os) {
    *os << c.name;
}

class PDFXVersions : public ::testing::TestWithParam<PDFXCase> {};

// The three answers are checked separately because they do not follow from one another: code 6 is
// PDF/A but has no PDF/X group.
TEST_P(PDFXVersions, FallIntoTheirGroups) {
    const PDFXCase& c = GetParam();
    EXPECT_EQ(S::IsPDFX(c.version), c.isPDFX);
    EXPECT_EQ(S::IsPDFA(c.version), c.isPDFA);
    EXPECT_EQ(S::GetPDFXGroup(c.version), c.group);
}

// The cases -1 and 8 lie just outside the known codes at either end and must be neither PDF/X nor
// PDF/A.
INSTANTIATE_TEST_SUITE_P(Cases, PDFXVersions,
                         ::testing::Values(PDFXCase{"none", -1, false, false, S::kGroupNone},
                                           PDFXCase{"x1a_2001", 0, true, false, S::kGroupPDFX1a},
                                           PDFXCase{"x3_2002", 1, true, false, S::kGroupPDFX3},
                                           PDFXCase{"x1a_2003", 2, true, false, S::kGroupPDFX1a},
                                           PDFXCase{"x3_2003", 3, true, false, S::kGroupPDFX3},
                                           PDFXCase{"x4", 4, true, false, S::kGroupPDFX4},
                                           PDFXCase{"x4p", 5, true, false, S::kGroupPDFX4},
                                           PDFXCase{"pdfa_part1_parent", 6, false, true, S::kGroupNone},
                                           PDFXCase{"pdfa_part2_parent", 7, false, true, S::kGroupNone},
                                           PDFXCase{"beyond", 8, false, false, S::kGroupNone}),
                         ParamCaseName());

// A check of a standard and the final version-key change, as the standards' items make
// them: both carry the shared parts (every check does).
class StandardCheck : public GOVCheck {
public:
    StandardCheck() : GOVCheck(900101) {}
    GOV_DECLARE_CLONE(StandardCheck)
};

// A change has to inherit the check-status part itself, whereas StandardCheck gets it from
// GOVCheck. The second part carries the version-changed flag.
class VersionKeyChange : public GOVChange,
                         public GOPDFXSupport::GOPartialPDFXCheck,
                         public GOPDFXVersionSupport::GOPartialPDFXVersionChange {
public:
    VersionKeyChange() : GOVChange(900102) {}
    GOV_DECLARE_CLONE(VersionKeyChange)
};

TEST(SharedStandardFlags, ReachEveryCloneTheCompilerMakes) {
    GSmartPtr<bool> checkStatus(new bool(false));
    GSmartPtr<bool> versionChanged(new bool(false));
    GOVTable built;
    // Two checks hold the same flag, so a mark made through one must be readable through the
    // other.
    for (int i = 0; i < 2; ++i) {
        auto* check = new StandardCheck;
        check->SetSharedPDFXCheckStatus(checkStatus);
        built.Append(check);
    }
    // Gets only the version flag. Leaving out the check status is deliberate and is tested further
    // down.
    auto* silent = new VersionKeyChange;
    silent->SetSharedLogVersionChangeStatus(versionChanged);
    built.Append(silent);
    auto* final = new VersionKeyChange;
    final->SetSharedPDFXCheckStatus(checkStatus);
    final->SetSharedLogVersionChangeStatus(versionChanged);
    built.Append(final);

    // The compiler runs clones of what the items appended.
    GOVTable run(built);
    // Drops the source visitors, so that from here on the flags are held only by the clones and
    // the two local pointers.
    built.Clear();
    // Clones keep the order of appending: the checks at 0 and 1, the silent change at 2 and the
    // final one at 3.
    auto& v = run.GetVisitors();
    auto* finalClone = dynamic_cast<VersionKeyChange*>(v[3]);
    ASSERT_NE(finalClone, nullptr);
    EXPECT_FALSE(finalClone->HasPDFXCheckFailed());
    EXPECT_FALSE(finalClone->WasVersionChanged());

    // Each mark is set through one clone and read through another, which works only if cloning
    // copies the pointer and not the bool.
    dynamic_cast<StandardCheck*>(v[1])->MarkPDFXCheckFailed();
    dynamic_cast<VersionKeyChange*>(v[2])->MarkVersionChanged();
    EXPECT_TRUE(finalClone->HasPDFXCheckFailed());
    EXPECT_TRUE(finalClone->WasVersionChanged());
    EXPECT_TRUE(dynamic_cast<StandardCheck*>(v[0])->HasPDFXCheckFailed());
    // The silent change has no check status: it neither reads nor sets one.
    EXPECT_FALSE(dynamic_cast<VersionKeyChange*>(v[2])->HasPDFXCheckFailed());
    EXPECT_TRUE(*checkStatus);
    EXPECT_TRUE(*versionChanged);

    // The flag lives as long as a visitor holds it, also after its maker let go.
    std::weak_ptr<bool> watch = checkStatus;
    // The weak pointer does not keep the flag alive, so once the local pointers are reset only the
    // clones at 0, 1 and 3 do.
    checkStatus.reset();
    versionChanged.reset();
    EXPECT_FALSE(watch.expired());
    // Destroying the clones releases the last owners; a flag that survived this would be leaked.
    run.Clear();
    EXPECT_TRUE(watch.expired());
}

// With no flag set the shared pointers are null, so marking must be harmless and both questions
// must answer false.
TEST(SharedStandardFlags, AVisitorWithoutAFlagRecordsNothing) {
    VersionKeyChange alone;
    alone.MarkPDFXCheckFailed();
    alone.MarkVersionChanged();
    EXPECT_FALSE(alone.HasPDFXCheckFailed());
    EXPECT_FALSE(alone.WasVersionChanged());
    EXPECT_EQ(alone.GetSharedPDFXCheckStatus(), nullptr);
}

TEST(SelectOperatorCodes, OnlyNamedCodesBecomeOperations) {
    for (long code : {1L, 3L, 4L, 5L, 7L, 8L}) {
        EXPECT_TRUE(GOVSelectOperator::IsOperation(code)) << code;
        EXPECT_EQ(long(GOVSelectOperator::ToOperation(code)), code);
    }
    // Besides values outside the range, this covers the gaps 2 and 6 between named codes, which a
    // plain range check would let through.
    for (long code : {0L, 2L, 6L, 9L, -1L, -3L}) {
        EXPECT_FALSE(GOVSelectOperator::IsOperation(code)) << code;
        try {
            GOVSelectOperator::ToOperation(code);
            // Reached only if ToOperation returns instead of throwing. The failure is not fatal,
            // so the remaining codes are still tried.
            ADD_FAILURE() << "code " << code << " was taken";
        } catch (const GException& e) {
            EXPECT_EQ(e.GetID(), kGErrBadArgument) << code;
        }
    }
}

class StoredOperator : public ::testing::Test {
protected:
    // Stored creates its dictionary in fDoc, so the document must be open before a test body runs.
    void SetUp() override { fDoc.Open(); }
    // An operator read from stored settings that hold the code.
    GOVSelectOperator* Stored(long code) {
        GOPDFDict dict(fDoc);
        GOVisitorSettings settings(dict);
        // Saving a valid operator first fills in whatever entries Save writes; then only the code
        // under key 1 is replaced.
        GOVSelectOperator(GOVSelectOperator::kUnion).Save(settings);
        settings.GetDict().PutInteger(1, code);
        // The caller takes over the new operator; the tests pass it straight to a table's Append.
        auto* op = new GOVSelectOperator;
        op->Load(settings);
        return op;
    }
    GADoc fDoc;
};

TEST_F(StoredOperator, KeepsItsCodeAndAnUnknownOneFailsTheSyntaxCheck) {
    GOVTable table;
    table.Append(new SelectPositions({1, 2}));
    table.Append(Stored(2));
    GString message;
    // Starts at -1 so that the 1 expected below, the operator's position in the table, must have
    // been written by the check.
    long index = -1;
    EXPECT_EQ(table.CheckSyntax(message, index, true), GOVTable::kSyntaxUnknownOperation);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(message.IsEmpty());

    GOVTable known;
    known.Append(new SelectPositions({1, 2}));
    // The table has the same shape as the one before, so only the code decides the result: 5
    // passes and reads back as kComplement.
    known.Append(Stored(5));
    index = -1;
    EXPECT_EQ(known.CheckSyntax(message, index, true), GOVTable::kSyntaxOK);
    EXPECT_EQ(dynamic_cast<GOVSelectOperator*>(known.GetVisitors()[1])->GetOperation(), GOVSelectOperator::kComplement);
}

TEST_F(StoredOperator, AnUnknownCodeInAnUncheckedRunIsReportedAndChangesNothing) {
    auto seen = std::make_shared<std::vector<RecordSelection::Seen>>();
    GOVTable table;
    table.Append(new SelectPositions({1, 2}));
    // Code 6 has no operation, and since CheckSyntax is not called here it gets as far as Execute.
    table.Append(Stored(6));
    // The recorder writes into a shared vector, so the results can be read here even if a clone of
    // it does the recording.
    table.Append(new RecordSelection(seen));

    auto* reporter = new GOErrorReporter;  // installed: the slot owns it
    GOErrorReporter::SetInstance(reporter);
    // One page with no annotations and four content objects, at positions 0 to 3.
    SyntheticDocument doc({{0, 4}});
    GOVRun run(table, doc, GOVScope(), nullptr);
    run.Execute();
    // Read the count before the slot is cleared, because the slot owns the reporter.
    const long errors = reporter->GetNumErrors();
    GOErrorReporter::SetInstance(nullptr);

    EXPECT_GE(errors, 1);  // once where the run applies it (document, page)
    // One page gives one record. The assertion stops the test before at(0) could throw on an empty
    // vector.
    ASSERT_EQ(seen->size(), 1u);
    // Built by hand as exactly what SelectPositions pushed, objects 1 and 2 of page 0, so any
    // effect of the unknown operator on the selection would show.
    GOVObjectSet expected(GOVScopeExtent{0, 0, 4});
    expected.Add(GOVObjectRef::Content(0, 1));
    expected.Add(GOVObjectRef::Content(0, 2));
    EXPECT_EQ(seen->at(0).selection, expected);
}

}  // namespace
