/*
 * Reads, tests and sets a document's trapped flag, which can stand in both the information
 * dictionary and the XMP packet. The check, the selection and the change all read through
 * GOVTrappedFlagSupport::GetTrapped, so they agree on which place counts. The change compares each
 * place separately with the wanted flag, writes just those that differ, and then records and logs
 * the change with the flag read beforehand.
 */
#include "GOVTrappedFlag.h"

#include "GODocument.h"
#include "GOMetadataEnums.h"
#include "GOVDocumentLevelIDs.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVXMPSupport.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
// Accepts just these two spellings of each value. Other text, such as "TRUE" or "Unknown", gives
// Unknown.
long FlagOfText(const GString& text) {
    const std::string t = text.GetUTF8();
    if (t == "True" || t == "true") return GODocument::kTrappedTrue;
    if (t == "False" || t == "false") return GODocument::kTrappedFalse;
    return GODocument::kTrappedUnknown;
}

// Tells a missing entry from one that is present, which the flag value alone cannot do because
// both may read as Unknown. A boolean counts as present as well as a name; a string does not.
bool InfoHasTrapped(const GODocument& document) {
    GADict info = document.GetGADoc().GetInfo(false);
    if (!info.IsValid()) return false;
    GAObject trapped = info.Get("Trapped");
    return trapped.IsBoolean() || trapped.IsName();
}

long XMPTrapped(const GODocument& document) {
    GString text;
    // The call's result is not examined: when no text is delivered, FlagOfText turns the empty
    // text into Unknown.
    GOVXMPSupport::GetDocumentProperty(document, GOVXMPSupport::kNsPDF, "Trapped", text);
    return FlagOfText(text);
}

}  // namespace

long GOVTrappedFlagSupport::GetTrapped(const GODocument& document, long location) {
    switch (location) {
        case GOMetadataEnums::kMetadataXMP:
            return XMPTrapped(document);
        case GOMetadataEnums::kMetadataInfo:
            return document.GetTrapped();
        default:
            // An entry in the information dictionary wins even where the packet says otherwise;
            // the packet is read just when that entry is missing or of another type. Location
            // values other than the two named above also end up here.
            return InfoHasTrapped(document) ? long(document.GetTrapped()) : XMPTrapped(document);
    }
}

// The empty name for other values also serves as the validity test in GOVChangeTrappedFlag::Visit,
// so a new flag value must be added here to be accepted there.
const char* GOVTrappedFlagSupport::FlagName(long flag) {
    switch (flag) {
        case GODocument::kTrappedUnknown:
            return "Unknown";
        case GODocument::kTrappedFalse:
            return "False";
        case GODocument::kTrappedTrue:
            return "True";
        default:
            return "";
    }
}

// GOVTrappedFlagRule ---------------------------------------------------------------------------

bool GOVTrappedFlagRule::Holds(const GODocument& document, long flag, long location) {
    return GOVTrappedFlagSupport::GetTrapped(document, location) == flag;
}

// GOVCheckTrappedFlag ------------------------------------------------------------------------

GOVCheckTrappedFlag::GOVCheckTrappedFlag(long flag, long location)
    : GOVDocumentTest(kGOVActionCheckTrappedFlag, kStrTitleCheckTrappedFlag, flag, location) {}

// The name listed here must match the one Visit stores its value under.
GOV_DEFINE_LOG_CONFIGURATION(GOVCheckTrappedFlag, kStrTrappedFlag, "Trapped")

void GOVCheckTrappedFlag::Visit(GODocument& document) {
    if (!Matches(document)) return;
    GrNamedValues values;
    const long flag = fFirst;
    GrSetNamedValue(values, "Trapped", GrValue(GString(GOVTrappedFlagSupport::FlagName(flag))));
    LogCurrentObject(values);
}

// GOVSelectByTrappedFlag ---------------------------------------------------------------------

GOVSelectByTrappedFlag::GOVSelectByTrappedFlag(long flag, long location)
    : GOVDocumentTestSelect(kGOVActionSelectByTrappedFlag, kStrTitleSelectByTrappedFlag, flag, location) {}

// GOVChangeTrappedFlag -----------------------------------------------------------------------

GOVChangeTrappedFlag::GOVChangeTrappedFlag(long flag, bool onlyWhenUnknown)
    : GOVFailureLoggingFix(kGOVActionChangeTrappedFlag, 1, kStrTitleChangeTrappedFlag, kGOVFixFindings),
      fFlag(flag),
      fOnlyWhenUnknown(onlyWhenUnknown) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeTrappedFlag, kStrTrappedFlagChanged, "OldValue", "NewValue")

void GOVChangeTrappedFlag::Visit(GODocument& document) {
    // An invalid flag is logged by its number, since it has no name, and the visit ends before the
    // document is touched.
    const char* name = GOVTrappedFlagSupport::FlagName(fFlag);
    if (!*name) {
        GrNamedValues values;
        GrSetNamedValue(values, "Trapped", GrValue(fFlag));
        GOVLogFixFailure(*this, fFailure, kStrTrappedFlagNotChanged, values);
        return;
    }
    // Must be read before SetTrapped below, or the logged OldValue would be the new one.
    const long old = GOVTrappedFlagSupport::GetTrapped(document, GOMetadataEnums::kMetadataDefault);
    if (fOnlyWhenUnknown && old != GODocument::kTrappedUnknown) return;
    const bool hasXMP = !document.GetXMPMetadata().IsEmpty();
    // Presence is tested as well as the value: when the wanted flag is Unknown and the entry is
    // missing, the values agree but the entry is still written.
    const bool infoSame = InfoHasTrapped(document) && document.GetTrapped() == fFlag;
    // A document without a packet counts as already matching, so no packet is created just to hold
    // the flag.
    const bool xmpSame = !hasXMP || XMPTrapped(document) == fFlag;
    if (infoSame && xmpSame) return;
    if (!infoSame) document.SetTrapped(fFlag);
    if (!xmpSame && !GOVXMPSupport::SetDocumentProperty(document, GOVXMPSupport::kNsPDF, "pdf", "Trapped",
                                                        GString(name), GOVXMPSupport::kSimple)) {
        GrNamedValues values;
        GrSetNamedValue(values, "Trapped", GrValue(GString(name)));
        GOVLogFixFailure(*this, fFailure, kStrTrappedFlagNotChanged, values);
    }
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "OldValue", GrValue(GString(GOVTrappedFlagSupport::FlagName(old))));
    GrSetNamedValue(values, "NewValue", GrValue(GString(name)));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeTrappedFlag, GOVField<&GOVChangeTrappedFlag::fFlag>(1, "Flag"),
                          GOVField<&GOVChangeTrappedFlag::fOnlyWhenUnknown>(2, "OnlyWhenUnknown"))
