#pragma once
#include "GOVDocumentTest.h"
#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOVFamilyDeclarations.h"

class GODocument;
class GrRecordConfiguration;

// The PDF version of a document, checked, selected and changed.
//
// Versions are passed in one of two numberings of the same six versions (both are accepted
// everywhere): PDF 1.2 = 2 or 6, 1.3 = 3 or 7, 1.4 = 4 or 8, 1.5 = 10 or 9, 1.6 = 12 or 11,
// 1.7 = 14 or 13. Operators are GComparatorBase::Operator values: a check is given the
// relation that must hold between the document's version and the given one and reports the
// document when it fails; a selection selects the document when its relation holds.
//
// The document's version is the higher of its header version and the catalog's /Version
// (as readers take it).
class GOVPDFVersionSupport {
public:
    enum Version : long {
        kPDF12 = 2,
        kPDF13 = 3,
        kPDF14 = 4,
        kPDF15 = 10,
        kPDF16 = 12,
        kPDF17 = 14,
        kPDF12Alt = 6,
        kPDF13Alt = 7,
        kPDF14Alt = 8,
        kPDF15Alt = 9,
        kPDF16Alt = 11,
        kPDF17Alt = 13,
    };
    // The minor version (of PDF 1.x) of a version value; -1 for values of neither numbering.
    static long MinorOf(long version);
    // The document's version as 10 * major + minor (17 for "1.7"); 0 when it cannot be read.
    static long DocumentVersion(const GODocument& doc);
    // Whether major.minor is a version this library knows: 1.0 to 1.7 and 2.0.
    static bool IsKnownVersion(long major, long minor);
};

// The test of the check and the selection below: whether the document's version stands in
// the relation (operator) to a version. Settings: "Version" (key 1), "Operator" (key 2).
struct GOVPDFVersionRule {
    static constexpr const char* kFirstName = "Version";
    static constexpr const char* kSecondName = "Operator";
    static bool Holds(const GODocument& document, long version, long op);
};
template <class Base>
using GOVPDFVersionTest = GOVDocumentTest<Base, GOVPDFVersionRule>;

// Reports the document when its version does not stand in the relation to the given one.
// Logs "PDFVersion" (the document's, "1.7") and "RequiredVersion" (the relation, ">= 1.4").
// A version or operator value outside the tables reports nothing.
class GOVCheckPDFVersion : public GOVPDFVersionTest<GOVDefaultCheck> {
public:
    GOVCheckPDFVersion(long version = GOVPDFVersionSupport::kPDF13, long op = 5);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPDFVersion)
    void Visit(GODocument& document) override;
};

// Selects the document when its version stands in the relation to the given one.
class GOVSelectByPDFVersion : public GOVDocumentTestSelect<GOVPDFVersionRule> {
public:
    GOVSelectByPDFVersion(long version = GOVPDFVersionSupport::kPDF13, long op = 1);
    GOV_DECLARE_CLONE(GOVSelectByPDFVersion)
};

// Gives the selected document the version major.minor: the file is written with that
// header and the catalog's /Version is set to it (or removed when it would say more).
// A version outside the known ones (1.0 to 1.7, 2.0) is refused: nothing changes and the
// failure is logged, so that no file with a header readers reject is ever written.
// A lower version is written as exactly that header; features of newer versions are not
// rewritten. Lowering an encrypted document is a failure (its encryption needs its
// version). Changes log "OldVersion" and "NewVersion".
class GOVChangePDFVersion : public GOVFailureLoggingFix<GOVDocumentChange> {
public:
    GOVChangePDFVersion(long major = 1, long minor = 4);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangePDFVersion)
    void Visit(GODocument& document) override;

private:
    void Fail(const GString& reason, long oldVersion);

    long fMajor;
    long fMinor;
};
