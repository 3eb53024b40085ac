#pragma once
#include <cstdint>
#include <memory>

#include "GADoc.h"
#include "GBuffer.h"
#include "GPathName.h"
#include "GrReportGenerator.h"

class GODocument;
class GrAnnotatedReportSettings;
class GrRDBChain;

// Writes the annotated report: a copy of the processed document into which the findings
// go as navigation aids (one optional-content layer per report item with highlight
// annotations that dim everything but the item's objects, bookmarks that turn the layers
// on and jump to the pages, a summary note on page 1) and, unless the copy is for viewing
// only, a record and a stamp with which the copy can later be turned back into the
// document it was made from.
//
// Use: construct, set passwords as NeedsSecurityChange and NeedsDocumentPassword ask,
// Generate once, GetResult; on 0 the report document is ready. A copy that could not be
// finished is removed again (also when Generate never ran).
class GrAnnotatedReportGenerator : public GrReportGenerator {
public:
    enum Result : int32_t {
        kResultOK = 0,
        kResultNotGenerated = 1,
        kResultPasswordInsufficient = 2,
        kResultSaveFailed = 3,
        kResultCopyFailed = 4,
    };

    GrAnnotatedReportGenerator(GrRDBChain* chain, const GADoc& document, const GPathName& outputPath,
                               std::unique_ptr<GrAnnotatedReportSettings> settings, bool skipSave);
    ~GrAnnotatedReportGenerator() override;

    // Opens the copy when needed (false when that fails). True when the copy's
    // permissions lack full access and either the report is to be protected, or printing
    // or changing is not allowed.
    bool NeedsDocumentPassword();
    // The report is to be protected: a report password and ChangeSecurity.
    bool NeedsSecurityChange() const;
    void SetDocumentPassword(const GBuffer& password) { fDocumentPassword = password; }
    void SetReportPassword(const GBuffer& password) { fReportPassword = password; }

    void Generate() override;
    int32_t GetResult() const { return fResult; }
    // The report copy's document (invalid when there is none).
    void GetReportDocument(GADoc& doc) const;
    // Hands the finished report copy over (null when there is none).
    std::unique_ptr<GODocument> TakeReportDocument();

    const GrAnnotatedReportSettings& GetSettings() const { return *fSettings; }
    int64_t GetEditDocumentLength() const { return fEditDocumentLength; }

protected:
    void WriteReport() override;

private:
    bool OpenCopy();
    bool LacksAccess() const;
    int32_t Prepare();
    int32_t OpenAndProtect();
    void MarkCopy();
    int32_t SaveCopy(bool reauthorize);
    void ApplyViewingOnlyPageChanges();
    void Discard();

    GADoc fDocument;
    GPathName fOutputPath;
    std::unique_ptr<GODocument> fCopy;
    bool fSkipSave = false;
    int64_t fEditDocumentLength = -1;
    GBuffer fReportPassword;
    GBuffer fDocumentPassword;
    std::unique_ptr<GrAnnotatedReportSettings> fSettings;
    int32_t fResult = kResultNotGenerated;
    int32_t fOpenStatus = 0;
};
