/*
 * Checks, writes and takes back the marks by which a document claims a PDF/X version: two Info
 * entries and an XMP property. One table gives the texts for each version, and the check, the
 * writing and the removal all draw on it, so they agree on what a correct mark is. The check notes
 * a failure with MarkPDFXCheckFailed; the change asks HasPDFXCheckFailed first and marks the
 * document only if no failure is noted. Checks therefore have to run before the change for their
 * result to count.
 */
#include "GOVPDFXVersionKey.h"

#include "GODocument.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVXMPSupport.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
struct VersionTexts {
    const char* versionKey;
    const char* conformanceKey;
    bool inXMP;
};
// Indexed directly by the version value, so the order of the rows must follow those values, and
// each value that IsPDFX accepts needs a row.
const VersionTexts kTexts[] = {
    {"PDF/X-1:2001", "PDF/X-1a:2001", false},
    {"PDF/X-3:2002", "", false},
    {"PDF/X-1a:2003", "", false},
    {"PDF/X-3:2003", "", false},
    {"PDF/X-4", "", true},
    {"PDF/X-4p", "", true},
};

// A missing Info dictionary, a missing key and an empty entry all give an empty text, so callers
// cannot tell them apart.
GString InfoText(const GODocument& document, const char* key) {
    GADict info = document.GetGADoc().GetInfo(false);
    GString value;
    if (info.IsValid()) info.GetText(key, value);
    return value;
}
}  // namespace

const char* const GOVPDFXVersionKeySupport::kNsPDFXID = "http://www.npes.org/pdfx/ns/id/";

bool GOVPDFXVersionKeySupport::GetVersionTexts(long version, const char*& versionKey, const char*& conformanceKey,
                                               bool& inXMP) {
    // On false the outputs stay untouched, which is why callers start them as empty texts. The
    // test also guards the table index below.
    if (!GOPDFXSupport::IsPDFX(version)) return false;
    const VersionTexts& t = kTexts[version];
    versionKey = t.versionKey;
    conformanceKey = t.conformanceKey;
    inXMP = t.inXMP;
    return true;
}

GString GOVPDFXVersionKeySupport::FirstWrongMark(const GODocument& document, long version, GString& expected) {
    const char *versionKey = "", *conformanceKey = "";
    bool inXMP = false;
    if (!GetVersionTexts(version, versionKey, conformanceKey, inXMP)) {
        expected = GString();
        // A non-empty result means a wrong mark, so an unknown version makes the check report the
        // document instead of passing it.
        return GString("no PDF/X version");
    }
    // The order of the rows decides which problem is reported when several marks are wrong. All
    // texts are read up front, but a mark the version does not ask for is skipped in the loop,
    // whatever it holds.
    const struct {
        bool asked;
        const char* where;
        const char* text;
        GString found;
    } marks[] = {
        {true, "GTS_PDFXVersion", versionKey, InfoText(document, "GTS_PDFXVersion")},
        {*conformanceKey != 0, "GTS_PDFXConformance", conformanceKey, InfoText(document, "GTS_PDFXConformance")},
        {inXMP, "pdfxid:GTS_PDFXVersion", versionKey,
         [&] {
             GString v;
             GOVXMPSupport::GetDocumentProperty(document, kNsPDFXID, "GTS_PDFXVersion", v);
             return v;
         }()},
    };
    // For the first table row, a correct version entry without a conformance entry returns
    // "GTS_PDFXConformance: missing", with "PDF/X-1a:2001" as the expected text.
    for (const auto& m : marks) {
        if (!m.asked || m.found.GetUTF8() == m.text) continue;
        expected = GString(m.text);
        return GString(
            (std::string(m.where) + ": " + (m.found.GetUTF8().empty() ? "missing" : m.found.GetUTF8())).c_str());
    }
    expected = GString(versionKey);
    return GString();
}

// GOVCheckPDFXVersionKey ----------------------------------------------------------------------

GOVCheckPDFXVersionKey::GOVCheckPDFXVersionKey(long version)
    : GOVOneSettingVisitor(version, kGOVActionCheckPDFXVersionKey, 1, kStrTitleCheckPDFXVersionKey) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckPDFXVersionKey, kStrPDFXVersionKeyWrong, "Expected", "Found")

void GOVCheckPDFXVersionKey::Visit(GODocument& document) {
    GString expected;
    const GString wrong = GOVPDFXVersionKeySupport::FirstWrongMark(document, fSetting, expected);
    if (wrong.GetUTF8().empty()) return;
    MarkPDFXCheckFailed();
    GrNamedValues values;
    GrSetNamedValue(values, "Expected", GrValue(expected));
    GrSetNamedValue(values, "Found", GrValue(wrong));
    LogCurrentObject(values);
}

// GOVChangePDFXVersionKey ---------------------------------------------------------------------

GOVChangePDFXVersionKey::GOVChangePDFXVersionKey(long version)
    : GOVVersionKeyChange(version, kGOVActionChangePDFXVersionKey, 1, kStrTitleChangePDFXVersionKey, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangePDFXVersionKey, kStrPDFXVersionKeyChanged, "Version")

void GOVChangePDFXVersionKey::Fail(const char* problem) {
    GrNamedValues values;
    GrSetNamedValue(values, "Problem", GrValue(GString(problem)));
    GOVLogFixFailure(*this, fFailure, kStrPDFXVersionKeyNotChanged, values);
}

// Returns whether anything was written and reports an XMP failure separately through failed. Both
// can be true, since the Info entries are written before the packet. Each mark is compared first,
// so a document already marked correctly counts as unchanged.
bool GOVChangePDFXVersionKey::WriteMarks(GODocument& document, bool& failed) {
    failed = false;
    const char *versionKey = "", *conformanceKey = "";
    bool inXMP = false;
    GOVPDFXVersionKeySupport::GetVersionTexts(fSetting, versionKey, conformanceKey, inXMP);
    bool changed = false;
    const GString version(versionKey);
    if (InfoText(document, "GTS_PDFXVersion").GetUTF8() != versionKey) {
        document.SetInfo(GName("GTS_PDFXVersion"), version);
        changed = true;
    }
    const GString conformance = InfoText(document, "GTS_PDFXConformance");
    if (conformance.GetUTF8() != conformanceKey) {
        // An empty text removes a conformance key that belongs to another version.
        document.SetInfo(GName("GTS_PDFXConformance"), GString(conformanceKey));
        changed = true;
    }
    GString inPacket;
    const bool named =
        GOVXMPSupport::GetDocumentProperty(document, GOVPDFXVersionKeySupport::kNsPDFXID, "GTS_PDFXVersion", inPacket);
    // A version that needs no XMP mark still corrects one that is present: a packet naming
    // "PDF/X-4" is rewritten when "PDF/X-3:2003" is set, so packet and Info do not contradict each
    // other. Without such a property nothing is added.
    if ((inXMP || named) && inPacket.GetUTF8() != versionKey) {
        if (!GOVXMPSupport::SetDocumentProperty(document, GOVPDFXVersionKeySupport::kNsPDFXID, "pdfxid",
                                                "GTS_PDFXVersion", version, GOVXMPSupport::kSimple)) {
            failed = true;
            return changed;
        }
        changed = true;
    }
    return changed;
}

bool GOVChangePDFXVersionKey::RemoveMarks(GODocument& document) {
    const char *versionKey = "", *conformanceKey = "";
    bool inXMP = false;
    GOVPDFXVersionKeySupport::GetVersionTexts(fSetting, versionKey, conformanceKey, inXMP);
    // Only the marks of this version go: a claim of another version was not written here.
    if (InfoText(document, "GTS_PDFXVersion").GetUTF8() == versionKey) {
        document.SetInfo(GName("GTS_PDFXVersion"), GString());
        // The conformance entry goes together with the version entry, without a comparison of its
        // own.
        document.SetInfo(GName("GTS_PDFXConformance"), GString());
    }
    GString inPacket;
    if (GOVXMPSupport::GetDocumentProperty(document, GOVPDFXVersionKeySupport::kNsPDFXID, "GTS_PDFXVersion",
                                           inPacket) &&
        inPacket.GetUTF8() == versionKey)
        return GOVXMPSupport::RemoveDocumentProperty(document, GOVPDFXVersionKeySupport::kNsPDFXID, "GTS_PDFXVersion");
    // Nothing to remove in the packet counts as success; false comes only from a removal that was
    // tried and failed.
    return true;
}

void GOVChangePDFXVersionKey::Visit(GODocument& document) {
    // WriteMarks and RemoveMarks ignore the result of GetVersionTexts, so they depend on this test
    // having passed.
    if (!GOPDFXSupport::IsPDFX(fSetting)) {
        Fail("no PDF/X version");
        return;
    }
    if (HasPDFXCheckFailed()) {
        // A claim a change sharing the version-change status wrote earlier in the run (the
        // silent change among the fixes) is taken back.
        if (WasVersionChanged() && !RemoveMarks(document)) Fail("the XMP packet could not be read");
        Fail("the document does not conform, so it is not marked");
        return;
    }
    bool failed = false;
    const bool changed = WriteMarks(document, failed);
    if (failed) Fail("the XMP packet could not be read");
    // Also runs after an XMP failure, because the Info entries may already have been changed by
    // then.
    if (changed) {
        MarkVersionChanged();
        GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    }
    // A document that carried the right marks from the start logs nothing. If an earlier change in
    // the run wrote them, WasVersionChanged is true and the version is still logged here, though
    // this visit changed nothing.
    if (!changed && !WasVersionChanged()) return;
    const char *versionKey = "", *conformanceKey = "";
    bool inXMP = false;
    GOVPDFXVersionKeySupport::GetVersionTexts(fSetting, versionKey, conformanceKey, inXMP);
    GrNamedValues values;
    GrSetNamedValue(values, "Version", GrValue(GString(versionKey)));
    LogCurrentObject(values);
}
