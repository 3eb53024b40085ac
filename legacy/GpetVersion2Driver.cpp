#include "GpetVersion2Driver.h"

#include "GpetActionLists.h"
#include "GpetLegacyKeys.h"
#include "GpetLegacyProfiles.h"
#include "GpetVariableBinding.h"
#include "GpetVisitorList.h"

#include "GOVInformFilterFormatCompr.h"
#include "GOVInformInventory.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GmActionList.h"
#include "GmProfile.h"

bool LegacySyntaxError = false;
bool LegacyProfileValid = true;

void MarkLegacyProfileInvalid() {
    LegacySyntaxError = true;
    LegacyProfileValid = false;
}

namespace {

constexpr long kSectionBeforeBuilders = 36100;
constexpr long kSectionAfterBuilders = 36101;
constexpr long kActionListsCategory = 1034;

// The four lists of one build; until the hand-over they own their visitors, so an exception
// on the way deletes everything built so far and nothing reaches the table.
struct Version2Lists {
    GpetVisitorList fixes;
    GpetVisitorList checks;
    GpetVisitorList finalFixes;
    GpetVisitorList finalChecks;
};

// Appends the visitors of the usable action lists of one section to the fix list. False
// when one of them could not be turned into visitors (nothing of that list is used).
bool AppendActionListVisitors(GmProfile& profile, long section, GpetVariableContext* context, GpetVisitorList& fixes,
                              bool adjustLogging, bool logFixes) {
    bool complete = true;
    const long count = profile.GetNumberOfActionLists(section);
    for (long index = 0; index < count; ++index) {
        GmActionList* list = profile.GetActionList(section, index);
        if (!list) continue;
        GTable<GOVisitorBase*> visitors;
        long result = CreateActionListVisitors(*list, context, visitors);
        if (result != 0) {
            for (long i = 0; i < static_cast<long>(visitors.GetCount()); ++i) delete visitors[i];
            MarkLegacyProfileInvalid();
            complete = false;
            continue;
        }
        // The list takes every visitor before anything else can fail.
        for (long i = 0; i < static_cast<long>(visitors.GetCount()); ++i)
            VisitorListAppend(fixes, std::unique_ptr<GOVisitorBase>(visitors[i]));
        if (adjustLogging)
            for (long i = 0; i < static_cast<long>(visitors.GetCount()); ++i)
                visitors[i]->SetLogging(logFixes && visitors[i]->GetLogging());
    }
    return complete;
}

void HandOver(GpetVisitorList& list, GOVTable& table) {
    table.Append(VisitorListRelease(list));
}

}  // namespace

long BuildVersion2Visitors(GOVTable& table, GmProfile& profile) {
    Version2Lists lists;
    LegacyProfileValid = true;
    bool complete = true;
    if (!IsLegacyVersionSupported(profile)) {
        MarkLegacyProfileInvalid();
        complete = false;
    }
    GpetScopedVariableContext context(false);

    const bool fixesOff = GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
    const bool logFixes = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);

    if (!fixesOff && GetLegacyFlag(profile, kActionListsCategory))
        complete &=
            AppendActionListVisitors(profile, kSectionBeforeBuilders, context.Get(), lists.fixes, true, logFixes);

    // The category builders run here in their fixed order, each when its category key is
    // on. The builders of the individual categories come with the categories' own support;
    // a category without a builder adds nothing to the table yet.

    if (GetLegacyFlag(profile, kActionListsCategory))
        complete &=
            AppendActionListVisitors(profile, kSectionAfterBuilders, context.Get(), lists.fixes, false, logFixes);

    HandOver(lists.fixes, table);
    HandOver(lists.checks, table);
    HandOver(lists.finalFixes, table);
    HandOver(lists.finalChecks, table);

    if (!complete) return 1;
    return LegacyProfileValid ? 0 : 2;
}

namespace {

template <class Visitor>
void AppendLoggingInform(GOVTable& table) {
    table.Append(std::make_unique<Visitor>());
    table.GetVisitors()[table.GetVisitors().GetCount() - 1]->SetLogging(true);
}

}  // namespace

bool AddVersion2InformVisitors(GOVTable& table, GmProfile& profile) {
    table.Append(std::make_unique<GOVSelectOperator>(GOVSelectOperator::kNewSelectionOfAll));
    AppendLoggingInform<GOVInformPages>(table);
    AppendLoggingInform<GOVInformFilterFormatCompr>(table);
    return AddVersion2DocumentInforms(table, profile);
}

bool AddVersion2DocumentInforms(GOVTable& table, GmProfile& profile) {
    LegacyProfileValid = true;
    if (!IsLegacyVersionSupported(profile)) MarkLegacyProfileInvalid();
    if (GetLegacyFlag(profile, 2002)) AppendLoggingInform<GOVInformFonts>(table);
    // Colours come before images although their key is numbered after the image key.
    if (GetLegacyFlag(profile, 2004)) AppendLoggingInform<GOVInformColors>(table);
    if (GetLegacyFlag(profile, 2003)) AppendLoggingInform<GOVInformImages>(table);
    if (GetLegacyFlag(profile, 2005)) AppendLoggingInform<GOVInformOPI>(table);
    if (GetLegacyFlag(profile, 38010)) AppendLoggingInform<GOVInformPageBoxes>(table);
    if (GetLegacyFlag(profile, 38011)) AppendLoggingInform<GOVInformOutputIntent>(table);
    return LegacyProfileValid;
}
