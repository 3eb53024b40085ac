/*
 * Reports objects by their rendering intent and builds the changes that rewrite it. One item
 * checks for intents other than the default; two rules, for text with paths and for images, share
 * a base class that takes its keys, object kinds and texts from a traits row. In a rule, kind 0
 * forbids the chosen intent and any other kind requires it, and check, fix and comparison all
 * branch on that. The rules' fixes step back when the first item's fix is on in the same profile.
 */
#include "GpetRenderingIntentItems.h"

#include <memory>

#include "GBuffer.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVReportContext.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetProfileUtilities.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

namespace {
// The section switch of the rendering-intent checks in older profiles.
constexpr long kLegacyIntentSection = 1013;

long IntentLegacyNumber(GmProfile& profile, long key) {
    return profile.GetString(key).GetInt32();
}

// Settings store intents as number codes while the visitors take names, so check and fix both
// translate here and can't disagree.
GBuffer RenderingIntentName(long code) {
    return GOVChangeRenderingIntent::TranslateToGBuffer(code);
}
}  // namespace

// GpetRenderingIntent -------------------------------------------------------------------------

void GpetRenderingIntent::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // RelativeColorimetric is the intent a PDF graphics state starts with, which is why it is the
    // name given to the not-default comparison.
    GpetAppendItemCheck(*this, list,
                        std::make_unique<GOVCheckRenderingIntent>(kGOVIntentAllObjects, GBuffer("RelativeColorimetric"),
                                                                  kGOVIntentNotDefault));
}

void GpetRenderingIntent::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeRenderingIntent>(GBuffer::cEmptyBuffer));
}

// GpetRenderingIntentRule ---------------------------------------------------------------------

GpetRenderingIntentRule::GpetRenderingIntentRule(long typeID, const Traits& traits)
    : GpetProfileItem(typeID), fTraits(traits) {}

// The keys come from the traits, so both rules start alike: kind 0, intent code 0, fix off, target
// code 0.
void GpetRenderingIntentRule::SetDefaults() {
    SetParameter(fTraits.kindKey, GValue(0L));
    SetParameter(fTraits.intentKey, GValue(0L));
    SetParameter(fTraits.fixKey, GValue(false));
    SetParameter(fTraits.targetKey, GValue(0L));
}

void GpetRenderingIntentRule::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // The check reports violations: kind 0 reports objects that have the named intent, any other
    // kind reports those that don't have it.
    const long kind = GetLongParameter(fTraits.kindKey);
    GpetAppendItemCheck(*this, list,
                        std::make_unique<GOVCheckRenderingIntent>(
                            fTraits.objectKinds, RenderingIntentName(GetLongParameter(fTraits.intentKey)),
                            kind == 0 ? kGOVIntentIsNamed : kGOVIntentIsNotNamed));
}

void GpetRenderingIntentRule::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    // A rendering intent item that fixes takes over: the rules add nothing.
    if (profile) {
        // Only the first item found is asked. With a null profile there is nothing to look up, and
        // the rule's own fix flag decides.
        GpetOwnedItems intents(FindProfileItems(GpetRenderingIntent::kCategory, GpetRenderingIntent::kTypeID, profile));
        if (!intents.items.IsEmpty() && intents.items[0] &&
            intents.items[0]->GetBoolParameter(GpetRenderingIntent::kFixOn))
            return;
    }
    const long kind = GetLongParameter(fTraits.kindKey);
    const GBuffer name = RenderingIntentName(GetLongParameter(fTraits.intentKey));
    // This return comes before the first append, so a rule with its fix off leaves the list
    // untouched.
    if (!GetBoolParameter(fTraits.fixKey)) return;
    std::unique_ptr<GOVChangeRenderingIntent> change;
    // A forbidden intent needs a replacement: just the objects that have it are selected, and they
    // get the target intent. For a required intent, the objects of the rule's kind are selected
    // whatever their present intent, and the required intent itself is written; the target is not
    // used.
    if (kind == 0) {
        VisitorListAppendSelect(list, new GOVSelectByRenderingIntent(name, fTraits.objectKinds, kGOVIntentIsNamed));
        change = std::make_unique<GOVChangeRenderingIntent>(RenderingIntentName(GetLongParameter(fTraits.targetKey)));
    } else {
        if (fTraits.images) {
            VisitorListAppendSelect(list, new GOVSelectType(GOImageInterface::GetClassType()));
        } else {
            // Paths and subpaths share one type selection, and text gets a second. The union has
            // to follow both, since it joins them into the one selection the change works on.
            GOObjectType paths = GOPath::GetClassType();
            paths |= GOSubPath::GetClassType();
            VisitorListAppendSelect(list, new GOVSelectType(paths));
            VisitorListAppendSelect(list, new GOVSelectType(GOText::GetClassType()));
            VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
        }
        change = std::make_unique<GOVChangeRenderingIntent>(name);
    }
    change->SetLogging(logging);
    // The context is set directly before the change and reset directly after it, so it doesn't
    // carry over to visitors appended later.
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(fTraits.context));
    VisitorListAppendChange(list, std::move(change));
    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
}

long GpetRenderingIntentRule::ImportFromLegacyProfile(GmProfile& profile) {
    long result = 0;
    if (IntentLegacyNumber(profile, kLegacyIntentSection) != 0 &&
        IntentLegacyNumber(profile, fTraits.legacyCheck) != 0) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, fTraits.legacyCheck, true)));
        SetParameter(fTraits.kindKey, GValue(IntentLegacyNumber(profile, fTraits.legacyKind)));
        SetParameter(fTraits.intentKey, GValue(IntentLegacyNumber(profile, fTraits.legacyIntent)));
        SetParameter(fTraits.fixKey, GValue(IntentLegacyNumber(profile, fTraits.legacyFix) != 0));
        SetParameter(fTraits.targetKey, GValue(IntentLegacyNumber(profile, fTraits.legacyTarget)));
        result = 1;
    }
    // The rule's five keys go even when nothing was imported. The section switch 1013 must stay,
    // because the other rule reads it too, whichever is imported first.
    for (long key :
         {fTraits.legacyCheck, fTraits.legacyKind, fTraits.legacyIntent, fTraits.legacyFix, fTraits.legacyTarget})
        profile.Remove(key);
    return result;
}

bool GpetRenderingIntentRule::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // An item outside the rule family gives a null pointer here and is never ranked.
    const auto* rule = dynamic_cast<const GpetRenderingIntentRule*>(&other);
    if (!rule) return false;
    // Requiring one intent flags every object that forbidding another intent flags.
    if (other.GetLongParameter(fTraits.kindKey) != 0) return false;
    if (GetLongParameter(fTraits.kindKey) == 0) return false;
    // Requiring intent 1 flags everything that isn't 1, including what a rule forbidding 2 flags,
    // so the result is true. Against a rule forbidding 1 it is false, because objects with intent
    // 1 pass here.
    return GetLongParameter(fTraits.intentKey) != other.GetLongParameter(fTraits.intentKey);
}

// Fix flag and target are left out, so rules that report the same objects are equal even if they
// fix them differently.
bool GpetRenderingIntentRule::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(fTraits.kindKey) == other.GetLongParameter(fTraits.kindKey) &&
           GetLongParameter(fTraits.intentKey) == other.GetLongParameter(fTraits.intentKey);
}

void GpetRenderingIntentRule::WriteParameters(GOPDFDict& dict) {
    dict.PutInteger(GAKey(fTraits.kindKey), GetLongParameter(fTraits.kindKey));
    dict.PutInteger(GAKey(fTraits.intentKey), GetLongParameter(fTraits.intentKey));
    dict.PutBoolean(GAKey(fTraits.fixKey), GetBoolParameter(fTraits.fixKey));
    dict.PutInteger(GAKey(fTraits.targetKey), GetLongParameter(fTraits.targetKey));
}

void GpetRenderingIntentRule::ReadParameters(const GOPDFDict& dict) {
    // One variable per type: a missing key keeps what the previous key of its type read.
    long number = 0;
    bool flag = false;
    // The order of the reads matters because number is carried along: with intent 2 stored and no
    // target key, the target also becomes 2. A missing kind stays 0.
    dict.GetInteger(GAKey(fTraits.kindKey), number);
    SetParameter(fTraits.kindKey, GValue(number));
    dict.GetInteger(GAKey(fTraits.intentKey), number);
    SetParameter(fTraits.intentKey, GValue(number));
    dict.GetBoolean(GAKey(fTraits.fixKey), flag);
    SetParameter(fTraits.fixKey, GValue(flag));
    dict.GetInteger(GAKey(fTraits.targetKey), number);
    SetParameter(fTraits.targetKey, GValue(number));
}

void GpetRenderingIntentRule::DescribeSettings(GpetItemSummary& summary) {
    // Both the intent and the target go to the description, as either can be what the fix writes:
    // the intent when it is required, the target when it is forbidden.
    const long intent = GetLongParameter(fTraits.intentKey);
    DescribeRenderingIntentRule(fTraits.heading, GetLongParameter(fTraits.kindKey), intent,
                                GetBoolParameter(fTraits.fixKey), intent, GetLongParameter(fTraits.targetKey), summary);
}

// The two rules ---------------------------------------------------------------------------------

const GpetRenderingIntentRule::Traits GpetRenderingWrongIntentText::kTraits = {
    kKind, kIntent, kFixOn, kTarget, kGOVIntentTextAndPaths, false, 4309772, 201618, 16008, 16009, 16010, 16205, 16206,
};

// The values are positional and must follow the member order of Traits. The flag true makes the
// fix select image objects, and the legacy keys differ from those in the text row, so importing
// one rule doesn't remove the other's settings.
const GpetRenderingIntentRule::Traits GpetRenderingWrongIntentImages::kTraits = {
    kKind, kIntent, kFixOn, kTarget, kGOVIntentImages, true, 4309773, 201622, 16011, 16012, 16013, 16207, 16208,
};

GpetRenderingWrongIntentText::GpetRenderingWrongIntentText() : GpetRenderingIntentRule(kTypeID, kTraits) {}

GpetRenderingWrongIntentImages::GpetRenderingWrongIntentImages() : GpetRenderingIntentRule(kTypeID, kTraits) {}
