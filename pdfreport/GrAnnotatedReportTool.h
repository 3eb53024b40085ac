#pragma once
#include <cstdint>
#include <memory>

#include "GrReportTools.h"

// The report tool of annotated reports (tool id 1): loads the settings named as the
// report layout, makes the annotated copy of the request's open document at the report
// path and hands the copy back. Passwords that the settings or the document call for come
// from the providers (not owned); without them no report is made.
//
// Result codes: 0 the report was made; 1 nothing was made (no document, report or layout
// path, or a password was needed and none given); 2 the copy could not be finished; 3 the
// document password does not give the access needed; 4 a save failed; 5 the copy could not
// be made or opened.
class GrAnnotatedReportTool : public GrReportTool {
public:
    void SetReportPasswordProvider(GrPasswordProvider* provider) { fReportPasswordProvider = provider; }
    void SetDocumentPasswordProvider(GrPasswordProvider* provider) { fDocumentPasswordProvider = provider; }
    void SetPasswordProviders(GrPasswordProvider* document, GrPasswordProvider* report) override {
        SetDocumentPasswordProvider(document);
        SetReportPasswordProvider(report);
    }

    std::unique_ptr<GODocument>& Run(std::unique_ptr<GODocument>& output, const GrCreateReportInfo& info,
                                     int32_t& result) override;

    // The tool's result code for a generator result.
    static int32_t MapGeneratorResult(int32_t generatorResult);

private:
    GrPasswordProvider* fReportPasswordProvider = nullptr;
    GrPasswordProvider* fDocumentPasswordProvider = nullptr;
};
