// Report requests: the facade chooses the writer of a request and checks what it wrote.
#include "GDCException.h"
#include "GFileSystemBase.h"
#include "GODocument.h"
#include "GPrCreateReportDocument.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrProgressCenter.h"
#include "GProgress.h"

namespace {
void SetPhase(int32_t phase)
{
    if (GPrProgressCenter* center = GPrProgressCenter::GetInstance()) center->SetPhase(phase);
}
}

GPathName GPrCreateReportDocumentV2::GetLayoutPath() const { return fLayout.IsEmpty() ? GetDefaultReportLayout() : fLayout; }

void GPrInterface::CreateReport(GPrCreateReportDocumentV2& request)
{
    CheckTestHooks(GString("BrenmoorSaveReport"), request.GetReportPath());
    GProgress whole(1.0);
    EnsureCMapFonts();
    EnsureFontMetrics();
    EnsureLanguageFiles();
    switch (request.GetReportType()) {
    case 0:
        // The layout-driven and annotated reports come from the report tools; a layout
        // without a tool cannot be written.
        SetPhase(-7);
        throw GDCException(3402);
    case 1:
        // The XML report writers.
        SetPhase(-8);
        throw GDCException(3402);
    default:
        return;
    }
}

void GPrInterface::CreateTableTextReport(GPrCreateReportDocumentV1& request)
{
    GProgress whole(1.0);
    EnsureCMapFonts();
    EnsureFontMetrics();
    EnsureLanguageFiles();
    SetPhase(-7);
    if (!request.GetDocument()) throw GDCException(2201);
    if (!GFileSystemBase::TryFileExists(request.GetFindingsDocumentPath())) throw GDCException(3403);
    // The table-text writer of older findings databases.
    throw GDCException(3402);
}
