#include "GrPDFReportTool.h"

#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GODocument.h"
#include "GProgress.h"
#include "GmProfile.h"
#include "GrPDFReportGenerator.h"
#include "GrSealmarkWorkflowInfo.h"

namespace {
// Closes the report document when the run ends without handing it out.
class CloseUnlessHandedOut {
public:
    explicit CloseUnlessHandedOut(GADoc& doc) : fDoc(doc) {}
    ~CloseUnlessHandedOut() {
        if (!fHandedOut) fDoc.Close();
    }
    CloseUnlessHandedOut(const CloseUnlessHandedOut&) = delete;
    CloseUnlessHandedOut& operator=(const CloseUnlessHandedOut&) = delete;
    void HandedOut() { fHandedOut = true; }

private:
    GADoc& fDoc;
    bool fHandedOut = false;
};
}  // namespace

std::unique_ptr<GODocument>& GrPDFReportTool::Run(std::unique_ptr<GODocument>& output, const GrCreateReportInfo& info,
                                                  int32_t& result) {
    GProgress range(1.0);
    result = 1;
    if (info.GetLayoutPath().IsEmpty()) return output;

    GADoc report;
    report.Open();
    CloseUnlessHandedOut guard(report);
    {
        // Only the home of the profile copy; it outlives the generator, which owns the copy.
        GODocument scratch(true);
        std::unique_ptr<GrPDFReportGenerator> generator;
        {
            GProgress setup(0.04);
            if (GODocument* document = info.GetDocument()) {
                generator = std::make_unique<GrPDFReportGenerator>(info.GetRDBChain(), document->GetGADoc(), report,
                                                                   info.GetLayoutPath());
                generator->SetLinkBasePath(info.GetLinkBasePath().IsEmpty() ? info.GetReportPath()
                                                                            : info.GetLinkBasePath());
            } else {
                generator = std::make_unique<GrPDFReportGenerator>(info.GetRDBChain(), info.GetInputFilePath(), report,
                                                                   info.GetLayoutPath());
            }
            generator->SetDocumentPath(info.GetDocumentPath());
            if (GmProfile* profile = info.GetProfile()) {
                auto copy = std::make_unique<GmProfile>(scratch.GetGADoc());
                copy->CopyFrom(*profile);
                generator->SetProfile(std::move(copy));
            }
            if (GrSealmarkWorkflowInfo* workflow = info.GetSealmarkWorkflowInfo())
                generator->SetSealmarkWorkflowInfo(CopySealmarkWorkflowInfo(*workflow));
            setup.End();
        }
        {
            GProgress writing(0.76);
            generator->Generate();
            writing.End();
        }
        result = 0;
        generator.reset();
    }
    if (!info.GetReportPath().IsEmpty()) {
        GProgress saving(0.2);
        report.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, info.GetReportPath(), 0, 0));
        saving.End();
    }
    // The document handed out owns the report document from here on and closes it when the
    // caller deletes it; closing it here would leave the caller a document over nothing.
    output = std::make_unique<GODocument>(report, true);
    guard.HandedOut();
    range.End();
    return output;
}
