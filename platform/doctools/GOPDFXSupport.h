#pragma once
#include <string>

#include "GContainers.h"

// The PDF/X and PDF/A versions the check and fix visitors take, and what the items and the
// older-profile builders ask about them. Items and stored profiles hold the versions as
// plain integers, so the values never change.
class GOPDFXSupport {
public:
    // PDF/X versions. 0 to 5 are the PDF/X versions a profile chooses; 6 and 7 are the
    // parents of the PDF/A versions (GetPDFAParentVersion): the visitors shared by both
    // standards take a PDF/X version, and a PDF/A check passes its parent.
    enum PDFXVersion : long {
        kPDFXNone = -1,       // no PDF/X version (the parent of an unknown PDF/A version)
        kPDFX1a2001 = 0,      // PDF/X-1a:2001 (PDF 1.3)
        kPDFX3_2002 = 1,      // PDF/X-3:2002 (PDF 1.3)
        kPDFX1a2003 = 2,      // PDF/X-1a:2003 (PDF 1.4)
        kPDFX3_2003 = 3,      // PDF/X-3:2003 (PDF 1.4)
        kPDFX4 = 4,           // PDF/X-4 (PDF 1.6, output intent profile embedded)
        kPDFX4p = 5,          // PDF/X-4p (output intent profile referenced, not embedded)
        kPDFAPart1Rules = 6,  // parent of PDF/A-1: PDF 1.4, no transparency, no embedded files
        kPDFAPart2Rules = 7,  // parent of PDF/A-2: PDF 1.7, transparency and layers allowed
    };

    // PDF/A versions (part and conformance level).
    enum PDFAVersion : long {
        kPDFA1a = 0,  // PDF/A-1a
        kPDFA1b = 1,  // PDF/A-1b
        kPDFA2a = 2,  // PDF/A-2a
        kPDFA2b = 3,  // PDF/A-2b
        kPDFA2u = 4,  // PDF/A-2u
    };

    // Conformance level of a PDF/A version: a (accessible: tagged structure and Unicode
    // text), b (basic: reliable rendering) or u (basic, and Unicode text).
    enum PDFAConformance : long {
        kConformanceNone = 0,  // not a PDF/A version
        kConformanceA = 1,
        kConformanceB = 2,
        kConformanceU = 3,
    };

    // The groups the PDF/X versions fall into; the checks and fixes of one group are
    // alike and differ in details only.
    enum PDFXGroup : long {
        kGroupNone = 0,    // not a PDF/X version
        kGroupPDFX1a = 1,  // versions 0 and 2: CMYK and spot colours only, no ICC profile checks
        kGroupPDFX3 = 2,   // versions 1 and 3: managed colour, ICC profiles of version 2
        kGroupPDFX4 = 3,   // versions 4 and 5: ICC profiles of version 4, transparency, layers
    };

    // The colour space of a document's output intent profile, as the output-intent
    // selection asks for it (the colour library's colour types).
    enum OutputIntentColorSpace : long {
        kOutputIntentAny = 0,   // a document with any output intent
        kOutputIntentGray = 2,  // a gray output intent profile
        kOutputIntentRGB = 3,   // an RGB output intent profile
        kOutputIntentCMYK = 4,  // a CMYK output intent profile
    };

    // True for the PDF/X versions a profile chooses (0 to 5).
    static bool IsPDFX(long version);
    // True for the PDF/X versions that stand for PDF/A (the parents 6 and 7).
    static bool IsPDFA(long version);
    // The PDF/X version whose rules a PDF/A version follows: 6 for PDF/A-1, 7 for PDF/A-2,
    // kPDFXNone for a code that is no PDF/A version. A pure function of the code.
    static PDFXVersion GetPDFAParentVersion(long pdfaVersion);
    // The group of a PDF/X version (kGroupNone for any other code).
    static PDFXGroup GetPDFXGroup(long version);
    // The conformance level of a PDF/A version (kConformanceNone for any other code).
    static PDFAConformance GetPDFAConformance(long pdfaVersion);

    // The part of a visitor that takes part in a standard's verdict: every check of the
    // standard and the final change of its version key share one flag (made false by the
    // item or builder that creates them). A check that finds the document not conforming
    // sets it; the final version-key change, seeing it set, leaves the document unmarked
    // instead of claiming the standard. Clones share the flag with their original.
    class GOPartialPDFXCheck {
    public:
        void SetSharedPDFXCheckStatus(const GSmartPtr<bool>& status) { fSharedPDFXCheckStatus = status; }
        const GSmartPtr<bool>& GetSharedPDFXCheckStatus() const { return fSharedPDFXCheckStatus; }
        // Records that the document does not conform (nothing without a shared flag).
        void MarkPDFXCheckFailed() const;
        // Whether a check sharing the flag has found the document not conforming.
        bool HasPDFXCheckFailed() const;

    protected:
        ~GOPartialPDFXCheck() = default;

    private:
        GSmartPtr<bool> fSharedPDFXCheckStatus;
    };
};

class GOPDFXVersionSupport {
public:
    // The part of a version-key change that shares its log with another: a standard
    // changes its version key twice, once silently among its fixes (so that the checks
    // after it see the new key) and once at the end, which logs. The silent change records
    // here that it changed the key; the final change logs the change when the key was
    // changed by either. Clones share the flag with their original.
    class GOPartialPDFXVersionChange {
    public:
        void SetSharedLogVersionChangeStatus(const GSmartPtr<bool>& status) { fSharedLogVersionChangeStatus = status; }
        const GSmartPtr<bool>& GetSharedLogVersionChangeStatus() const { return fSharedLogVersionChangeStatus; }
        // Records that the version key was changed (nothing without a shared flag).
        void MarkVersionChanged() const;
        // Whether a change sharing the flag has changed the version key.
        bool WasVersionChanged() const;

        // The claim the first change replaced (empty when the document made none), so that
        // taking back a claim the run wrote itself leaves the document as it came without
        // counting as a change. Nothing is known without a shared record.
        void SetSharedReplacedVersion(const GSmartPtr<std::string>& record) { fSharedReplacedVersion = record; }
        const GSmartPtr<std::string>& GetSharedReplacedVersion() const { return fSharedReplacedVersion; }
        // Records the claim a change replaces; only the first change of the run records.
        void RecordReplacedVersion(const std::string& claim) const;
        // Whether the first change replaced a claim the document made (true when unknown).
        bool ReplacedAClaim() const;
        // The claim the first change replaced (empty when unknown or none).
        std::string GetReplacedVersion() const {
            return fSharedReplacedVersion ? *fSharedReplacedVersion : std::string();
        }

    protected:
        ~GOPartialPDFXVersionChange() = default;

    private:
        GSmartPtr<bool> fSharedLogVersionChangeStatus;
        GSmartPtr<std::string> fSharedReplacedVersion;
    };
};
