#pragma once
// Typesets the chapter files of the table-text report (GrTableTextFormat.h) into its
// report document: every chapter starts on a new page with its title, a bookmark and its
// table; rows flow onto further pages; link cells become link annotations (into the
// processed document, private actions, web addresses).
#include <memory>

#include "GContainers.h"
#include "GOInterpreteDBtoPDFReport.h"
#include "GPathName.h"
#include "GString.h"
#include "GrTableReportDocument.h"

// Appends the chapters, in list order, to the document and sets its document information
// (Creator, Producer, CreationDate). True when every chapter was rendered; errors of the
// object model and unreadable chapter files are GExceptions.
bool RenderTableReportChapters(GrTableReportDocument& document, const GPathName& describedDocument,
                               const GTable<GPathName>& chapters, const GString& buildLabel, const GString& creatorText,
                               const GString& footerText);

// The renderer the findings interpreter's writing run uses.
class GrTableReportRenderer : public GrTableTextRenderer {
public:
    GrTableReportRenderer() = default;
    ~GrTableReportRenderer() override;
    void BeginDocument(const GPathName& reportPath) override;
    bool RenderChapters(const GPathName& describedDocument, const GTable<GPathName>& chapters,
                        const GString& buildLabel, const GString& applicationText, const GString& footerText) override;
    void EndDocument(bool save) override;

private:
    std::unique_ptr<GrTableReportDocument> fDocument;
};
