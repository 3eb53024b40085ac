/*
 * Builds the fixes that correct a document's version, page scaling, title, trim box, trapped flag,
 * viewer preferences and metadata. CreateFixVisitors turns a fix's parameters into visitors on the
 * list; where there is a selection, it goes in ahead of the change. The import methods read the
 * older profile's switch and hand ImportLegacyFix the keys, with a callback where there are
 * parameters to store. The summaries read the same parameters, so a new meaning for a value has to
 * be carried into both places. GpetRegisterDocumentStandardFixes makes the kinds available to the
 * item manager.
 */
#include "GpetDocumentStandardFixes.h"

#include <memory>

#include "GODocument.h"
#include "GOMetadataEnums.h"
#include "GOPDFXSupport.h"
#include "GOVCodes.h"
#include "GOVDocInfoVisitors.h"
#include "GOVObjectMetadata.h"
#include "GOVPDFVersionVisitors.h"
#include "GOVPageBoxLayoutVisitors.h"
#include "GOVPagePositionVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTrappedFlag.h"
#include "GOVViewerPreferences.h"
#include "GOVXMPFileIdentifiers.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItemManager.h"
#include "GpetStandardFixSupport.h"
#include "GpetVisitorList.h"

namespace {
using GpetStandardFixSupport::AppendChange;
using GpetStandardFixSupport::ImportLegacyFix;

// The metadata location of the document-information fixes: the XMP packet for PDF/X-4 and
// PDF/X-4p, the information dictionary for the earlier versions.
long MetadataLocation(long version) {
    // Any version but these two, a PDF/A version included, falls to the information dictionary.
    return version == GOPDFXSupport::kPDFX4 || version == GOPDFXSupport::kPDFX4p ? long(GOMetadataEnums::kMetadataXMP)
                                                                                 : long(GOMetadataEnums::kMetadataInfo);
}

// A summary line that is a text of its own ("%1").
GLngString TextLine(const GString& text) {
    return GLngString(0, {text});
}

// The length goes in as a measurement, not as finished text, under string id 0 as in TextLine.
GLngString MeasurementLine(double points) {
    GLngString line(0);
    line.AddMeasurement(points);
    return line;
}
}  // namespace

// Kind 4 ---------------------------------------------------------------------------------------

void GpetFixPDFVersion::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectByPDFVersion(7, 6));
    AppendChange(list, new GOVChangePDFVersion(1, 3), logging);
}

// Key 37233 is the whole of the older setting: there is no parameter to carry over, so no callback
// is passed.
long GpetFixPDFVersion::ImportFromLegacyProfile(GmProfile& profile) {
    return ImportLegacyFix(profile, GpetLegacyNumber(profile, 37233) != 0, {37233});
}

void GpetFixPDFVersion::DescribeSettings(GpetItemSummary& summary) {
    summary.fixLines.Add(GLngString(int32_t(204260)));
}

// Kind 5 ---------------------------------------------------------------------------------------

const GpetParameterTable& GpetFixPageScaling::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kMode, 0)});
    return table;
}

void GpetFixPageScaling::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // The mode shrinks to one flag: 0 passes true, and any other value, known or not, passes
    // false.
    AppendChange(list, new GOVRemoveScalingFactor(GetLongParameter(kMode) == 0), logging);
}

long GpetFixPageScaling::ImportFromLegacyProfile(GmProfile& profile) {
    // PDF/X and PDF/A kept this fix under different keys, so the holder decides which pair is
    // read. The mode is stored as it is found, without a range check; the comparison with 0 in
    // CreateFixVisitors copes with any value.
    const long enable = IsPDFX() ? 37231 : 40250, mode = IsPDFX() ? 37232 : 40251;
    return ImportLegacyFix(profile, GpetLegacyNumber(profile, enable) != 0, {enable, mode},
                           [&] { SetParameter(kMode, GValue(GpetLegacyNumber(profile, mode))); });
}

void GpetFixPageScaling::DescribeSettings(GpetItemSummary& summary) {
    summary.fixLines.Add(GLngString(int32_t(204223)));
    summary.fixLines.Add(GLngString(int32_t(204225)));
}

// Kind 7 ---------------------------------------------------------------------------------------

const GpetParameterTable& GpetFixDocumentTitle::Parameters() const {
    // The default is a real word, so a fix with untouched settings has a title to write.
    static const GpetParameterTable table({GpetTextRow(kTitle, "Unknown")});
    return table;
}

void GpetFixDocumentTitle::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    VisitorListAppendSelect(
        list, new GOVSelectByDocInfo(1, 3, GString(), false, MetadataLocation(GetStandardVersion()), false));
    // The selection takes every document; the change leaves a title that is there, so that
    // the fix gives a title to a document without one and never replaces the user's own.
    AppendChange(list, new GOVChangeDocumentInfo(1, true, GetStringParameter(kTitle)), logging);
}

long GpetFixDocumentTitle::ImportFromLegacyProfile(GmProfile& profile) {
    // The switch is read as a number, but the title under 37221 is text and is taken as it stands.
    return ImportLegacyFix(profile, GpetLegacyNumber(profile, 37220) != 0, {37220, 37221},
                           [&] { SetParameter(kTitle, GValue(profile.GetString(37221))); });
}

void GpetFixDocumentTitle::DescribeSettings(GpetItemSummary& summary) {
    summary.fixLines.Add(GLngString(int32_t(204282)));
    summary.fixLines.Add(GLngString(int32_t(204268)));
    summary.fixLines.Add(TextLine(GetStringParameter(kTitle)));
}

// Kind 10 --------------------------------------------------------------------------------------

const GpetParameterTable& GpetFixSetTrimBox::Parameters() const {
    static const GpetParameterTable table(
        {GpetRealRow(kLeft, 0.0), GpetRealRow(kRight, 0.0), GpetRealRow(kTop, 0.0), GpetRealRow(kBottom, 0.0)});
    return table;
}

void GpetFixSetTrimBox::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // The selection narrows nothing down; the change decides which pages get a box, from the
    // standard version and the four lengths in the order left, right, top, bottom.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    AppendChange(list,
                 new GOVChangePageBoxLayout(kGOVLayoutSetTrimBox, GetStandardVersion(), true,
                                            GpetRealParameter(*this, kLeft), GpetRealParameter(*this, kRight),
                                            GpetRealParameter(*this, kTop), GpetRealParameter(*this, kBottom)),
                 logging);
}

long GpetFixSetTrimBox::ImportFromLegacyProfile(GmProfile& profile) {
    return ImportLegacyFix(profile, GpetLegacyNumber(profile, 37241) != 0, {37241, 37242, 37243, 37244, 37245}, [&] {
        const long keys[] = {kLeft, kRight, kTop, kBottom};
        // The older keys follow the order of the array: i = 2 reads 37244 into kTop. Reordering
        // one side alone would swap page edges. GetReal is used because a length may have a
        // fraction.
        for (long i = 0; i < 4; ++i) SetParameter(keys[i], GValue(profile.GetString(37242 + i).GetReal()));
    });
}

void GpetFixSetTrimBox::DescribeSettings(GpetItemSummary& summary) {
    for (int32_t id : {204281, 204276}) summary.fixLines.Add(GLngString(id));
    const struct {
        int32_t id;
        long key;
    } sides[] = {{204277, kLeft}, {204278, kRight}, {204279, kTop}, {204280, kBottom}};
    // Two lines for a side, label then length, so this method adds ten lines with the two
    // headings.
    for (const auto& side : sides) {
        summary.fixLines.Add(GLngString(side.id));
        summary.fixLines.Add(MeasurementLine(GpetRealParameter(*this, side.key)));
    }
}

// Kind 11 --------------------------------------------------------------------------------------

const GpetParameterTable& GpetFixTrappedFlag::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kState, 1)});
    return table;
}

void GpetFixTrappedFlag::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const long state = GetLongParameter(kState);
    // 0 stands for no flag chosen, so the test below works only while kTrappedTrue and
    // kTrappedFalse are not 0. A state other than 1 or 2 leaves the list untouched.
    long flag = 0;
    if (state == 1) flag = GODocument::kTrappedTrue;
    if (state == 2) flag = GODocument::kTrappedFalse;
    if (!flag) return;
    const long version = GetStandardVersion();
    // Unlike MetadataLocation, which sends the remaining versions to the information dictionary,
    // this choice gives up on a version that is not PDF/X, and the fix then appends nothing.
    long location = 0;
    if (version == GOPDFXSupport::kPDFX4 || version == GOPDFXSupport::kPDFX4p)
        location = GOMetadataEnums::kMetadataXMP;
    else if (GOPDFXSupport::IsPDFX(version))
        location = GOMetadataEnums::kMetadataInfo;
    else
        return;
    VisitorListAppendSelect(list, new GOVSelectByTrappedFlag(GODocument::kTrappedUnknown, location));
    AppendChange(list, new GOVChangeTrappedFlag(flag, false), logging);
}

long GpetFixTrappedFlag::ImportFromLegacyProfile(GmProfile& profile) {
    // The state is stored unchecked: a 0 under 37219 gives a fix that is present but appends no
    // visitors.
    return ImportLegacyFix(profile, GpetLegacyNumber(profile, 37218) != 0, {37218, 37219},
                           [&] { SetParameter(kState, GValue(GpetLegacyNumber(profile, 37219))); });
}

void GpetFixTrappedFlag::DescribeSettings(GpetItemSummary& summary) {
    summary.fixLines.Add(GLngString(int32_t(204283)));
    summary.fixLines.Add(GLngString(int32_t(200286)));
    const long state = GetLongParameter(kState);
    // 200287 covers the states for which CreateFixVisitors does nothing.
    summary.fixLines.Add(GLngString(int32_t(state == 1 ? 200288 : state == 2 ? 200289 : 200287)));
}

// Kind 12 --------------------------------------------------------------------------------------

const GpetParameterTable& GpetFixViewerPreferences::Parameters() const {
    // The keys must stay consecutive and in this order, because the other methods reach them as
    // kFirstFlag + i and kFirstBox + i.
    static const GpetParameterTable table({GpetBoolRow(30016, true), GpetBoolRow(30017, true), GpetBoolRow(30018, true),
                                           GpetBoolRow(30019, true), GpetLongRow(30020, 0), GpetLongRow(30021, 0),
                                           GpetLongRow(30022, 0), GpetLongRow(30023, 0)});
    return table;
}

void GpetFixViewerPreferences::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    GDict<GOVChangeViewerPreferences::ViewerPreference, GOVChangeViewerPreferences::PageBox> preferences;
    // One index ties together a flag, a box and a ViewerPreference value: i = 2 reads flag 30018
    // and box 30022 and sets preference 2. The order of that enum therefore matters. The range
    // test comes before the cast, so that only 0 and 1 become a PageBox; a preference with another
    // box is left out even when its flag is on.
    for (long i = 0; i < 4; ++i) {
        const long box = GetLongParameter(kFirstBox + i);
        if (GetBoolParameter(kFirstFlag + i) && (box == 0 || box == 1))
            preferences.Set(GOVChangeViewerPreferences::ViewerPreference(i), GOVChangeViewerPreferences::PageBox(box));
    }
    // With nothing to set, no change is appended at all.
    if (preferences.IsEmpty()) return;
    AppendChange(list, new GOVChangeViewerPreferences(preferences), logging);
}

long GpetFixViewerPreferences::ImportFromLegacyProfile(GmProfile& profile) {
    bool enabled = false;
    // The older profile has no single switch for this fix: it counts as on when at least one of
    // the four preference flags is set.
    for (long key = 37223; key <= 37226; ++key) enabled = enabled || GpetLegacyNumber(profile, key) != 0;
    return ImportLegacyFix(profile, enabled, {37223, 37224, 37225, 37226, 37227, 37228, 37229, 37230}, [&] {
        // With i = 3, key 37226 gives flag 30019 and key 37230 gives box 30023.
        for (long i = 0; i < 4; ++i) {
            SetParameter(kFirstFlag + i, GValue(GpetLegacyNumber(profile, 37223 + i) != 0));
            SetParameter(kFirstBox + i, GValue(GpetLegacyNumber(profile, 37227 + i)));
        }
    });
}

void GpetFixViewerPreferences::DescribeSettings(GpetItemSummary& summary) {
    summary.fixLines.Add(GLngString(int32_t(493030)));
    for (long i = 0; i < 4; ++i) {
        if (!GetBoolParameter(kFirstFlag + i)) continue;
        summary.fixLines.Add(GLngString(int32_t(493031 + i)));
        // A box outside 0 and 1 leaves the preference's line without a box line; CreateFixVisitors
        // skips such a preference.
        const long box = GetLongParameter(kFirstBox + i);
        if (box == 0 || box == 1) summary.fixLines.Add(GLngString(int32_t(493037 + box)));
    }
}

// Kind 13 --------------------------------------------------------------------------------------

void GpetFixXMPFileIdentifier::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectXMPFileIdentifiers);
    AppendChange(list, new GOVChangeXMPFileIdentifiers, logging);
}

long GpetFixXMPFileIdentifier::ImportFromLegacyProfile(GmProfile& profile) {
    return ImportLegacyFix(profile, GpetLegacyNumber(profile, 39202) != 0, {39202});
}

void GpetFixXMPFileIdentifier::DescribeSettings(GpetItemSummary& summary) {
    summary.fixLines.Add(GLngString(int32_t(433305)));
}

// Kind 15 --------------------------------------------------------------------------------------

const GpetParameterTable& GpetFixRemoveObjectMetadata::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kObjectsOnly, true)});
    return table;
}

void GpetFixRemoveObjectMetadata::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // The second argument repeats the table's default, and the methods below pass the same one;
    // they have to agree.
    AppendChange(list, new GOVChangeRemoveNonWellFormedMetadata(GetBoolParameter(kObjectsOnly, true)), logging);
}

// The base class is not called, so the version key has to be written here in both branches;
// ReadParameters relies on it to tell the formats apart.
void GpetFixRemoveObjectMetadata::WriteParameters(GOPDFDict& dict) {
    // The flag's default needs no key and reads back from format 1; only the other setting
    // makes the newer format.
    if (GetBoolParameter(kObjectsOnly, true)) {
        dict.PutInteger(kGpetKeyItemVersion, 1L);
        return;
    }
    dict.PutBoolean(GAKey(long(kObjectsOnly)), false);
    dict.PutInteger(kGpetKeyItemVersion, 2L);
}

void GpetFixRemoveObjectMetadata::ReadParameters(const GOPDFDict& dict) {
    // Format 1 has no flag, so the parameter keeps the value it had before the call. That is true
    // only if the defaults were stored first.
    if (GetLatestReadableVersion(dict) < 2) return;
    // Starts as false to match WriteParameters, which makes format 2 for that setting alone.
    bool value = false;
    dict.GetBoolean(GAKey(long(kObjectsOnly)), value);
    SetParameter(kObjectsOnly, GValue(value));
}

void GpetFixRemoveObjectMetadata::DescribeSettings(GpetItemSummary& summary) {
    summary.fixLines.Add(GLngString(int32_t(474150)));
    if (GetBoolParameter(kObjectsOnly, true)) summary.fixLines.Add(GLngString(int32_t(474151)));
}

// Registration ---------------------------------------------------------------------------------

namespace {
template <class Fix>
void RegisterFix() {
    // The factory returns a bare pointer from new, so whoever calls it owns the fix. The version
    // and the PDF/X flag are fixed at construction.
    GpetRegisterFixClass(
        Fix::kKind, [](long version, bool isPDFX) -> GpetPDFStandardsFixesItem* { return new Fix(version, isPDFX); });
}
}  // namespace

// A new fix class of this family needs a line here too, or its kind has no factory.
void GpetRegisterDocumentStandardFixes() {
    RegisterFix<GpetFixPDFVersion>();
    RegisterFix<GpetFixPageScaling>();
    RegisterFix<GpetFixDocumentTitle>();
    RegisterFix<GpetFixSetTrimBox>();
    RegisterFix<GpetFixTrappedFlag>();
    RegisterFix<GpetFixViewerPreferences>();
    RegisterFix<GpetFixXMPFileIdentifier>();
    RegisterFix<GpetFixRemoveObjectMetadata>();
}
