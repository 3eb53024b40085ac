/*
 * Turns one PDF/A pass, with its version, parent rules, fix switch and held fix items, into an
 * ordered list of visitors that check or convert a document. The programme is kept as static
 * tables of rows, and a row pairs a condition with a closure that creates a fresh visitor when a
 * list is built. Because the tables are shared between passes, whatever differs from one pass to
 * the next is read from the pass inside the closure. Order carries meaning, since selects and
 * operators set the selection that later checks and changes work on. Status flags owned by the
 * item link the checks, the silent version-key change and the final one, which are appended
 * separately.
 */
#include "GpetPDFAProgrammes.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "GBuffer.h"
#include "GContainers.h"
#include "GOContentPostScript.h"
#include "GOPDFXSupport.h"
#include "GOVAnnotationVisitors.h"
#include "GOVCheckAccessControl.h"
#include "GOVInteractiveStandardChecks.h"
#include "GOVOptionalContent.h"
#include "GOVCheckPS.h"
#include "GOVCheckSeparatedPage.h"
#include "GOVCompression.h"
#include "GOVContentStreamRules.h"
#include "GOVDeviceNVisitors.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVDeviceNeedsVisitors.h"
#include "GOVDocEncryption.h"
#include "GOVDocumentID.h"
#include "GOVDocumentProperties.h"
#include "GOVExternalContentVisitors.h"
#include "GOVFieldAppearances.h"
#include "GOVFileStructureVisitors.h"
#include "GOVFontEmbedding.h"
#include "GOVFontKindChecks.h"
#include "GOVFontStandardChecks.h"
#include "GOVFontStandards.h"
#include "GOVFontVisitors.h"
#include "GOVICCTagVisitors.h"
#include "GOVICCStandardVisitors.h"
#include "GOVImageAlternates.h"
#include "GOVImageCompression.h"
#include "GOVImageGeometry.h"
#include "GOVImageStandardVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVMetadataConsistency.h"
#include "GOVMetadataVisitors.h"
#include "GOVOPIVisitors.h"
#include "GOVOtherObjectVisitors.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVPageCountVisitors.h"
#include "GOVPagePositionVisitors.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVSpotNameVisitors.h"
#include "GOVStandardRenderingVisitors.h"
#include "GOVChangeRemoveNChannel.h"
#include "GOVTransparencyVisitors.h"
#include "GOVXMPSchemaVisitors.h"
#include "GpetPDFACompliancy.h"
#include "GpetVisitorList.h"

// The programmes are tables: one row per visitor (or held fix item) in the order the groups
// append them, each with the condition under which it is appended. Conditions on the parent
// rules: P6 for PDF/A-1 (GOPDFXSupport::kPDFAPart1Rules), P7 for PDF/A-2 (kPDFAPart2Rules);
// any other parent code takes the arguments of the "other" rows and leaves out every row
// bound to 6 or 7.

// A namespace of its own: the files of this library are compiled together.
namespace GpetPDFARows {
using Pass = GpetPDFAPass;
using Op = GOVSelectOperator;
// Conditions and arguments compare the parent code, not the version, so PDF/A-1a and 1b get the
// same rows. Where levels of one part differ, the visitor is given pass.version and tells them
// apart itself.
constexpr long P6 = GOPDFXSupport::kPDFAPart1Rules;
constexpr long P7 = GOPDFXSupport::kPDFAPart2Rules;

// The conditions of a row are plain values judged for each pass. kNotP6 and kP7 are not the same:
// with a parent that is neither 6 nor 7, kNotP6 and kNotP7 both hold while kP6, kP7 and kP6OrP7
// all fail. A row meant for one part alone therefore needs kP6 or kP7.
enum class When {
    kAlways,
    kP6,
    kP7,
    kNotP6,
    kNotP7,
    kP6OrP7,           // the PDF/A rules of either part
    kP4P5OrP7,         // the access-control rule of the later standards
    kUnlessFixRuns,    // left out when the fix pass handles it
    kWithoutFixKind2,  // the colour fallback when the item holds no default colour fix
    kP6WithFixKind9,   // PDF/A-1 when the item holds the transparency fix
};

// Judged while the list is built, not while the document is visited, so the fix switch and the
// held fix items must be settled before the groups are appended. The switch has no default, which
// lets a compiler warn when a new condition is added without a case.
bool Applies(When when, const Pass& pass) {
    switch (when) {
        case When::kAlways:
            return true;
        case When::kP6:
            return pass.parent == P6;
        case When::kP7:
            return pass.parent == P7;
        case When::kNotP6:
            return pass.parent != P6;
        case When::kNotP7:
            return pass.parent != P7;
        case When::kP6OrP7:
            return pass.parent == P6 || pass.parent == P7;
        case When::kP4P5OrP7:
            return pass.parent == GOPDFXSupport::kPDFX4 || pass.parent == GOPDFXSupport::kPDFX4p || pass.parent == P7;
        // Used by the OPI check and the version-key check of the tables. With the fix running, the
        // OPI data is removed by a fix group and the key is examined by the final check.
        case When::kUnlessFixRuns:
            return !pass.fixRuns;
        // This is the same lookup that the FixKind row for kind 2 makes, so exactly one of the two
        // colour routes is taken: the held item's visitors or the fallback change.
        case When::kWithoutFixKind2:
            return pass.item.FindFix(2) == nullptr;
        // Both halves matter: the FixKind row for kind 9 is itself bound to PDF/A-1, so holding
        // the item under another parent does not mean that its visitors were appended.
        case When::kP6WithFixKind9:
            return pass.parent == P6 && pass.item.FindFix(9) != nullptr;
    }
    // Reached only by a value outside the enumerators; such a row is left out.
    return false;
}

// A row stores how to make a visitor, not the visitor itself, because a table serves many lists
// and each list needs objects of its own. std::function needs a copyable closure, so a row cannot
// capture a std::unique_ptr.
struct Row {
    When when;
    std::function<void(const Pass&, GpetVisitorList&)> append;
};
using Group = std::vector<Row>;

// A check gets the item's warning level and sign-off and, where it takes part in the
// standard's verdict, the item's check status flag.
void PrepareCheck(const Pass& pass, GOVDefaultCheck& check, bool shareStatus) {
    // Warning level and sign-off are set for each check, whatever shareStatus says; only the
    // status flag is optional.
    check.SetWarningLevel(pass.level);
    check.SetAllowSignOff(pass.signOff);
    if (!shareStatus) return;
    // Checks that do not derive from GOPartialPDFXCheck give a null pointer here. They still get
    // their level and sign-off, but they are not connected to the status flag and so cannot hold
    // back the final version-key change through it.
    if (auto* part = dynamic_cast<GOPDFXSupport::GOPartialPDFXCheck*>(&check))
        part->SetSharedPDFXCheckStatus(pass.item.GetSharedPDFXCheckStatus());
}

// The factory is captured by value because the row outlives the call that builds it. Its raw
// result goes straight into a unique_ptr, so the check is freed if preparing it throws. Rows made
// here ask for the shared status flag; a check that must stay out of it needs a row written by
// hand.
template <class Make>
Row Check(When when, Make make) {
    return {when, [make](const Pass& pass, GpetVisitorList& list) {
                std::unique_ptr<GOVDefaultCheck> check(make(pass));
                PrepareCheck(pass, *check, true);
                VisitorListAppendCheck(list, std::move(check));
            }};
}

// Selects carry no warning level, logging or status, so the row does no more than create and
// append. The factory may return any class derived from GOVSelect.
template <class Make>
Row Select(When when, Make make) {
    return {when, [make](const Pass& pass, GpetVisitorList& list) {
                VisitorListAppendSelect(list, std::unique_ptr<GOVSelect>(make(pass)));
            }};
}

// Operators go into the list as selects and stand after their operands, as in postfix notation:
// all objects, then the objects of a colour space, then kIntersection leaves those found in both.
// An operator needs the same condition as its operands; otherwise, when they are left out, it
// would combine whatever selections came before.
Row Operator(When when, Op::Operation operation) {
    return {when,
            [operation](const Pass&, GpetVisitorList& list) { VisitorListAppendSelect(list, new Op(operation)); }};
}
Row Operator(Op::Operation operation) {
    return Operator(When::kAlways, operation);
}

// Logging follows the pass. No shared flag is connected here, which is why the silent version-key
// change among the metadata fixes has a row of its own.
template <class Make>
Row Change(When when, Make make) {
    return {when, [make](const Pass& pass, GpetVisitorList& list) {
                std::unique_ptr<GOVDefaultChange> change(make(pass));
                change->SetLogging(pass.logging);
                VisitorListAppendChange(list, std::move(change));
            }};
}

// Removals have a different base class and append function from changes, hence a separate helper;
// logging is handled the same way.
template <class Make>
Row Remove(When when, Make make) {
    return {when, [make](const Pass& pass, GpetVisitorList& list) {
                std::unique_ptr<GOVDefaultRemoveBase> remove(make(pass));
                remove->SetLogging(pass.logging);
                VisitorListAppendRemove(list, std::move(remove));
            }};
}

// A held fix item of the kind appends its own visitors here; nothing when none is held.
Row FixKind(When when, long kind) {
    // The item is looked up for each pass, so one table serves items that hold different fixes.
    // The held fix may append any number of visitors at this place and is given the profile and
    // the logging switch, not the version or the status flag.
    return {when, [kind](const Pass& pass, GpetVisitorList& list) {
                if (GpetPDFStandardsFixesItem* fix = pass.item.FindFix(kind))
                    fix->CreateFixVisitors(pass.profile, pass.logging, list);
            }};
}

// Needs a ResetContext row under the same condition further down the same run. If only one of the
// two were appended, the context would spread to later visitors or a reset would come without its
// start.
Row SetContext(When when, long context) {
    return {when, [context](const Pass&, GpetVisitorList& list) {
                VisitorListAppendSetReportContext(list, new GOVSetReportContext(context));
            }};
}
Row ResetContext(When when) {
    return {when, [](const Pass&, GpetVisitorList& list) {
                VisitorListAppendResetReportContext(list, new GOVResetReportContext);
            }};
}

// Rows keep their table order, and a row whose condition fails leaves nothing behind. The rows
// around it then stand next to each other, so a table has to make sense for each parent code with
// the failing rows struck out.
void AppendGroup(const Group& group, const Pass& pass, GpetVisitorList& list) {
    for (const Row& row : group)
        if (Applies(row.when, pass)) row.append(pass, list);
}

// Parents other than 6 take the second value, so a parent that is neither part gets the PDF/A-2
// argument: the image filter check gets 288 for parent 6 and 32 for parent 7 or any other code.
long ByParent(const Pass& pass, long forP6, long forOthers) {
    return pass.parent == P6 ? forP6 : forOthers;
}

// The action types the part allows (checked) and forbids (removed by the fix).
GTable<GOActionTypes::Type> AllowedActions(const Pass& pass) {
    // Built anew for each pass, as the result depends on the part. The flag is true for part 1
    // only, so any other parent gets the list of part 2; RemovedActions splits in the same way,
    // which keeps check and fix on the same part.
    GTable<GOActionTypes::Type> table;
    for (GOActionTypes::Type type : GOActionTypes::PDFAAllowed(pass.parent == P6)) table.Add(type);
    return table;
}

// Check groups ------------------------------------------------------------------------------

const Group& StructureChecks() {
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe. The later calls return the same table, so its rows must not capture anything
    // that belongs to one pass. The other group functions work alike.
    static const Group group = {
        Operator(Op::kNewSelectionOfAll),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckSeparatedPage; }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckDocumentFlags(1, true); }),
        // PDF/A-1 forbids compressed object streams; PDF/A-2 allows them.
        Check(When::kNotP7, [](const Pass&) { return new GOVCheckComprObjStreams(false); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckScalingFactor; }),
    };
    return group;
}

// One overprint run of the PDF/A-2 colour checks: objects painted in the colour spaces of the
// pairs (ICC-based CMYK), checked for overprint mode 1. ISO 19005-2 forbids overprint mode 1
// there whatever the output intent, so the run starts from every object, not from those of a
// CMYK output intent.
Group OverprintRun(long context, long pairs[6], bool imagesToo, bool fill, bool stroke) {
    // An array parameter is really a pointer, here to a local array of ColorChecks that is gone by
    // the time the rows run. The select row therefore copies the six values into its closure. The
    // caller must supply at least six, since pairs + 6 is read without a length.
    Group run = {
        SetContext(When::kP7, context),
        Operator(When::kP7, Op::kNewSelectionOfAll),
        Select(When::kP7, [p = std::vector<long>(pairs, pairs + 6)](
                              const Pass&) { return new GOVSelectByColorSpace(p[0], p[1], p[2], p[3], p[4], p[5]); }),
        Operator(When::kP7, Op::kIntersection),
    };
    // Narrows the selection rather than widening it: what is left is the objects of the colour
    // space that are also of this image type.
    if (imagesToo) {
        run.push_back(Select(When::kP7, [](const Pass&) { return new GOVSelectImageType(4); }));
        run.push_back(Operator(When::kP7, Op::kIntersection));
    }
    // The check stands between the set and the reset of the context, so its findings fall under
    // the run's own context number. fill and stroke are captured by value for the same reason as
    // the pairs.
    run.push_back(Check(When::kP7, [fill, stroke](const Pass&) { return new GOVCheckOverprintMode(fill, stroke, 0); }));
    run.push_back(ResetContext(When::kP7));
    return run;
}

const Group& ColorChecks() {
    // Built by a lambda called on the spot because the overprint runs are made in a loop, which a
    // plain initialiser list cannot hold. The result is still a single table, made once.
    static const Group group = [] {
        Group g = {
            Check(When::kAlways,
                  [](const Pass& pass) {
                      return new GOVCheckPDFXOutputIntent(pass.parent, false, false, GString(), GString(), GString(),
                                                          nullptr);
                  }),
            Check(When::kP7, [](const Pass&) { return new GOVCheckDeviceNColorants; }),
            Check(When::kP7, [](const Pass&) { return new GOVCheckDeviceNProcessCS; }),
            Check(When::kP7, [](const Pass&) { return new GOVCheckSolidities; }),
            Check(When::kP7, [](const Pass&) { return GOVCheckSpotAmbiguity::GetSpotEquivalenceCheck(); }),
            Check(When::kP7, [](const Pass&) { return new GOVCheckPrintingOrder; }),
            Check(When::kP7,
                  [](const Pass&) {
                      return new GOVCheckDeviceNAttr(GOVCheckDeviceNAttr::DeviceNType(2),
                                                     GOVCheckDeviceNAttr::Attribute(32));
                  }),
            Check(When::kNotP7, [](const Pass&) { return new GOVCheckNChannel; }),
            Check(When::kAlways, [](const Pass& pass) { return new GOVCheckDefaultColors(pass.parent); }),
            // PDF/A-1 takes the ICC profiles of PDF 1.4 (version 2); PDF/A-2 up to version 4.
            // Under either part the profile of an ICC-based space is one PDF allows there
            // (ISO 19005-1 6.2.3.2, ISO 19005-2 6.2.4.2).
            Check(When::kAlways,
                  [](const Pass& pass) {
                      // The two arguments split the parents differently. Parent 6 gives version 2
                      // and true, parent 7 gives 4 and true, and any other code gives 4 and false.
                      return new GOVCheckICCProfileVersion(ByParent(pass, 2, 4), -1, -1,
                                                           pass.parent == P6 || pass.parent == P7);
                  }),
        };
        // The pair 6, 4 moves through the three positions: first for fill, second for stroke,
        // third for images. The other positions hold -1, so each run looks at one use of the
        // colour space.
        long fillPairs[6] = {6, 4, -1, -1, -1, -1};
        long strokePairs[6] = {-1, -1, 6, 4, -1, -1};
        long imagePairs[6] = {-1, -1, -1, -1, 6, 4};
        // Adds 20 rows: six each for fill and stroke and eight for images, which have the extra
        // select and intersection. All of them are bound to parent 7, so for other parents the
        // loop adds nothing to the list.
        for (Group run : {OverprintRun(4310990, fillPairs, false, true, false),
                          OverprintRun(4310991, strokePairs, false, false, true),
                          OverprintRun(4310992, imagePairs, true, true, true)})
            g.insert(g.end(), run.begin(), run.end());
        // The CMYK selection serves the ICC comparison alone. The operator after it goes back to
        // all objects, so that the bit depth check, and the font group that follows, are not
        // limited to it.
        Group tail = {
            Select(When::kAlways,
                   [](const Pass&) { return new GOVSelectByOutputIntentCS(GOPDFXSupport::kOutputIntentCMYK); }),
            Check(When::kAlways, [](const Pass&) { return new GOVCheckICCDiffOutputIntent(true, true); }),
            Operator(Op::kNewSelectionOfAll),
            Check(When::kAlways, [](const Pass&) { return new GOVCheckBitsPerChannel(16); }),
        };
        g.insert(g.end(), tail.begin(), tail.end());
        return g;
    }();
    return group;
}

const Group& FontChecks() {
    // Selections alternate here: fonts without a program for the embedding check, embedded fonts
    // for the missing-character check, then everything again for the rest. Encoding, CMap, glyph
    // set and ToUnicode checks take the version and not the parent, because levels of one part
    // differ in what they ask of text, such as the Unicode mapping that level a requires and level
    // b does not.
    static const Group group = {
        Check(When::kNotP7, [](const Pass&) { return new GOVCheckOpenTypeEmbedded(false); }),
        // Text that is not drawn (rendering mode 3) needs neither a program nor its glyphs
        // (ISO 19005-1 6.3.4, 6.3.5; ISO 19005-2 6.2.11.4.1).
        Select(When::kAlways, [](const Pass&) { return new GOVSelectFontEmbedded(false); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckFontEmbedded(true, false, true); }),
        Select(When::kAlways, [](const Pass&) { return new GOVSelectFontEmbedded(true); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckMissingCharacters(false, true); }),
        Operator(Op::kNewSelectionOfAll),
        Check(When::kP7, [](const Pass&) { return new GOVCheckInvalidCharacters(true, true, true, true); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckFontWidths; }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckFontEncoding(pass.version); }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckType0CMap(1, pass.version); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckType2CIDToGIDMap; }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckGlyphSet(pass.version); }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckFontToUnicode(pass.version); }),
    };
    return group;
}

const Group& ExternalContentChecks() {
    // PDF/A-1 forbids embedded files, so under parent 6 both the file specifications and the
    // EmbeddedFiles name tree are checked. PDF/A-2 allows embedded files that conform themselves,
    // so there the check looks at the keys of the specifications instead.
    static const Group group = {
        Operator(Op::kNewSelectionOfAll),
        Check(When::kUnlessFixRuns, [](const Pass&) { return new GOVCheckOPIType(0); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckExternalStreams; }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckReferenceXObjects; }),
        Check(When::kP6, [](const Pass&) { return new GOVCheckFileSpecs(0, 0); }),
        Check(When::kP6, [](const Pass&) { return new GOVCheckNameTree(GName("EmbeddedFiles")); }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckFileSpecKeys; }),
    };
    return group;
}

const Group& CompressionChecks() {
    // PDF/A-1 rests on PDF 1.4, which has no JPEG 2000 filter, so the check on the details of such
    // images is bound to parent 7. The stream filter check gets the parent itself and chooses its
    // rules from that.
    static const Group group = {
        Operator(Op::kNewSelectionOfAll),
        Operator(Op::kNewSelectionOfAll),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckPDFXStreamFilters(pass.parent); }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckImageFilters(ByParent(pass, 288, 32), true); }),
        // PDF/A-2 allows JPEG 2000 images within the limits of ISO 19005-2 6.2.8.3.
        Check(When::kP7, [](const Pass&) { return new GOVCheckPDFXJPXImage; }),
    };
    return group;
}

const Group& MetadataChecks() {
    static const Group group = {
        Check(When::kAlways, [](const Pass&) { return new GOVCheckMetadataPresent; }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckMetadataWellFormed; }),
        // The type and the filter rules name the catalog's metadata stream only.
        Check(When::kAlways, [](const Pass&) { return new GOVCheckMetadataType(true); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckDeprecatedXMPAttr; }),
        // Only PDF/A-1 asks the information dictionary and the XMP packet to agree, for the
        // eight entries of ISO 19005-1 6.7.3 (not /Trapped).
        Check(When::kP6, [](const Pass&) { return new GOVCheckMetadataConsistent(true, 1, false, false); }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckPDFAXMPSchemas(pass.parent); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckFontMetadata; }),
        Check(When::kP6, [](const Pass&) { return new GOVCheckMetadataFilter(true); }),
        // The prefixes PDF/A requires of its own schemas (both parts; PDF/A allows any prefix
        // for the predefined schemas).
        Check(When::kP6OrP7,
              [](const Pass& pass) {
                  // The standard has to be set before the check is handed over, hence a factory
                  // with a body. The Check helper takes ownership of the returned pointer.
                  auto* check = new GOVCheckPDFX4XMPPrefixes;
                  check->SetStandard(pass.parent);
                  return check;
              }),
        // The version key is examined here unless the final check pass does it.
        {When::kUnlessFixRuns,
         [](const Pass& pass, GpetVisitorList& list) {
             // Written out because Check() would connect the status flag. The key check stays out
             // of it: the flag tells whether the rest of the document conforms, and a missing or
             // different key is what the final change is there to mend.
             auto check = std::make_unique<GOVCheckPDFAVersionKey>(pass.version);
             PrepareCheck(pass, *check, false);
             VisitorListAppendCheck(list, std::move(check));
         }},
        Check(When::kAlways, [](const Pass&) { return new GOVCheckDocumentID; }),
    };
    return group;
}

const Group& RenderingChecks() {
    // The transfer check picks the value for parent 7 and gives 3 to all others, so an unrelated
    // parent falls on the PDF/A-1 side here, unlike with ByParent. PDF/A-1 forbids transparency,
    // so it is checked as such under parent 6; PDF/A-2 allows it and has its blend modes checked
    // instead.
    static const Group group = {
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckTransfer(pass.parent == P7 ? 4 : 3); }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckHalftonePhase; }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckPDFXHalftone; }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckRenderingIntent(0x4FFC00, GBuffer(), 6973); }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckBlendModes; }),
        Check(When::kP6, [](const Pass&) { return new GOVCheckTransparency(false, false, false); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckImageInterpolate(false); }),
    };
    return group;
}

const Group& SecurityChecks() {
    // Under PDF/A-1 the access-control row is left out altogether. Its condition lets through
    // three parents: parent 7 gives 11, the two PDF/X-4 codes give 13.
    static const Group group = {
        Operator(Op::kNewSelectionOfAll),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckDocEncryption(0, GBuffer(), true); }),
        Check(When::kP4P5OrP7, [](const Pass& pass) { return new GOVCheckAccessControl(pass.parent == P7 ? 11 : 13); }),
    };
    return group;
}

const Group& InteractiveChecks() {
    // The flag and appearance checks work on the union of the judged annotations and the selected
    // pages. The fresh selection after them is needed because actions, JavaScript, forms and
    // optional content are found outside annotations too. For the first flag check the last
    // argument is false under parent 6 and true otherwise, which carries the popup exception.
    static const Group group = {
        Check(When::kAlways,
              [](const Pass& pass) {
                  return new GOVCheckAnnotationType(
                      ByParent(pass, long(kGOVAnnotForbiddenPDFA1), long(kGOVAnnotForbiddenPDFA2)));
              }),
        Select(When::kAlways, [](const Pass&) { return new GOVSelectAnnotation(kGOVAnnotPDFAJudged); }),
        Select(When::kAlways, [](const Pass&) { return new GOVSelectPages(GOVSelectPages::tPageType(3)); }),
        Operator(Op::kUnion),
        // ISO 19005-1 asks /F of every annotation; ISO 19005-2 not of a popup.
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckAnnotFlags(4, true, pass.parent != P6); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckAnnotFlags(2, false); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckAnnotFlags(1, false); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckAnnotFlags(32, false); }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckAnnotFlags(256, false); }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckAppearances(pass.version); }),
        Operator(Op::kNewSelectionOfAll),
        Operator(When::kP6, Op::kNewSelectionOfAll),
        // The action types each part allows; the additional actions, widget actions and
        // NeedAppearances of both parts (each by its own clauses).
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckActions(AllowedActions(pass)); }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckAdditionalActions(pass.version); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckJavascript; }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckAltPresentations; }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckXFAForm(true); }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckSubPageNavigation; }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckImageAlternates(false); }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckOptionalContent(ByParent(pass, 3L, 120L)); }),
    };
    return group;
}

const Group& FileStructureChecks() {
    // Opens without an operator and relies on InteractiveChecks ending with all objects selected.
    // A select added at the end of that group would narrow these checks unless a fresh selection
    // followed it.
    static const Group group = {
        Check(When::kAlways, [](const Pass&) { return new GOVCheckHighASCIIBytesInHeader; }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckPS; }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckUnknown; }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckPDFAContentRules(pass.version); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckHeaderGarbage; }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckNameEncoding(0); }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckNameEncoding(1); }),
        Check(When::kP7, [](const Pass&) { return new GOVCheckNameEncoding(2); }),
        Check(When::kAlways, [](const Pass&) { return new GOVCheckTrailingGarbage; }),
        Check(When::kAlways, [](const Pass& pass) { return new GOVCheckPDFAFileStructure(pass.version); }),
    };
    return group;
}

// Fix groups --------------------------------------------------------------------------------

const Group& StructureFixes() {
    // The removal runs for both parts although the check objects to compressed object streams only
    // outside PDF/A-2: a file without them conforms to either part.
    static const Group group = {
        Operator(Op::kNewSelectionOfAll),
        Remove(When::kAlways, [](const Pass&) { return new GOVRemoveComprObjStreams; }),
        FixKind(When::kAlways, 5),
    };
    return group;
}

const Group& AlternateImageFixes() {
    // The select limits the change to images that have alternates. It also leaves the selection
    // narrowed, so the next group has to start from all objects again.
    static const Group group = {
        Select(When::kAlways, [](const Pass&) { return new GOVSelectImageAlternates(true); }),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeRemoveAlternates(0); }),
    };
    return group;
}

// The fields' appearances written from their values where the form asks the viewer to make
// them (NeedAppearances): before the colour and font fixes, which then treat them too.
const Group& FieldAppearanceFixes() {
    static const Group group = {
        Operator(Op::kNewSelectionOfAll),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeFieldAppearances; }),
    };
    return group;
}

const Group& ColorFixes() {
    // The ICC tags are handled in two rounds of the same shape: CMYK output intent, ICC
    // difference, intersection, change. The arguments of the difference select swap from true,
    // false to false, true, and the state goes from 2 to 3 with them, so a select and its change
    // must be edited together. The NChannel removal has the same condition as the NChannel check,
    // so it touches documents only where the check would object.
    static const Group group = {
        FixKind(When::kAlways, 14),
        Select(When::kAlways,
               [](const Pass&) { return new GOVSelectByOutputIntentCS(GOPDFXSupport::kOutputIntentCMYK); }),
        Select(When::kAlways, [](const Pass&) { return new GOVSelectICCDiffOutputIntent(true, false); }),
        Operator(Op::kIntersection),
        Change(When::kAlways,
               [](const Pass&) { return new GOVChangeRemoveICCTagColor(GOVChangeRemoveICCTagColor::State(2)); }),
        Select(When::kAlways,
               [](const Pass&) { return new GOVSelectByOutputIntentCS(GOPDFXSupport::kOutputIntentCMYK); }),
        Select(When::kAlways, [](const Pass&) { return new GOVSelectICCDiffOutputIntent(false, true); }),
        Operator(Op::kIntersection),
        Change(When::kAlways,
               [](const Pass&) { return new GOVChangeRemoveICCTagColor(GOVChangeRemoveICCTagColor::State(3)); }),
        Operator(When::kNotP7, Op::kNewSelectionOfAll),
        Change(When::kNotP7, [](const Pass&) { return new GOVChangeRemoveNChannel(4); }),
        FixKind(When::kAlways, 2),
        // Without the default colour fix, device colour becomes ICC-based colour of the
        // output intent's kind.
        Operator(When::kWithoutFixKind2, Op::kNewSelectionOfAll),
        Change(When::kWithoutFixKind2,
               [](const Pass&) { return new GOVChangePDFX3DeviceColors(nullptr, nullptr, nullptr, 0); }),
    };
    return group;
}

const Group& FontFixes() {
    // Of the first two pairs exactly one is appended: stripping OpenType outside PDF/A-2, mending
    // invalid characters under it. Each select or operator shares the condition of its change, so
    // neither pair leaves a stray selection. The union before embedding joins the fonts without a
    // program with what the parent content select finds.
    static const Group group = {
        Select(When::kNotP7, [](const Pass&) { return new GOVSelectOpenTypeEmbedded(true); }),
        Change(When::kNotP7, [](const Pass&) { return new GOVChangeStripOpenType; }),
        Operator(When::kP7, Op::kNewSelectionOfAll),
        Change(When::kP7, [](const Pass&) { return new GOVChangeInvalidCharacters; }),
        Operator(Op::kNewSelectionOfAll),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeFontWidths; }),
        Select(When::kAlways, [](const Pass&) { return new GOVSelectFontEmbedded(false); }),
        Select(When::kAlways, [](const Pass&) { return new GOVSelectParentContentObject; }),
        Operator(Op::kUnion),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeEmbedFont(0, true, true); }),
        // A font embedded from another installed font keeps the widths it had; they are
        // taken from the program now embedded, as the run over the written file would take them.
        Operator(Op::kNewSelectionOfAll),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeFontWidths; }),
    };
    return group;
}

const Group& ExternalContentFixes() {
    // The OPI removal here is what allows ExternalContentChecks to leave out its OPI check when
    // the fix runs.
    static const Group group = {
        Operator(Op::kNewSelectionOfAll),
        Select(When::kAlways, [](const Pass&) { return new GOVSelectObjectsWithOPI; }),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeRemoveOPI; }),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeRemoveExternalStreams; }),
    };
    return group;
}

const Group& CompressionFixes() {
    // The held items of kinds 1 and 0 come first, in that order, and may leave a selection of
    // their own. The fresh selection lets the general stream compression reach the whole document
    // after them.
    static const Group group = {
        FixKind(When::kAlways, 1),
        FixKind(When::kAlways, 0),
        Operator(Op::kNewSelectionOfAll),
        Change(When::kAlways, [](const Pass&) { return new GOVCompressStreams(true, false, true, true); }),
    };
    return group;
}

const Group& MetadataFixes() {
    static const Group group = {
        FixKind(When::kAlways, 15),
        Select(When::kAlways,
               [](const Pass& pass) {
                   // Under parent 6 the arguments equal those of the consistency check, so the fix
                   // selects by the same terms that the check reports on. Other parents have no
                   // such check and use the shorter form.
                   return pass.parent == P6 ? new GOVSelectMetadataConsistent(true, 1, false, false)
                                            : new GOVSelectMetadataConsistent(false, 0, false);
               }),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeMetadataConsistent(false); }),
        Operator(Op::kNewSelectionOfAll),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeFontMetadata; }),
        Operator(Op::kNewSelectionOfAll),
        // The silent version-key change: the checks after the fixes see the new key; the
        // final change logs it.
        {When::kAlways,
         [](const Pass& pass, GpetVisitorList& list) {
             // This change is not given the check status flag, so it writes the key whatever the
             // checks have found. The final change does get the flag.
             auto change = std::make_unique<GOVChangePDFAVersionKey>(pass.version);
             change->SetLogging(false);
             // The final change receives these same two shared objects from the item. By then the
             // key may already hold the new value, so the change made here and the version it
             // replaced must be passed on this way to be logged.
             change->SetSharedLogVersionChangeStatus(pass.item.GetSharedLogVersionChangeStatus());
             change->SetSharedReplacedVersion(pass.item.GetSharedReplacedVersion());
             VisitorListAppendChange(list, std::move(change));
         }},
        Operator(Op::kNewSelectionOfAll),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeDocumentID; }),
        Change(When::kAlways, [](const Pass&) { return new GOVChangePDFAXMPSchemas; }),
    };
    return group;
}

const Group& RenderingFixes() {
    // Under parent 7 the ExtGState select limits the halftone removal to what it picks. Under
    // parent 6 the transparency groups go only after the held kind 9 item has done its work:
    // without that item objects may still be transparent, and dropping their groups could alter
    // how the page looks.
    static const Group group = {
        FixKind(When::kAlways, 6),
        Change(When::kP7, [](const Pass&) { return new GOVChangeRemoveHTP; }),
        Select(When::kP7, [](const Pass&) { return new GOVSelectExtGState(1); }),
        Change(When::kP7, [](const Pass&) { return new GOVChangeRemoveHT(0); }),
        FixKind(When::kP6, 9),
        // ISO 19005-1 6.4 forbids transparency groups of pages and forms; once the objects are
        // opaque a group changes nothing that is drawn.
        Operator(When::kP6WithFixKind9, Op::kNewSelectionOfAll),
        Change(When::kP6WithFixKind9, [](const Pass&) { return new GOVChangeRemoveTransparencyGroups; }),
    };
    return group;
}

GSet<GOActionTypes::Type> RemovedActions(const Pass& pass) {
    // The counterpart of AllowedActions, split by the same test on parent 6. Other parents get the
    // types that part 2 forbids.
    GSet<GOActionTypes::Type> types(GDictUtil::GetAllocation(5));
    for (GOActionTypes::Type type : GOActionTypes::PDFAForbidden(pass.parent == P6)) types.AddItem(type);
    return types;
}

const Group& ActionFixes() {
    // kP6 and kNotP6 complement each other, so exactly one optional content row runs for any
    // parent. PDF/A-1 has no optional content, as it rests on PDF 1.4, so the layers are flattened
    // there; otherwise they are kept and adjusted.
    static const Group group = {
        Operator(Op::kNewSelectionOfAll),
        Change(When::kAlways, [](const Pass& pass) { return new GOVChangeRemoveActions(RemovedActions(pass)); }),
        Operator(Op::kNewSelectionOfAll),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeRemoveJavascript; }),
        // What the parts forbid whatever the action type (the removal above goes by type):
        // additional actions and widget actions.
        Change(When::kAlways, [](const Pass& pass) { return new GOVChangeAdditionalActions(pass.version); }),
        Operator(Op::kNewSelectionOfAll),
        Change(When::kP6, [](const Pass&) { return new GOVChangeOCFlatten(2, false); }),
        Change(When::kNotP6, [](const Pass&) { return new GOVChangeOptionalContent(15); }),
    };
    return group;
}

const Group& PostScriptFixes() {
    static const Group group = {
        Select(When::kAlways,
               [](const Pass&) {
                   // The type value is built up with |=, so one select finds both PostScript
                   // XObjects and inline PostScript and a single removal covers the two.
                   GOObjectType types = GOPSXObject::GetClassType();
                   types |= GOInlinePS::GetClassType();
                   return new GOVSelectType(types);
               }),
        Remove(When::kAlways, [](const Pass&) { return new GOVRemovePSX; }),
        // The PostScript a form carries for printing (the form's own content stays).
        Operator(Op::kNewSelectionOfAll),
        Change(When::kAlways, [](const Pass&) { return new GOVChangeRemoveFormPostScript; }),
    };
    return group;
}

// Appends the groups in their order.
void AppendGroups(std::initializer_list<const Group*> groups, const Pass& pass, GpetVisitorList& list) {
    // The list holds pointers because an initializer_list cannot hold references. They stay valid,
    // as each group is a function-local static.
    for (const Group* group : groups) AppendGroup(*group, pass, list);
}

}  // namespace GpetPDFARows

void GpetAppendPDFACheckGroups(const GpetPDFAPass& pass, GpetVisitorList& list) {
    using namespace GpetPDFARows;
    // The order is part of the contract. Several groups, such as the metadata, rendering and file
    // structure checks, open without a selection of their own and take what the group before them
    // leaves. Each check group ends with all objects selected, and a new or moved group must keep
    // to that.
    AppendGroups(
        {&StructureChecks(), &ColorChecks(), &FontChecks(), &ExternalContentChecks(), &CompressionChecks(),
         &MetadataChecks(), &RenderingChecks(), &SecurityChecks(), &InteractiveChecks(), &FileStructureChecks()},
        pass, list);
}

void GpetAppendPDFAFixGroups(const GpetPDFAPass& pass, GpetVisitorList& list) {
    using namespace GpetPDFARows;
    // Unlike the check groups, some fix groups leave a narrowed selection, as the alternate image
    // fixes do and the rendering fixes under parent 7. A group meant for the whole document
    // therefore opens with a fresh selection.
    AppendGroups({&StructureFixes(), &AlternateImageFixes(), &FieldAppearanceFixes(), &ColorFixes(), &FontFixes(),
                  &ExternalContentFixes(), &CompressionFixes(), &MetadataFixes(), &RenderingFixes(), &ActionFixes(),
                  &PostScriptFixes()},
                 pass, list);
}

// Appended on its own so that the caller can place it after the other fixes. It does not test
// whether the fix runs; that is up to the caller.
void GpetAppendPDFAFinalFix(const GpetPDFAPass& pass, GpetVisitorList& list) {
    // What precedes this change is not fixed here, so it sets its own selection instead of relying
    // on the last one.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    auto change = std::make_unique<GOVChangePDFAVersionKey>(pass.version);
    change->SetLogging(pass.logging);
    // This connection makes the change conditional: the checks set the same flag when they find
    // the document not conforming. Without it the key would be written whatever they had found.
    change->SetSharedPDFXCheckStatus(pass.item.GetSharedPDFXCheckStatus());
    change->SetSharedLogVersionChangeStatus(pass.item.GetSharedLogVersionChangeStatus());
    change->SetSharedReplacedVersion(pass.item.GetSharedReplacedVersion());
    VisitorListAppendChange(list, std::move(change));
}

// Takes the place of the version-key row in MetadataChecks, which is left out when the fix runs.
// Nothing here tests fixRuns, so appending this in a pass without the fix would examine the key
// twice.
void GpetAppendPDFAFinalCheck(const GpetPDFAPass& pass, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    auto check = std::make_unique<GOVCheckPDFAVersionKey>(pass.version);
    // The status flag stays unconnected, as in the table row: it speaks for the document's other
    // rules, which the final change needs to know, and not for the key itself.
    GpetPDFARows::PrepareCheck(pass, *check, false);
    VisitorListAppendCheck(list, std::move(check));
}
