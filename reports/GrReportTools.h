#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "GBuffer.h"
#include "GContainers.h"
#include "GPathName.h"
#include "GString.h"

class GODocument;
class GmProfile;
class GrRDBChain;
struct GrSealmarkWorkflowInfo;

// What a report is made from and where it goes, shared by the report requests of the
// engine and the report tools. Pointers are not owned.
class GrReportSources {
public:
    void SetRDBChain(GrRDBChain* chain) { fChain = chain; }
    GrRDBChain* GetRDBChain() const { return fChain; }
    void SetSealmarkWorkflowInfo(GrSealmarkWorkflowInfo* info) { fWorkflowInfo = info; }
    GrSealmarkWorkflowInfo* GetSealmarkWorkflowInfo() const { return fWorkflowInfo; }
    void SetProfile(GmProfile* profile) { fProfile = profile; }
    GmProfile* GetProfile() const { return fProfile; }
    void SetReportPath(const GPathName& path) { fReportPath = path; }
    const GPathName& GetReportPath() const { return fReportPath; }
    // Where relative links to the processed document start from; empty: the report path.
    void SetLinkBasePath(const GPathName& path) { fLinkBasePath = path; }
    const GPathName& GetLinkBasePath() const { return fLinkBasePath; }
    void SetDocument(GODocument* document) { fDocument = document; }
    GODocument* GetDocument() const { return fDocument; }
    void SetDocumentPath(const GPathName& path) { fDocumentPath = path; }
    const GPathName& GetDocumentPath() const { return fDocumentPath; }
    // The document to report on when no open document is given.
    void SetInputFilePath(const GPathName& path) { fInputFilePath = path; }
    const GPathName& GetInputFilePath() const { return fInputFilePath; }

protected:
    GrReportSources() = default;
    GrReportSources(const GrReportSources&) = default;
    GrReportSources& operator=(const GrReportSources&) = default;
    ~GrReportSources() = default;

private:
    GrRDBChain* fChain = nullptr;
    GrSealmarkWorkflowInfo* fWorkflowInfo = nullptr;
    GmProfile* fProfile = nullptr;
    GPathName fReportPath;
    GPathName fLinkBasePath;
    GODocument* fDocument = nullptr;
    GPathName fDocumentPath;
    GPathName fInputFilePath;
};

// The parameters of one layout-driven report run.
class GrCreateReportInfo : public GrReportSources {
public:
    GrCreateReportInfo() = default;
    GrCreateReportInfo(const GrCreateReportInfo&) = default;
    GrCreateReportInfo& operator=(const GrCreateReportInfo&) = default;
    virtual ~GrCreateReportInfo() = default;

    // The report layout ".prefs" file, or the annotated report settings file.
    void SetLayoutPath(const GPathName& path) { fLayoutPath = path; }
    const GPathName& GetLayoutPath() const { return fLayoutPath; }
    void SetAnnotatedReportFlag(bool flag) { fAnnotatedReportFlag = flag; }
    bool GetAnnotatedReportFlag() const { return fAnnotatedReportFlag; }

private:
    GPathName fLayoutPath;
    bool fAnnotatedReportFlag = false;
};

// Supplies a password (for a protected report or processed document).
class GrPasswordProvider {
public:
    virtual ~GrPasswordProvider() = default;
    // True when it put a password into the buffer.
    virtual bool GetPassword(GBuffer& password) = 0;
};

// A report tool: produces one kind of report. Run stores a document over the finished
// report in output (the caller owns it) and sets result to 0 when the report was made.
class GrReportTool {
public:
    virtual ~GrReportTool() = default;
    virtual std::unique_ptr<GODocument>& Run(std::unique_ptr<GODocument>& output, const GrCreateReportInfo& info,
                                             int32_t& result) = 0;
    // Hands a tool that asks for passwords (the annotated report's) the providers of a
    // request; neither is owned. Other tools ignore them.
    virtual void SetPasswordProviders(GrPasswordProvider* /*document*/, GrPasswordProvider* /*report*/) {}
};

// The report tools by tool id: 0 the PDF report, 1 the annotated report. The library that
// implements a tool registers its factory; the manager makes the tools when it is made
// (the annotated report's first) and deletes them with itself.
class GrReportToolManager {
public:
    enum : int32_t { kPDFReportTool = 0, kAnnotatedReportTool = 1, kNoTool = 2 };
    using ToolFactory = std::function<GrReportTool*()>;

    static GrReportToolManager* GetInstance();
    static void DeleteInstance();
    static bool HasInstance();
    // The factory of a tool id (an empty factory removes it); takes effect when the
    // manager is next made.
    static void SetToolFactory(int32_t toolID, ToolFactory factory);

    // 0 for a PDF report layout file, 1 for an annotated report settings file, 2 for
    // anything else; layoutName receives the file's "ReportLayoutName" when recognised.
    static int32_t GetToolIDForLayout(const GPathName& layoutPath, GString& layoutName);
    // The registered tool, or null.
    GrReportTool* GetTool(int32_t toolID) const;

    ~GrReportToolManager();

private:
    GrReportToolManager();
    GDict<int32_t, GrReportTool*> fTools;
};
