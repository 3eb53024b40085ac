// Report requests: the facade chooses the writer of a request and checks what it wrote.
#include "GDCException.h"
#include "GADoc.h"
#include "GmProfile.h"
#include "GrRDBChain.h"
#include "GrReportDatabase.h"
#include "GrReportTools.h"
#include "GrSealmarkWorkflowInfo.h"
#include "GrXMLReportGeneratorV1.h"
#include "GrXMLReportGeneratorV2.h"
#include "GFileSystemBase.h"
#include "GPreferences.h"
#include "GOInterpreteDBtoPDFReport.h"
#include "GScopeExit.h"
#include "GrTableTextReportDriver.h"
#include "GsmPreflightData.h"
#include "XAReportDatabase.h"
#include "XAReportFileInfo.h"
#include "GODocument.h"
#include "GPrCreateReportDocument.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrProgressCenter.h"
#include "GProgress.h"

namespace {
// Does nothing when the engine has no progress centre.
void SetPhase(int32_t phase) {
    if (GPrProgressCenter* center = GPrProgressCenter::GetInstance()) center->SetPhase(phase);
}
}  // namespace

GPathName GPrCreateReportDocumentV2::GetLayoutPath() const {
    // The default is looked up at each call and not stored in the request.
    return fLayout.IsEmpty() ? GetDefaultReportLayout() : fLayout;
}

// Prepares the fonts, metrics and language files that both writers may need, then lets the report
// type choose the writer: 0 for a layout report, 1 for XML. Any other type writes nothing and
// returns normally.
void GPrInterface::CreateReport(GPrCreateReportDocumentV2& request) {
    CheckTestHooks(GString("BrenmoorSaveReport"), request.GetReportPath());
    // Declared before the progress range, so it is destroyed after it: the phase goes idle and the
    // abort flag is cleared once the range has gone, also when a writer throws.
    GPrProgressResetGuard reset;
    GProgress whole(1.0);
    EnsureCMapFonts();
    EnsureFontMetrics();
    EnsureLanguageFiles();
    switch (request.GetReportType()) {
        case 0:
            CreateLayoutReport(request);
            break;
        case 1:
            CreateXMLReport(request);
            break;
        default:
            break;
    }
    whole.End();
}

namespace {
// Why no report tool takes a layout file: said with the error, so that the operator can
// mend the file.
GString DescribeUnusableLayout(const GPathName& layout) {
    // The tests run from the plainest cause to the most specific, and each later text relies on
    // the earlier tests having passed. The last text is therefore reached only by a file that
    // exists and can be parsed but that no tool accepts.
    if (layout.IsEmpty()) return GString("No report layout is set.");
    if (!GFileSystemBase::TryFileExists(layout)) return GString("The report layout file does not exist.");
    // The module is built only to see whether reading throws; its content is not used.
    try {
        GPrefFileModule read(layout, GPrefFileModule::kUnicodeText);
    } catch (const GException& e) {
        return GString("The report layout cannot be read. ") + e.GetDescription();
    }
    return GString(
        "The file is neither a PDF report layout nor an annotated report settings file: its section "
        "\"TarvexReport\" must hold ReportLayoutVersion 1, or ReportLayoutVersion 2 with ReportLayoutType "
        "\"AnnotatedReport\" (in a file named \"*.prefs\").");
}
}  // namespace

// Finds the tool that fits the layout, fills a GrCreateReportInfo from the request and runs the
// tool. The progress is split into 0.01 for the choice and 0.99 for the run, which together fill
// the range of 1.0.
void GPrInterface::CreateLayoutReport(GPrCreateReportDocumentV2& request) {
    SetPhase(-7);
    GProgress range(1.0);
    int32_t toolID = GrReportToolManager::kNoTool;
    GrReportTool* tool = nullptr;
    {
        GProgress choice(0.01);
        GString layoutName;
        toolID = GrReportToolManager::GetToolIDForLayout(request.GetLayoutPath(), layoutName);
        tool = GrReportToolManager::GetInstance()->GetTool(toolID);
        // The test is on the tool and not on the id, so an unknown layout and an id without a tool
        // end in the same error, which carries the layout's path and the cause.
        if (!tool) {
            GDCException e(kDCErrorReportNotCreated);
            e.SetLocationPath(request.GetLayoutPath());
            e.SetCause(DescribeUnusableLayout(request.GetLayoutPath()));
            throw e;
        }
        choice.End();
    }
    // Only the annotated report tool is given the password providers; for other tools those of the
    // request are ignored.
    if (toolID == GrReportToolManager::kAnnotatedReportTool)
        tool->SetPasswordProviders(request.GetDocumentPasswordProvider(), request.GetReportPasswordProvider());
    GrCreateReportInfo info;
    info.SetRDBChain(request.GetRDBChain());
    info.SetProfile(request.GetProfile());
    info.SetSealmarkWorkflowInfo(request.GetSealmarkWorkflowInfo());
    info.SetLayoutPath(request.GetLayoutPath());
    info.SetReportPath(request.GetReportPath());
    info.SetDocumentPath(request.GetDocumentPath());
    info.SetLinkBasePath(request.GetLinkBasePath());
    // An open document takes precedence over an input file path, which is then not passed on.
    // Unsaved changes are refused only for the annotated report; the other tools accept a changed
    // document.
    if (GODocument* document = request.GetDocument()) {
        if (toolID == GrReportToolManager::kAnnotatedReportTool && document->GetGADoc().IsDirty())
            throw GDCException(kDCErrorDocumentNotSaved);
        info.SetDocument(document);
    } else if (request.GetInputFilePath().IsEmpty()) {
        // With neither a document nor an input file, the findings themselves can say which
        // document they describe. The path recorded in their first document slice is used, but
        // only if the request names no document path; with no chain, database or slice the path
        // stays as the request gave it.
        GrReportDatabase* database = request.GetRDBChain() ? request.GetRDBChain()->GetPreflightRDB(false) : nullptr;
        if (database && request.GetDocumentPath().IsEmpty()) {
            GTable<int32_t> slices = database->GetDocSliceIDs();
            if (!slices.IsEmpty())
                if (GrRDBSliceDoc* slice = database->GetRDBSliceDocByID(slices[0]))
                    info.SetDocumentPath(GPathName(slice->GetProcessDocPathName()));
        }
    } else {
        info.SetInputFilePath(request.GetInputFilePath());
    }
    GProgress running(0.99);
    std::unique_ptr<GODocument> report;
    // Starts as a failure, so a tool that returns without setting it is not taken for a success.
    int32_t result = -1;
    tool->Run(report, info, result);
    // Success needs all three: result 0, a report document and a file at the requested path. A
    // tool that claims success without writing the file still ends in the error.
    if (result != 0 || !report || !GFileSystemBase::TryFileExists(request.GetReportPath()))
        throw GDCException(kDCErrorReportNotCreated);
    running.End();
    range.End();
}

void GPrInterface::CreateXMLReport(GPrCreateReportDocumentV2& request) {
    SetPhase(-8);
    std::unique_ptr<GrXMLReportGenerator> writer;
    {
        GProgress setup(0.04);
        // The generators take a GADoc in any case; without an open document they get a
        // default-constructed one.
        const GADoc doc = request.GetDocument() ? request.GetDocument()->GetGADoc() : GADoc();
        // Version 1 must be asked for exactly; every other number gets the V2 generator.
        if (request.GetXMLReportVersion() == 1)
            writer = std::make_unique<GrXMLReportGeneratorV1>(request.GetRDBChain(), doc, request.GetReportPath());
        else
            writer = std::make_unique<GrXMLReportGeneratorV2>(request.GetRDBChain(), doc, request.GetReportPath());
        writer->SetMaxNumReportItems(request.GetMaxNumReportItems());
        writer->SetMaxNumOccurrences(request.GetMaxNumOccurrences());
        writer->SetDIPathBase(request.GetDocumentPath());
        // The XML report names the profile from the findings' session records: it is given
        // no copy of the profile (which would be read again and never looked at).
        if (GrSealmarkWorkflowInfo* info = request.GetSealmarkWorkflowInfo())
            writer->SetSealmarkWorkflowInfo(CopySealmarkWorkflowInfo(*info));
        setup.End();
    }
    GProgress writing(0.96);
    writer->Generate();
    writing.End();
}

// Works with two documents: the processed one, which the report describes, and a separate one that
// holds the older findings.
void GPrInterface::CreateTableTextReport(GPrCreateReportDocumentV1& request) {
    GProgress whole(1.0);
    EnsureCMapFonts();
    EnsureFontMetrics();
    EnsureLanguageFiles();
    SetPhase(-7);
    GODocument* document = request.GetDocument();
    if (!document) throw GDCException(kDCErrorBadInput);

    // The older findings, read from their document (closed again at the end).
    GADoc findings;
    // A findings document that cannot be opened and one without a readable database give the
    // caller the same error; the original exception is dropped.
    try {
        findings.Open(request.GetFindingsDocumentPath());
    } catch (const GException&) {
        throw GDCException(kDCErrorNoReportDatabase);
    }
    // Set only after the opening succeeded. The database is declared later and so destroyed
    // earlier, which means the document is closed only when its reader has gone.
    const GScopeExit closeFindings([&findings] { findings.Close(); });
    std::unique_ptr<XAReportDatabase> database;
    try {
        database = std::make_unique<XAReportDatabase>(findings, false, false);
    } catch (const GException&) {
        throw GDCException(kDCErrorNoReportDatabase);
    }

    // The report describes the processed document, with the profile of its certificate.
    XAReportFileInfo fileInfo(*document);
    GmProfile* certificateProfile =
        GsmPreflightDataMgr::GetInstance().GetPreflightData(document->GetGADoc())->GetCertificateProfile();
    // Without a certificate profile the file info keeps its own defaults, and the null pointer is
    // passed on to the report call below.
    if (certificateProfile)
        fileInfo.SetProfile(certificateProfile->GetName(), certificateProfile->GetAuthor(),
                            certificateProfile->GetCompany());

    // The request owns its interpreter: it is current for the run and deleted afterwards,
    // also when the run ends by an exception (its destructor removes leftover chapter files).
    auto interpreter = std::make_unique<GOInterpreteDBtoPDFReport>();
    GODBInterpreter* previous = GODBInterpreter::SwapInstance(interpreter.get());
    // Declared after the interpreter, so it runs first on the way out: the previous interpreter is
    // current again before this one is deleted, and no dangling instance remains.
    const GScopeExit restore([previous] { GODBInterpreter::SetInstance(previous); });
    const int32_t result = CreatePDFReportFromDB(document, request.GetReportPath(), *database, certificateProfile,
                                                 GPathName(), fileInfo, nullptr);
    if (result != 0) throw GDCException(kDCErrorReportNotCreated);
    whole.End();
}
