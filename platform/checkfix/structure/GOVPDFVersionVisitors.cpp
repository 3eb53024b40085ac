/*
 * Reads a document's PDF version, compares it with a configured one and rewrites it on request.
 * Version texts and configured values are both brought to 10 * major + minor, so the check and the
 * selection compare plain numbers through one relation test. Zero stands for a version that is
 * unreadable or unknown, and the comparing code tests for it before using a result. The change
 * works on the same numbers and settles its refusals before it touches the header or the catalog.
 */
#include "GOVPDFVersionVisitors.h"

#include <algorithm>

#include "GComparatorBase.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

// "1.7" and the like as 10 * major + minor; 0 when the text is no version.
long ParseVersion(const std::string& text) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) return 0;
    long major = 0, minor = 0;
    for (size_t i = 0; i < dot; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        major = major * 10 + (text[i] - '0');
        // A second significant digit ends the parse, so "10.0" gives 0; this also stops a long run
        // of digits before it could overflow.
        if (major > 9) return 0;
    }
    // Only the first digit of the minor version counts ("1.70" is taken as 1.7).
    if (text[dot + 1] < '0' || text[dot + 1] > '9') return 0;
    minor = text[dot + 1] - '0';
    return major * 10 + minor;
}

GString VersionText(long version) {
    return GString(std::to_string(version / 10) + "." + std::to_string(version % 10));
}

// The version value as 10 * major + minor, or 0 when it is none.
long VersionOfValue(long value) {
    // 14 maps to minor 7 and so to 17; 5 is in neither numbering, gives -1 and so 0.
    const long minor = GOVPDFVersionSupport::MinorOf(value);
    return minor < 0 ? 0 : 10 + minor;
}

bool RelationHolds(const GODocument& doc, long value, long op) {
    const long reference = VersionOfValue(value);
    const long actual = GOVPDFVersionSupport::DocumentVersion(doc);
    // Unusable input makes the relation false whatever the operator is. Without this test a 0
    // would count as a version below 1.2 and could satisfy a "less than".
    if (reference == 0 || actual == 0 || !GComparatorBase::IsValidOperator(op)) return false;
    return GComparatorBase::Compare(double(actual), op, double(reference));
}
}  // namespace

// GOVPDFVersionSupport ----------------------------------------------------------------------

long GOVPDFVersionSupport::MinorOf(long version) {
    // The values do not rise with the versions: 6 is PDF 1.2 while 4 is PDF 1.4. Compare them only
    // after this mapping, not as raw numbers.
    switch (version) {
        case kPDF12:
        case kPDF12Alt:
            return 2;
        case kPDF13:
        case kPDF13Alt:
            return 3;
        case kPDF14:
        case kPDF14Alt:
            return 4;
        case kPDF15:
        case kPDF15Alt:
            return 5;
        case kPDF16:
        case kPDF16Alt:
            return 6;
        case kPDF17:
        case kPDF17Alt:
            return 7;
        default:
            return -1;
    }
}

long GOVPDFVersionSupport::DocumentVersion(const GODocument& doc) {
    const long header = ParseVersion(doc.GetGADoc().GetPDFVersion().Str());
    long catalog = 0;
    GName name;
    if (doc.GetGADoc().GetCatalog().GetName(GAKey("Version"), name)) catalog = ParseVersion(name.GetString());
    // An unreadable side counts as 0 and loses to the other: header 1.4 with catalog 1.7 gives 17,
    // header 1.4 without a usable catalog entry gives 14.
    return std::max(header, catalog);
}

bool GOVPDFVersionSupport::IsKnownVersion(long major, long minor) {
    return (major == 1 && minor >= 0 && minor <= 7) || (major == 2 && minor == 0);
}

// GOVPDFVersionRule -------------------------------------------------------------------------

bool GOVPDFVersionRule::Holds(const GODocument& document, long version, long op) {
    return RelationHolds(document, version, op);
}

// GOVCheckPDFVersion ------------------------------------------------------------------------

GOVCheckPDFVersion::GOVCheckPDFVersion(long version, long op)
    : GOVDocumentTest(kGOVActionCheckPDFVersion, kStrTitleCheckPDFVersion, version, op) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckPDFVersion, kStrPDFVersionFails, "PDFVersion", "RequiredVersion")

void GOVCheckPDFVersion::Visit(GODocument& document) {
    const long version = fFirst, op = fSecond;
    const long reference = VersionOfValue(version);
    const long actual = GOVPDFVersionSupport::DocumentVersion(document);
    // Has to come before Matches: the rule is also false for unusable values, and that would be
    // reported as a version failing the requirement.
    if (reference == 0 || actual == 0 || !GComparatorBase::IsValidOperator(op)) return;
    if (Matches(document)) return;
    GrNamedValues values;
    GrSetNamedValue(values, "PDFVersion", GrValue(VersionText(actual)));
    GrSetNamedValue(values, "RequiredVersion",
                    GrValue(GString(GComparatorBase::OperatorText(op)) + GString(" ") + VersionText(reference)));
    LogCurrentObject(values);
}

// GOVSelectByPDFVersion ---------------------------------------------------------------------

GOVSelectByPDFVersion::GOVSelectByPDFVersion(long version, long op)
    : GOVDocumentTestSelect(kGOVActionSelectByPDFVersion, kStrTitleSelectByPDFVersion, version, op) {}

// GOVChangePDFVersion -----------------------------------------------------------------------

GOVChangePDFVersion::GOVChangePDFVersion(long major, long minor)
    : GOVFailureLoggingFix(kGOVActionChangePDFVersion, 1, kStrTitleChangePDFVersion, kGOVFixFindings),
      fMajor(major),
      fMinor(minor) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangePDFVersion, kStrPDFVersionChanged, "OldVersion", "NewVersion")

void GOVChangePDFVersion::Fail(const GString& reason, long oldVersion) {
    GrNamedValues values;
    GrSetNamedValue(values, "OldVersion", GrValue(VersionText(oldVersion)));
    // Built from the two settings directly, because this also runs for refused versions: 1 and 12
    // would combine to 22 and VersionText would show "2.2".
    GrSetNamedValue(values, "NewVersion", GrValue(GString(std::to_string(fMajor) + "." + std::to_string(fMinor))));
    GrSetNamedValue(values, "Reason", GrValue(reason));
    GOVLogFixFailure(*this, fFailure, kStrPDFVersionNotChanged, values);
}

void GOVChangePDFVersion::Visit(GODocument& document) {
    const long old = GOVPDFVersionSupport::DocumentVersion(document);
    if (!GOVPDFVersionSupport::IsKnownVersion(fMajor, fMinor)) {
        Fail(GString("the version is outside the known PDF versions (1.0 to 1.7, 2.0)"), old);
        return;
    }
    const long target = fMajor * 10 + fMinor;
    if (target == old) return;
    GADoc doc = document.GetGADoc();
    // The header is read again on its own because old may come from the catalog. With header 1.4,
    // catalog 1.7 and target 1.5, the header is below the target and takes the minimum-version
    // branch, while the catalog entry is rewritten to 1.5.
    const long header = ParseVersion(doc.GetPDFVersion().Str());
    if (header > target && doc.IsEncrypted()) {
        // A lower header could not carry the document's encryption.
        Fail(GString("an encrypted document cannot be written with a lower version than its own"), old);
        return;
    }
    const GString text = VersionText(target);
    // Lowering writes exactly the target header; features of newer versions stay as they are.
    if (header > target)
        doc.ForcePDFVersion(GBuffer(text.GetUTF8()));
    else
        doc.SetMinimumPDFVersion(GBuffer(text.GetUTF8()));
    GADict catalog = doc.GetCatalog();
    if (catalog.Has(GAKey("Version"))) catalog.PutName(GAKey("Version"), GName(text.GetUTF8().c_str()));
    // Reached only once header and catalog have been handled, so refusals and a version that
    // already matches log no change.
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "OldVersion", GrValue(VersionText(old)));
    GrSetNamedValue(values, "NewVersion", GrValue(text));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangePDFVersion, GOVField<&GOVChangePDFVersion::fMajor>(1, "Major"),
                          GOVField<&GOVChangePDFVersion::fMinor>(2, "Minor"))
