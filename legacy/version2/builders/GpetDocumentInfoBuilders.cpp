/*
 * Builds the selections, checks and changes for the document information fields and the document
 * dates. The builders for Title, Subject, Author, Keywords and Creator pass a constant row of key
 * numbers to one shared routine, which appends either the fix or the check. Producer uses the same
 * kind of row but its own code, because its replacement text is fixed and its check stays beside
 * the fix. Dates have no text to compare and choose between one change and one check.
 */
#include "GpetDocumentInfoBuilders.h"

#include <memory>

#include "GOVDocInfoVisitors.h"
#include "GOVDocumentDates.h"
#include "GOVSelectOperators.h"
#include "GString.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacyKeys.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"

namespace GpetDocumentInfoBuild {

// The keys and numbers of one information field.
struct InfoField {
    // The check key switches the whole field on; without it the fix key has no effect.
    long checkKey;
    long modeKey;
    long textKey;
    long fixKey;
    // BuildInfoField reads this key without testing for 0, so a field without a replacement key
    // must not be passed to it.
    long replacementKey;  // 0: none (Producer)
    long infoType;        // of the selection and the check
    // Kept apart from infoType because the two numberings part after Author: Keywords is 4 for the
    // selection but 5 for the change, and Creator is 6 but 4. Using one for the other would write
    // the text into a different field.
    long changeField;     // of the change, numbered differently
};

constexpr InfoField kTitle{4000, 4001, 4002, 4200, 4201, 1, 1};
constexpr InfoField kSubject{4003, 4004, 4005, 4202, 4203, 2, 2};
constexpr InfoField kAuthor{4006, 4007, 4008, 4204, 4205, 3, 3};
constexpr InfoField kKeywords{4009, 4010, 4011, 4206, 4207, 4, 5};
// The 0 as replacement key is why AddProducerInfoVisitors does not go through BuildInfoField.
constexpr InfoField kProducer{4012, 4013, 4014, 4208, 0, 5, 0};
constexpr InfoField kCreator{4015, 4016, 4017, 4209, 4210, 6, 4};

// The compare operations of a compare mode: the check's and the selection's (one above).
// Any mode but 0 and 1 marks the profile invalid and compares as mode 0.
void MapCompareMode(long mode, long& checkOperation, long& selectOperation) {
    // The profile is marked but building goes on, so both outputs are set in every case.
    if (mode != 0 && mode != 1) MarkLegacyProfileInvalid();
    checkOperation = mode == 1 ? 4 : 3;
    // The selection numbers its operations one higher than the check. Mode 1 gives 4 for the check
    // and 5 for the selection; mode 0 gives 3 and 4. Passing the check's number to the selection
    // would ask for a different comparison.
    selectOperation = checkOperation + 1;
}

void AppendInfoCheck(GpetVisitorList& checks, const GmProfile& profile, const InfoField& field, long operation,
                     const GString& text) {
    // The level of the report comes from the field's check key, so each field can have its own.
    AppendLegacyCheckOnAll(checks,
                           std::make_unique<GOVCheckInfoString>(field.infoType, operation, false, text, 0, false),
                           profile, field.checkKey);
}

void BuildInfoField(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile, const InfoField& field) {
    if (!GetLegacyFlag(profile, field.checkKey)) return;
    // The comparison text and mode are read before the choice between fix and check, since both
    // need them. An invalid mode is therefore noticed on either path.
    const GString text = profile.GetString(field.textKey);
    long checkOperation = 0, selectOperation = 0;
    MapCompareMode(GetLegacyInt(profile, field.modeKey), checkOperation, selectOperation);
    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, field.fixKey)) {
        // A new selection is opened first, so that the fix does not depend on what earlier
        // builders left selected.
        AppendLegacyNewSelection(fixes);
        VisitorListAppend(fixes,
                          std::make_unique<GOVSelectByDocInfo>(field.infoType, selectOperation, text, false, 0, false));
        AppendLegacyFix(
            fixes,
            std::make_unique<GOVChangeDocumentInfo>(field.changeField, false, profile.GetString(field.replacementKey)),
            profile);
        // The fix takes the place of the check, so a field that is being rewritten is not reported
        // as well.
        return;
    }
    AppendInfoCheck(checks, profile, field, checkOperation, text);
}

}  // namespace GpetDocumentInfoBuild

void AddTitleInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    GpetDocumentInfoBuild::BuildInfoField(checks, fixes, profile, GpetDocumentInfoBuild::kTitle);
}

void AddSubjectInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    GpetDocumentInfoBuild::BuildInfoField(checks, fixes, profile, GpetDocumentInfoBuild::kSubject);
}

void AddAuthorInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    GpetDocumentInfoBuild::BuildInfoField(checks, fixes, profile, GpetDocumentInfoBuild::kAuthor);
}

void AddKeywordsInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    GpetDocumentInfoBuild::BuildInfoField(checks, fixes, profile, GpetDocumentInfoBuild::kKeywords);
}

void AddProducerInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    const GpetDocumentInfoBuild::InfoField& field = GpetDocumentInfoBuild::kProducer;
    // This repeats the opening steps of BuildInfoField; a change to how fields are switched on or
    // modes are read has to be made in both places.
    if (!GetLegacyFlag(profile, field.checkKey)) return;
    const GString text = profile.GetString(field.textKey);
    long checkOperation = 0, selectOperation = 0;
    GpetDocumentInfoBuild::MapCompareMode(GetLegacyInt(profile, field.modeKey), checkOperation, selectOperation);
    // The fix names documents whose Producer is empty or missing, whatever the compare mode
    // and text, and writes "Unknown"; the check is built as well.
    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, field.fixKey)) {
        AppendLegacyNewSelection(fixes);
        // The operation is a fixed 3, not the one derived from the compare mode, which here
        // affects the check only.
        VisitorListAppend(fixes, std::make_unique<GOVSelectByDocInfo>(field.infoType, 3, GString(), false, 0, false));
        AppendLegacyFix(fixes, std::make_unique<GOVChangeDocumentInfo>(field.changeField, false, GString("Unknown")),
                        profile);
    }
    // No return precedes this, so the check runs with the profile's own text and mode even when
    // the fix was added.
    GpetDocumentInfoBuild::AppendInfoCheck(checks, profile, field, checkOperation, text);
}

void AddCreatorInfoVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    GpetDocumentInfoBuild::BuildInfoField(checks, fixes, profile, GpetDocumentInfoBuild::kCreator);
}

void AddDocumentDatesVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 4018)) return;
    // Fix and check exclude each other here: with 4211 on and fixes enabled the dates are changed,
    // otherwise they are only reported.
    if (AreLegacyFixesOn(profile) && GetLegacyFlag(profile, 4211)) {
        AppendLegacyNewSelection(fixes);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeDocumentDates>(), profile);
        return;
    }
    AppendLegacyCheckOnAll(checks, std::make_unique<GOVCheckDocumentDates>(0), profile, 4018);
}
