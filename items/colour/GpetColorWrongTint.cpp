/*
 * Keeps a list of CMYK tints and builds from it a colour-set check and a matching replacement. The
 * item owns its tints through raw pointers; editing, legacy import and dictionary reading fill the
 * table, and the visitors receive value copies. A tint is constructed from fractions of 1, while
 * the dictionary, the legacy profile, the comparisons and the summary use percentages, so each
 * crossing multiplies or divides by 100. Import and reading append to the table without clearing
 * it, so an item that is filled again needs SetDefaults first.
 */
#include "GpetColorWrongTint.h"

#include <memory>
#include <optional>

#include "GAObjectSupport.h"
#include "GEncoding.h"
#include "GMathLib.h"
#include "GOImage.h"
#include "GOVColorSetVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"

namespace {
// A tint as the comparisons see it: four percentages and the name, if any.
struct ComparableTint {
    double percent[4];
    std::optional<GBuffer> name;

    bool operator==(const ComparableTint& o) const {
        for (int i = 0; i < 4; ++i)
            if (!GMathLib::AreEqual(percent[i], o.percent[i])) return false;
        // A missing name equals only another missing name, so a tint with an empty name and one
        // without a name are different.
        return name == o.name;
    }
};

// Turns the pointers into values, so that tints of two items compare by content and not by
// address.
std::vector<ComparableTint> Comparable(const GTable<XASnapColor*>& tints) {
    std::vector<ComparableTint> out;
    for (size_t i = 0; i < tints.GetSize(); ++i) {
        ComparableTint t;
        tints[i]->GetCMYKFor100Base(t.percent[0], t.percent[1], t.percent[2], t.percent[3]);
        if (tints[i]->HasColorantName()) t.name = tints[i]->GetColorantName();
        out.push_back(t);
    }
    return out;
}

// Every tint of a is found in b.
bool AllFound(const std::vector<ComparableTint>& a, const std::vector<ComparableTint>& b) {
    // An empty a gives true. Duplicates don't count: {A, A} is found in {A}.
    for (const ComparableTint& t : a)
        if (std::find(b.begin(), b.end(), t) == b.end()) return false;
    return true;
}

// The tint must have a colorant name; callers test HasColorantName first.
GString NameText(const XASnapColor& tint) {
    return GAObjectSupport::GStringFromName(tint.GetColorantName());
}

// Offsets 0 to 6 follow the enum from kFirstTint to kTintName. Index 2 with offset 5 gives 11075 +
// 200 + 5 = 11280, the has-name flag of the third tint. The step of 100 keeps later groups clear
// of the fixed keys 11082 to 11084, and changing it would make stored items unreadable.
GAKey TintKey(size_t index, long offset) {
    return GAKey(long(GpetColorWrongTint::kFirstTint + 100 * long(index) + offset));
}

// The cast is unchecked, so the argument must be an item of this same type.
const GpetColorWrongTint& AsTint(const GpetProfileItem& item) {
    return static_cast<const GpetColorWrongTint&>(item);
}
}  // namespace

// Each tint is cloned because the destructor deletes what its table points to; sharing the
// pointers would delete them twice.
GpetColorWrongTint::GpetColorWrongTint(const GpetColorWrongTint& other) : GpetItem(other) {
    for (size_t i = 0; i < other.fTints.GetSize(); ++i) fTints.Add(new XASnapColor(*other.fTints[i]));
}

GpetColorWrongTint::~GpetColorWrongTint() {
    DeleteTints();
}

void GpetColorWrongTint::DeleteTints() {
    for (size_t i = 0; i < fTints.GetSize(); ++i) delete fTints[i];
    // The emptied table leaves no dangling pointers, so the item can be filled again after
    // SetDefaults.
    fTints = GTable<XASnapColor*>();
}

void GpetColorWrongTint::AddTint() {
    fTints.Add(new XASnapColor);
}

void GpetColorWrongTint::SetTintHasName(size_t index, bool hasName) {
    // A reference to the table slot, so that the assignment below replaces the entry itself.
    // Turning the name off deletes the old tint, and a pointer obtained earlier from GetTint is
    // then invalid. If the tint is already in the wanted state nothing happens, and an existing
    // name is kept.
    XASnapColor*& tint = fTints[index];
    if (hasName && !tint->HasColorantName()) {
        tint->SetColorantName(GBuffer());
    } else if (!hasName && tint->HasColorantName()) {
        auto* plain = new XASnapColor(tint->GetCyan(), tint->GetMagenta(), tint->GetYellow(), tint->GetBlack());
        delete tint;
        tint = plain;
    }
}

void GpetColorWrongTint::RemoveTint(size_t index) {
    // The tint is deleted while its slot still holds the pointer. Later tints then move down by
    // one, which also changes the key group they are written to.
    delete fTints[index];
    fTints.RemoveAt(index);
}

GTable<XASnapColor> GpetColorWrongTint::CopyTints() const {
    GTable<XASnapColor> out;
    for (size_t i = 0; i < fTints.GetSize(); ++i) {
        double c, m, y, k;
        // These are the same steps that writing and rereading the item apply: 0.25 becomes 25 and
        // then 0.25 again.
        fTints[i]->GetCMYKFor100Base(c, m, y, k);
        XASnapColor copy(c / 100, m / 100, y / 100, k / 100);
        if (fTints[i]->HasColorantName()) copy.SetColorantName(fTints[i]->GetColorantName());
        out.Add(copy);
    }
    return out;
}

void GpetColorWrongTint::AppendSelection(GpetVisitorList& list) const {
    if (GetBoolParameter(kSelectAll)) {
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    } else {
        // Without select-all, images are selected first and the complement then turns that into
        // everything except images. The order of the two matters, as the operator works on the
        // selection before it.
        VisitorListAppendSelect(list, new GOVSelectType(GOImageInterface::GetClassType()));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kComplement));
    }
}

void GpetColorWrongTint::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long choice = GetLongParameter(kChoice, -1);
    AppendSelection(list);
    auto check = std::make_unique<GOVCheckColorSet>();
    check->fData->fColorSet = GetBoolParameter(kColorSet);
    check->fData->fColors = CopyTints();
    check->fData->fChoice = choice;
    // The severity has to be set before the move below, which leaves check empty.
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetColorWrongTint::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const long choice = GetLongParameter(kChoice, -1);
    const bool selectAll = GetBoolParameter(kSelectAll);
    AppendSelection(list);
    auto change = std::make_unique<GOVChangeColorSet>();
    change->fColorSet = GetBoolParameter(kColorSet);
    change->fColors = CopyTints();
    // The choice is passed on if select-all is on or there is at least one tint; otherwise it
    // becomes -1. With select-all off, a choice of 2 stays 2 for a list of three tints but turns
    // into -1 for an empty list. The colours must already be copied, since their count is tested
    // here.
    change->fChoice = selectAll || change->fColors.GetSize() > 0 ? choice : -1;
    change->SetLogging(logging);
    VisitorListAppendChange(list, std::move(change));
}

// The fixed parameters with their defaults (the first tint's keys stand for an empty tint); the
// item writes and reads them itself, the tints of its table between them.
const GpetParameterTable& GpetColorWrongTint::Parameters() const {
    static const GpetParameterTable table({
        GpetBoolRow(kColorSet, false),
        GpetBoolRow(kFirstTint, false),
        GpetRealRow(kTintC, 0.0),
        GpetRealRow(kTintM, 0.0),
        GpetRealRow(kTintY, 0.0),
        GpetRealRow(kTintK, 0.0),
        GpetBoolRow(kTintHasName, false),
        GpetTextRow(kTintName, ""),
        GpetBoolRow(kSelectAll, false),
        GpetLongRow(kChoice, -1),
        GpetBoolRow(kFixOn, false),
    });
    return table;
}

void GpetColorWrongTint::SetDefaults() {
    GpetProfileItem::SetDefaults();
    // The base class can't reach the tint table, so it is cleared separately.
    DeleteTints();
}

long GpetColorWrongTint::ImportFromLegacyProfile(GmProfile& profile) {
    long result = 0;
    // Both the section switch 1011 and the check's own switch 14000 must be on, otherwise no
    // setting is taken over and the result is 0.
    if (profile.GetString(1011).GetInt32() != 0 && profile.GetString(14000).GetInt32() != 0) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, 14000, true)));
        SetParameter(kColorSet, GValue(profile.GetString(14001).GetInt32() != 0));
        SetParameter(kSelectAll, GValue(profile.GetString(14037).GetInt32() != 0));
        SetParameter(kChoice, GValue(long(profile.GetString(14038).GetInt32())));
        SetParameter(kFixOn, GValue(profile.GetString(14200).GetInt32() != 0));
        // Older profiles have five fixed tint slots, seven keys apart. Slot 14009 has its
        // percentages in 14010 to 14013, the name flag in 14014 and the name in 14015; the last
        // slot ends at 14036, just below the select-all key. Slots that are off are skipped, so
        // with only the first and third on, the tints get indices 0 and 1.
        for (long enable : {14002L, 14009L, 14016L, 14023L, 14030L}) {
            if (!profile.Has(enable) || profile.GetString(enable).GetInt32() == 0) continue;
            auto* tint = new XASnapColor(
                profile.GetString(enable + 1).GetReal() / 100, profile.GetString(enable + 2).GetReal() / 100,
                profile.GetString(enable + 3).GetReal() / 100, profile.GetString(enable + 4).GetReal() / 100);
            if (profile.GetString(enable + 5).GetInt32() != 0)
                tint->SetColorantName(profile.GetString(enable + 6).GetBuffer(GUTF8Encoding::GetInstance()));
            fTints.Add(tint);
        }
        result = 1;
    }
    // The item's legacy keys are removed even when nothing was imported; the section switch 1011
    // stays.
    for (long key = 14000; key <= 14038; ++key) profile.Remove(key);
    profile.Remove(14200);
    return result;
}

bool GpetColorWrongTint::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    if (GetBoolParameter(kColorSet) != other.GetBoolParameter(kColorSet)) return false;
    const bool mine = GetBoolParameter(kSelectAll), theirs = other.GetBoolParameter(kSelectAll);
    // An item that leaves images out can't cover one that selects everything. The reverse case
    // goes on to the tint comparison, and the choice counts only when both select everything.
    if (theirs && !mine) return false;
    if (theirs && mine && GetLongParameter(kChoice, -1) != other.GetLongParameter(kChoice, -1)) return false;
    // Each tint of this item must occur in the other's list. A list {A} against {A, B} gives true,
    // the reverse gives false, and an empty list here passes against any other.
    return AllFound(Comparable(fTints), Comparable(AsTint(other).fTints));
}

bool GpetColorWrongTint::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    if (GetBoolParameter(kColorSet) != other.GetBoolParameter(kColorSet)) return false;
    if (GetBoolParameter(kSelectAll) != other.GetBoolParameter(kSelectAll)) return false;
    // The choice is ignored when both items have select-all off.
    if (GetBoolParameter(kSelectAll) && GetLongParameter(kChoice, -1) != other.GetLongParameter(kChoice, -1))
        return false;
    const std::vector<ComparableTint> mine = Comparable(fTints), theirs = Comparable(AsTint(other).fTints);
    // Testing both directions makes this a set comparison: order and repeated tints don't matter.
    return AllFound(mine, theirs) && AllFound(theirs, mine);
}

void GpetColorWrongTint::WriteParameters(GOPDFDict& dict) {
    dict.PutBoolean(GAKey(long(kColorSet)), GetBoolParameter(kColorSet));
    for (size_t i = 0; i < fTints.GetSize(); ++i) {
        const XASnapColor& tint = *fTints[i];
        double cmyk[4];
        tint.GetCMYKFor100Base(cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
        // This flag marks the group as present, and ReadParameters stops at the first group
        // without it, so groups must be written without gaps from index 0.
        dict.PutBoolean(TintKey(i, 0), true);
        for (int c = 0; c < 4; ++c) dict.PutReal(TintKey(i, 1 + c), cmyk[c]);
        dict.PutBoolean(TintKey(i, 5), tint.HasColorantName());
        // The name key is written even for a tint without a name; the flag at offset 5 is what
        // tells an empty name from none when reading.
        dict.PutText(TintKey(i, 6), tint.HasColorantName() ? NameText(tint) : GString());
    }
    dict.PutBoolean(GAKey(long(kSelectAll)), GetBoolParameter(kSelectAll));
    dict.PutInteger(GAKey(long(kChoice)), GetLongParameter(kChoice, -1));
    dict.PutBoolean(GAKey(long(kFixOn)), GetBoolParameter(kFixOn));
}

void GpetColorWrongTint::ReadParameters(const GOPDFDict& dict) {
    // A missing key keeps its default.
    SetParameter(kColorSet, GValue(dict.GetBooleanValue(GAKey(long(kColorSet)), false)));
    // Reading ends at the first group whose flag is missing or false: with groups 0, 1 and 3
    // stored, two tints are read.
    for (size_t i = 0; dict.GetBooleanValue(TintKey(i, 0), false); ++i) {
        double cmyk[4];
        for (int c = 0; c < 4; ++c) cmyk[c] = dict.GetRealValue(TintKey(i, 1 + c), 0.0) / 100;
        auto* tint = new XASnapColor(cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
        if (dict.GetBooleanValue(TintKey(i, 5), false))
            tint->SetColorantName(dict.GetTextValue(TintKey(i, 6)).GetBuffer(GUTF8Encoding::GetInstance()));
        fTints.Add(tint);
    }
    SetParameter(kSelectAll, GValue(dict.GetBooleanValue(GAKey(long(kSelectAll)), false)));
    SetParameter(kChoice, GValue(dict.GetIntegerValue(GAKey(long(kChoice)), -1)));
    SetParameter(kFixOn, GValue(dict.GetBooleanValue(GAKey(long(kFixOn)), false)));
}

void GpetColorWrongTint::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(201810));
    if (GetBoolParameter(kColorSet)) summary.checkLines.Add(GLngString(201811));
    if (GetBoolParameter(kSelectAll)) {
        summary.checkLines.Add(GLngString(201890));
        // The list is laid out so that the choice plus 2 is its index: -2 and -1 are the two fixed
        // texts, and 0 upwards counts the named tints only. With tints A, one unnamed, and B,
        // choice 1 gives position 3, which is B. A position outside the list adds no line.
        std::vector<GLngString> choices{GLngString(201892), GLngString(201811)};
        for (size_t i = 0; i < fTints.GetSize(); ++i)
            if (fTints[i]->HasColorantName()) choices.push_back(GLngString(0, {NameText(*fTints[i])}));
        const long position = GetLongParameter(kChoice, -1) + 2;
        if (position >= 0 && position < long(choices.size())) summary.checkLines.Add(choices[size_t(position)]);
    }
    for (size_t i = 0; i < fTints.GetSize(); ++i) {
        double cmyk[4];
        fTints[i]->GetCMYKFor100Base(cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
        summary.checkLines.Add(GLngString(200127));
        summary.checkLines.Add(GLngString(201893));
        const int32_t labels[4] = {0, 201814, 201816, 201818};
        for (int c = 0; c < 4; ++c) {
            if (labels[c]) summary.checkLines.Add(GLngString(labels[c]));
            summary.checkLines.Add(GLngString(0, {GString(cmyk[c])}));
        }
        if (fTints[i]->HasColorantName()) {
            summary.checkLines.Add(GLngString(201820));
            summary.checkLines.Add(GLngString(0, {NameText(*fTints[i])}));
        }
    }
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(201880));
}
