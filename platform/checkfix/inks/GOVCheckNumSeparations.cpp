/*
 * Counts the inks that content uses and logs a finding when the count does not meet the required
 * relation to a number. StartProcessing sets up the collector fInks, Visit feeds it object by
 * object, and Evaluate filters, counts and compares. RunPage and RunDocumentEnd decide when
 * Evaluate runs: after each page with fPerPage set, otherwise once at the end of the document. The
 * settings must be in place before StartProcessing, which copies two of them into the collector.
 */
#include "GOVCheckNumSeparations.h"

#include <algorithm>

#include "GAArray.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVCountRelation.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVUsedInks.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
// SaveSelf and LoadSelf use these numbers to find stored values, so renumbering them would make
// settings saved earlier unreadable or assign them to the wrong field.
enum SeparationsSettingsKey : long {
    kKeyRelation = 1,
    kKeyNumber = 2,
    kKeySpotsOnly = 3,
    kKeyProcessWhenUsed = 4,
    kKeySeparationsIgnoreCase = 5,
    kKeyUseNames = 6,
    kKeyNames = 7,
    kKeyPerPage = 8,
};

// The relation number is the index, from 0 for "<" to 5 for ">=", so the order of the texts must
// agree with the numbering GOVCountRelationHolds uses. Other numbers give an empty text.
const char* RelationText(long relation) {
    static const char* const kTexts[] = {"<", "<=", "=", "!=", ">", ">="};
    return relation >= 0 && relation <= 5 ? kTexts[relation] : "";
}
}  // namespace

GOVCheckNumSeparations::GOVCheckNumSeparations(long relation, long number, bool spotsOnly, bool processWhenUsed,
                                               bool ignoreCase, bool useNames, const GTable<GBuffer>& names,
                                               bool perPage)
    : GOVContentCheck(kGOVActionCheckNumSeparations, 1, kStrTitleCheckNumSeparations),
      fRelation(relation),
      fNumber(number),
      fSpotsOnly(spotsOnly),
      fProcessWhenUsed(processWhenUsed),
      fIgnoreCase(ignoreCase),
      fUseNames(useNames),
      fPerPage(perPage),
      fMessageID(kStrNumSeparationsFails) {
    for (const GBuffer& name : names) fNames.push_back(name.Str());
    SetReportCategory(GrReportCategory::eCheck);
}

// Lets a check with its own action ID, title and message share the counting. It takes no ink names
// to leave out, so that filter stays off, and names are compared with case.
GOVCheckNumSeparations::GOVCheckNumSeparations(long id, long titleStringID, int32_t messageID, long relation,
                                               long number, bool spotsOnly, bool processWhenUsed, bool perPage)
    : GOVContentCheck(id, 1, titleStringID),
      fRelation(relation),
      fNumber(number),
      fSpotsOnly(spotsOnly),
      fProcessWhenUsed(processWhenUsed),
      fIgnoreCase(false),
      fUseNames(false),
      fPerPage(perPage),
      fMessageID(messageID) {
    SetReportCategory(GrReportCategory::eCheck);
}

bool GOVCheckNumSeparations::RelationHolds(long relation, long count, long number) {
    return GOVCountRelationHolds(relation, count, number, true);  // an unknown relation reports nothing
}

void GOVCheckNumSeparations::StartProcessing() {
    GOVUsedInks::Options options;
    options.processWhenUsed = fProcessWhenUsed;
    options.ignoreCase = fIgnoreCase;
    // A new collector drops the inks of an earlier run and takes up the current options.
    fInks = GOVUsedInks(options);
}

void GOVCheckNumSeparations::LogConfiguration() {
    GOVNewConfiguration(*this, fMessageID, {"NumSeparations", "Required", "InkNames"});
}

void GOVCheckNumSeparations::Visit(GOContentObject& object) {
    fInks.NoteObject(object);
}

// The relation states what is required, so a finding appears only when it does not hold. With
// relation 1 ("<="), number 4 and the inks Cyan, Magenta, Yellow, Black and Gold, the count is 5
// and the finding says "<= 4". If Gold is among the names to leave out, the count is 4 and nothing
// is logged.
void GOVCheckNumSeparations::Evaluate() {
    GString inkNames;
    long count = 0;
    for (const std::string& ink : fInks.GetInkNames(!fSpotsOnly)) {
        bool named = false;
        // A listed ink is missing from both the count and InkNames, so the two agree in the
        // finding. When case is ignored, both sides are folded, since either may be written in any
        // case.
        if (fUseNames)
            for (const std::string& name : fNames)
                named = named || (fIgnoreCase ? GOVUsedInks::Folded(name) == GOVUsedInks::Folded(ink) : name == ink);
        if (named) continue;
        ++count;
        if (!inkNames.IsEmpty()) inkNames += GString(", ");
        inkNames += GString(ink.c_str());
    }
    if (RelationHolds(fRelation, count, fNumber)) return;
    GrNamedValues values;
    GrSetNamedValue(values, "NumSeparations", GrValue(count));
    GrSetNamedValue(values, "Required",
                    GrValue(GString((std::string(RelationText(fRelation)) + " " + std::to_string(fNumber)).c_str())));
    GrSetNamedValue(values, "InkNames", GrValue(inkNames));
    LogCurrentObject(values);
}

void GOVCheckNumSeparations::RunPage(GOVRunScope& scope) {
    // Without this, inks would add up from page to page: with Cyan on the first page and Black on
    // the second, the second would count 2 instead of 1.
    if (fPerPage) fInks.Clear();
    GOVDefaultCheck::RunPage(scope);
    if (!fPerPage) return;
    scope.SetCurrentObject(GOVObjectRef::Page(scope.GetPageIndex()));
    // This has to follow the base RunPage, during which the page's objects reach Visit. A page
    // without inks is evaluated too, with count 0, so a requirement of ">= 1" reports it.
    Evaluate();
}

void GOVCheckNumSeparations::RunDocumentEnd(GOVRunScope& scope) {
    if (!fPerPage) {
        // The inks of all visited pages are counted together here, so the finding belongs to the
        // document and not to the page that was current last.
        scope.SetCurrentObject(GOVObjectRef::Document());
        Evaluate();
    }
    GOVDefaultCheck::RunDocumentEnd(scope);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckNumSeparations, GOVField<&GOVCheckNumSeparations::fRelation>(kKeyRelation, nullptr),
                          GOVField<&GOVCheckNumSeparations::fNumber>(kKeyNumber, nullptr),
                          GOVField<&GOVCheckNumSeparations::fSpotsOnly>(kKeySpotsOnly, nullptr),
                          GOVField<&GOVCheckNumSeparations::fProcessWhenUsed>(kKeyProcessWhenUsed, nullptr),
                          GOVField<&GOVCheckNumSeparations::fIgnoreCase>(kKeySeparationsIgnoreCase, nullptr),
                          GOVField<&GOVCheckNumSeparations::fUseNames>(kKeyUseNames, nullptr),
                          GOVField<&GOVCheckNumSeparations::fPerPage>(kKeyPerPage, nullptr))

// The ink names are stored beside the rows of the table, as an array of texts.
void GOVCheckNumSeparations::SaveSelf(GOVisitorSettings& s) const {
    GOVDefaultCheck::SaveSelf(s);
    GOPDFDict& d = s.GetDict();
    GAArray names(d.GetDoc());
    for (const std::string& name : fNames) names.AppendText(GString(name.c_str()));
    d.Put(kKeyNames, names);
}

void GOVCheckNumSeparations::LoadSelf(const GOVisitorSettings& s) {
    GOVDefaultCheck::LoadSelf(s);
    // Loading replaces the names instead of adding to them; settings without the array leave the
    // list empty.
    fNames.clear();
    GAArray names;
    if (s.GetDict().GetArray(kKeyNames, names))
        for (size_t i = 0; i < names.GetSize(); ++i) {
            GString name;
            // Array entries that cannot be read as text are skipped.
            if (names.GetText(i, name)) fNames.push_back(name.GetUTF8());
        }
}
