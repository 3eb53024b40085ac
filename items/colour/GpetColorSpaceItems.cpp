/*
 * Runs a family of colour items from one table: a row gives an item's checks, fix function, legacy
 * keys and summary lines, and the item class holds no code for a single type. The constructor
 * looks up the row by type number, and the other methods read it through fTraits. Fix functions
 * append their changes to the visitor list in the order they must act, mostly by filling remap
 * tables. A new type needs a row and, if it can fix, a function.
 */
#include "GpetColorSpaceItems.h"

#include <memory>
#include <functional>
#include <stdexcept>
#include <string>

#include "GOVChangeRemoveNChannel.h"
#include "GOVCodes.h"
#include "GOVCheckColorType.h"
#include "GOVColorRemapData.h"
#include "GOVReportContext.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetColorRemapEntries.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"

namespace {
using D = GOVColorRemapData;
using TypeCheck = GOVCheckColorType;
constexpr long kContent = GOVCheckColorType::kScopeContent;
constexpr long kAnnotations = GOVCheckColorType::kScopeAnnotations;

// A remap table of one entry (source space -> target space) handed to AddColorRemapFix.
void AppendSpaceRemap(long from, long to, bool logging, GpetVisitorList& list) {
    GTable<GOVColorRemapData*> table;
    GpetRemap::SpaceToSpace(table, from, to);
    AddColorRemapFix(table, list, logging);
}
// The fix of the items that accept a set of colour spaces: spot colour becomes CMYK first;
// then impure grey becomes grey, impure black grey 0, and the entries of the item's own
// (what it keeps and where the rest goes) follow.
void AppendAcceptedSpacesFix(bool logging, GpetVisitorList& list,
                             const std::function<void(GTable<GOVColorRemapData*>&)>& acceptedSpaces) {
    // Spot colour gets a change of its own ahead of the main table, so that its CMYK result passes
    // through that table too. With the gray-or-RGB item, a separation becomes CMYK here and then
    // RGB through the end entry, unless an impure entry takes it first.
    GTable<GOVColorRemapData*> spot;
    GpetRemap::SpaceToSpace(spot, D::kSeparation, D::kDeviceCMYK);
    GpetAppendColorRemap(spot, list, logging);
    GTable<GOVColorRemapData*> table;
    // The impure entries stand before the accepted spaces; behind an entry that keeps a space
    // unchanged, impure colour of that space would no longer be reached.
    GpetRemap::SpecialToSpace(table, D::kImpureGray, D::kDeviceGray);
    GpetRemap::SpecialToColor(table, D::kImpureBlack, GpetRemap::GreyZero());
    acceptedSpaces(table);
    GpetAppendColorRemap(table, list, logging);
}

void ColorKindCalGrayFix(bool logging, GpetVisitorList& list) {
    AppendSpaceRemap(D::kCalGray, D::kDeviceCMYK, logging, list);
}
void ColorKindCalRGBFix(bool logging, GpetVisitorList& list) {
    AppendSpaceRemap(D::kCalRGB, D::kDeviceCMYK, logging, list);
}
void ColorKindLabFix(bool logging, GpetVisitorList& list) {
    AppendSpaceRemap(D::kLab, D::kDeviceCMYK, logging, list);
}
void ColorKindNChannelFix(bool logging, GpetVisitorList& list) {
    GpetAppendLoggedChange(list, logging,
                           std::make_unique<GOVChangeRemoveNChannel>(kGOVObjectsContentColors | kGOVObjectsImages));
}
// The report context of the impure black fix's changes.
constexpr long kImpureBlackReportContext = 4311031;
void ColorKindImpureBlackFix(bool logging, GpetVisitorList& list) {
    // The context is set before both remaps and reset after them, so it covers these two changes
    // and does not leak into later visitors.
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(kImpureBlackReportContext));
    GTable<GOVColorRemapData*> rgb;
    // The entry without a target shields RGB from this pass, so impure black elsewhere, such as in
    // CMYK, becomes pure black ink. The second pass shields CMYK, which keeps that result, and
    // turns the remaining impure black, such as in RGB, into grey 0. Swapping the passes would
    // turn CMYK black into grey.
    GpetRemap::Space(rgb, D::kDeviceRGB);
    GpetRemap::SpecialToColor(rgb, D::kImpureBlack, GpetRemap::CMYKBlack());
    AddColorRemapFix(rgb, list, logging);
    GTable<GOVColorRemapData*> cmyk;
    GpetRemap::Space(cmyk, D::kDeviceCMYK);
    GpetRemap::SpecialToColor(cmyk, D::kImpureBlack, GpetRemap::GreyZero());
    AddColorRemapFix(cmyk, list, logging);
    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
}
void ColorKindNonCalibratedFix(bool logging, GpetVisitorList& list) {
    AppendAcceptedSpacesFix(logging, list, [](GTable<GOVColorRemapData*>& table) {
        // Device grey has its own entry because the end entry would otherwise send it to CalRGB.
        // Colour already in CalRGB or CalGray stays, and the rest, such as Lab, reaches the end
        // entry.
        GpetRemap::SpaceToSpace(table, D::kDeviceGray, D::kCalGray);
        GpetRemap::SpaceUnchanged(table, D::kCalRGB);
        GpetRemap::SpaceUnchanged(table, D::kCalGray);
        GpetRemap::EndToSpace(table, D::kCalRGB);
    });
}
void ColorKindNonGrayOrRGBFix(bool logging, GpetVisitorList& list) {
    AppendAcceptedSpacesFix(logging, list, [](GTable<GOVColorRemapData*>& table) {
        GpetRemap::SpaceUnchanged(table, D::kDeviceRGB);
        GpetRemap::SpaceUnchanged(table, D::kDeviceGray);
        // The end entry takes whatever no earlier entry matched, so it must come last: Lab goes to
        // RGB, while device grey stays grey.
        GpetRemap::EndToSpace(table, D::kDeviceRGB);
    });
}

// The family rows, one a type.
// clang-format off
const GpetColorKindItem::Traits kColorKindRows[] = {
    // type, title, description, has fix, fix key, checks (scope, kind), ICC in special range,
    // legacy section, check, remove, fix; check line, fix line; the fix
    {55, 204655, 203586, true, 11009, {{kContent, TypeCheck::kCalGray}, {kAnnotations, TypeCheck::kCalGray}}, false,
     1008, 11001, false, 11201, 201473, 201440, ColorKindCalGrayFix},
    {54, 204654, 203587, true, 11004, {{kContent, TypeCheck::kCalRGB}, {kAnnotations, TypeCheck::kCalRGB}}, false,
     1008, 11001, false, 11201, 201472, 201440, ColorKindCalRGBFix},
    {53, 204653, 203572, true, 11005, {{kContent, TypeCheck::kLab}}, false,
     1008, 11002, true, 11202, 201412, 201440, ColorKindLabFix},
    {56, 204656, 203576, false, 0, {{kContent, TypeCheck::kIndexed}}, false,
     1008, 11009, true, 0, 201421, 0, nullptr},
    {68, 204663, 203575, false, 0, {{kContent, TypeCheck::kPatternShading}}, false,
     1008, 11008, true, 0, 201420, 0, nullptr},
    {63, 204662, 203903, true, 11063, {{kContent, TypeCheck::kNChannel}}, false,
     1032, 34002, true, 34200, 204101, 204102, ColorKindNChannelFix},
    {52, 204652, 203578, true, 11008, {{kContent, TypeCheck::kImpureBlack}}, true,
     1008, 11011, true, 11205, 201461, 201447, ColorKindImpureBlackFix},
    {72, 204668, 203561, true, 11085,
     {{kContent, TypeCheck::kGray}, {kContent, TypeCheck::kRGB}, {kContent, TypeCheck::kCMYK},
      {kContent, TypeCheck::kLab}, {kContent, TypeCheck::kICCBased}, {kContent, TypeCheck::kSeparation}}, false,
     1007, 10001, true, 10201, 201311, 201331, ColorKindNonCalibratedFix},
    {71, 204669, 203560, true, 11086,
     {{kContent, TypeCheck::kCalGray}, {kContent, TypeCheck::kCalRGB}, {kContent, TypeCheck::kCMYK},
      {kContent, TypeCheck::kLab}, {kContent, TypeCheck::kICCBased}, {kContent, TypeCheck::kSeparation}}, false,
     1007, 10000, true, 10200, 201310, 201330, ColorKindNonGrayOrRGBFix},
};
// clang-format on

const GpetColorKindItem::Traits& ColorKindRow(long typeId) {
    // Returns a reference into the static table, which lets items keep a pointer to their row. A
    // type number without a row throws, so such an item cannot be constructed.
    for (const auto& row : kColorKindRows)
        if (row.typeId == typeId) return row;
    throw std::logic_error("no colour-kind row for item type " + std::to_string(typeId));
}
}  // namespace

// The parameter table is built from fTraits, so fTraits must be declared before fParameters in the
// class. Each item has its own table because the fix key differs by type: type 53 gets one row
// with key 11005, type 56 has no fix and gets an empty table.
GpetColorKindItem::GpetColorKindItem(long typeId)
    : GpetProfileItem(typeId),
      fTraits(&ColorKindRow(typeId)),
      fParameters(fTraits->hasFix ? std::vector<GpetParameterRow>{GpetBoolRow(fTraits->fixKey, false)}
                                  : std::vector<GpetParameterRow>{},
                  {GpetMissingKey::kZero, false}) {}

void GpetColorKindItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // One visitor for each scope and kind pair, each with the item's severity: type 53 appends
    // one, type 54 two (content and annotations), type 72 six.
    for (const auto& check : fTraits->checks) {
        auto visitor = std::make_unique<GOVCheckColorType>(check.first, check.second, true, true);
        if (fTraits->includeICC) visitor->SetSpecialColorRangeIncludesICC(true);
        GpetApplySeverity(*this, *visitor);
        VisitorListAppendCheck(list, std::move(visitor));
    }
}

void GpetColorKindItem::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // Rows without a fix hold a null function, so the pointer is tested as well as the switch.
    if (IsFixOn() && fTraits->appendFix) fTraits->appendFix(logging, list);
}

const GpetParameterTable& GpetColorKindItem::Parameters() const {
    return fParameters;
}

long GpetColorKindItem::ImportFromLegacyProfile(GmProfile& profile) {
    long result = 0;
    // Both the section switch and the check's own switch must be non-zero, or nothing is imported
    // and 0 is returned.
    if (profile.GetString(fTraits->legacySection).GetInt32() != 0 &&
        profile.GetString(fTraits->legacyCheck).GetInt32() != 0) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, fTraits->legacyCheck, fTraits->legacyRemove)));
        if (fTraits->hasFix)
            SetParameter(fTraits->fixKey, GValue(profile.GetString(fTraits->legacyFix).GetInt32() != 0));
        result = 1;
    }
    // Types 54 and 55 share the legacy keys 11001 and 11201 and therefore leave them in place; if
    // the first one imported removed them, the second would find nothing. Other rows remove their
    // keys even when nothing was imported, and a legacy fix key of 0 means there is none to
    // remove.
    if (fTraits->legacyRemove) {
        profile.Remove(fTraits->legacyCheck);
        if (fTraits->legacyFix != 0) profile.Remove(fTraits->legacyFix);
    }
    return result;
}

void GpetColorKindItem::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(int32_t(fTraits->checkLine)));
    // The fix line appears only while the fix is on, so the 0 in rows without a fix is not meant
    // to be shown.
    if (IsFixOn()) summary.fixLines.Add(GLngString(int32_t(fTraits->fixLine)));
}
