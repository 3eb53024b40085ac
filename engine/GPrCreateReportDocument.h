#pragma once
#include <cstdint>
#include <memory>

#include "GPathName.h"
#include "GString.h"
#include "GrReportTools.h"

class GODocument;
class GmProfile;
class GrRDBChain;
struct GrSealmarkWorkflowInfo;

// One report request (GPrInterface::CreateReport). The caller owns the request; the
// request owns only its password providers.
//
// Report type 0 writes a report through the report tools (PDF or annotated, as the layout
// file says), 1 an XML report (version 1, or version 2 for any other XML version); any
// other type writes nothing.
class GPrCreateReportDocumentV2 : public GrReportSources {
public:
    GPrCreateReportDocumentV2() = default;
    virtual ~GPrCreateReportDocumentV2() = default;
    GPrCreateReportDocumentV2(const GPrCreateReportDocumentV2&) = delete;
    GPrCreateReportDocumentV2& operator=(const GPrCreateReportDocumentV2&) = delete;

    void SetReportType(int32_t type) { fReportType = type; }
    int32_t GetReportType() const { return fReportType; }
    void SetLayoutPath(const GPathName& path) { fLayout = path; }
    // The request's layout file, or the process-wide default layout when it has none.
    GPathName GetLayoutPath() const;
    void SetXMLReportVersion(int32_t version) { fXMLVersion = version; }
    int32_t GetXMLReportVersion() const { return fXMLVersion; }
    void SetMaxNumReportItems(int32_t count) { fMaxItems = count; }
    int32_t GetMaxNumReportItems() const { return fMaxItems; }
    void SetMaxNumOccurrences(int32_t count) { fMaxOccurrences = count; }
    int32_t GetMaxNumOccurrences() const { return fMaxOccurrences; }
    void SetDocumentPasswordProvider(std::unique_ptr<GrPasswordProvider> provider) {
        fDocumentPassword = std::move(provider);
    }
    GrPasswordProvider* GetDocumentPasswordProvider() const { return fDocumentPassword.get(); }
    void SetReportPasswordProvider(std::unique_ptr<GrPasswordProvider> provider) {
        fReportPassword = std::move(provider);
    }
    GrPasswordProvider* GetReportPasswordProvider() const { return fReportPassword.get(); }

private:
    int32_t fReportType = 0;
    GPathName fLayout;
    int32_t fXMLVersion = 1;
    int32_t fMaxItems = -1;
    int32_t fMaxOccurrences = -1;
    std::unique_ptr<GrPasswordProvider> fDocumentPassword;
    std::unique_ptr<GrPasswordProvider> fReportPassword;
};

// The request of the table-text PDF report of a findings database kept in a document in
// its older form.
class GPrCreateReportDocumentV1 {
public:
    virtual ~GPrCreateReportDocumentV1() = default;
    void SetFindingsDocumentPath(const GPathName& path) { fFindingsDocument = path; }
    const GPathName& GetFindingsDocumentPath() const { return fFindingsDocument; }
    void SetDocument(GODocument* document) { fDocument = document; }
    GODocument* GetDocument() const { return fDocument; }
    void SetReportPath(const GPathName& path) { fReportPath = path; }
    const GPathName& GetReportPath() const { return fReportPath; }

private:
    GPathName fFindingsDocument;
    GODocument* fDocument = nullptr;
    GPathName fReportPath;
};
