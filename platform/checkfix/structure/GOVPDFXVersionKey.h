#pragma once
#include "GOPDFXSupport.h"
#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"
#include "GOVStandardCheck.h"

class GODocument;
class GrRecordConfiguration;

// The marks by which a document claims a PDF/X version: the information dictionary's
// GTS_PDFXVersion (and, for PDF/X-1a:2001, GTS_PDFXConformance) and, for PDF/X-4 and
// PDF/X-4p, the XMP packet's pdfxid:GTS_PDFXVersion.
class GOVPDFXVersionKeySupport {
public:
    static const char* const kNsPDFXID;
    // The texts of a version (PDFXVersion 0 to 5): the version key, the conformance key
    // (empty when the version has none) and whether the XMP packet carries the key. False for
    // other versions.
    static bool GetVersionTexts(long version, const char*& versionKey, const char*& conformanceKey, bool& inXMP);
    // The first mark that does not claim the version, as "where: found" (empty when all do).
    static GString FirstWrongMark(const GODocument& document, long version, GString& expected);
};

// Reports the document when its marks do not claim the PDF/X version (see above) and records
// that on the shared check status. Logs "Expected" and "Found". A version outside 0 to 5 is
// reported as such.
class GOVCheckPDFXVersionKey : public GOVOneSettingVisitor<GOVDefaultCheck, long, kGOVPDFXVersionSetting> {
public:
    bool DecidesPDFXVerdictItself() const override { return true; }
    explicit GOVCheckPDFXVersionKey(long version = GOPDFXSupport::kPDFX1a2001);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPDFXVersionKey)
    void Visit(GODocument& document) override;
};

// Writes the marks of the PDF/X version into the selected document: the information
// dictionary's keys and, for PDF/X-4 and PDF/X-4p (or where the packet already names a
// version), the XMP packet's pdfxid:GTS_PDFXVersion. When a check that shares its status has
// found the document not conforming, the document is not marked (logged as a failure), and
// marks of the version that a change sharing its version-change status wrote earlier in the
// run are removed again. A
// change records on the shared version-change status that it changed the marks, and logs the
// change when it or another change sharing that status changed them. A version outside 0 to
// 5, or an XMP packet that does not parse, is logged as a failure.
class GOVChangePDFXVersionKey
    : public GOVVersionKeyChange<
          GOVOneSettingVisitor<GOVFailureLoggingFix<GOVDocumentChange>, long, kGOVPDFXVersionSetting>> {
public:
    explicit GOVChangePDFXVersionKey(long version = GOPDFXSupport::kPDFX1a2001);
    GOV_DECLARE_LOGGING_CLONE(GOVChangePDFXVersionKey)
    void Visit(GODocument& document) override;
    // It writes the document information dictionary and the XMP packet only.
    bool ChangesNoPageContent() const override { return true; }

private:
    // Writes the marks; true when something changed. False with failed when it could not.
    bool WriteMarks(GODocument& document, bool& failed);
    // Removes the marks of the version; false when the XMP packet could not be read.
    bool RemoveMarks(GODocument& document);
    void Fail(const char* problem);
};
