#include "GrReportLayer.h"

#include <cstring>
#include <vector>

#include "GlxXmlbridgeLayer.h"
#include "GrFindingsdbLayer.h"
#include "GrReportAltFonts.h"
#include "GrReportStrings.h"
#include "GrTableReportStrings.h"
#include "GrReportTools.h"
#include "GsmCertificationLayer.h"

namespace {
int gReportStarts = 0;
int gXMLStarts = 0;
GPathName& FontRepository() {
    static GPathName path;
    return path;
}
GString& HelpTemplate() {
    static GString text;
    return text;
}
GString (&GeneratedFor())[3] {
    static GString texts[3];
    return texts;
}
std::vector<GrReportLayerService>& Services() {
    static std::vector<GrReportLayerService> services;
    return services;
}
}  // namespace

void RegisterReportLayerService(const GrReportLayerService& service) {
    for (GrReportLayerService& s : Services())
        if (std::strcmp(s.name, service.name) == 0) {
            s = service;
            return;
        }
    Services().push_back(service);
}

bool InitializeReportLayer() {
    if (gReportStarts++ != 0) return true;
    bool ok = GrFindingsdbLayer::Initialize();
    // Services of the libraries above, in registration order: the text engine (its start
    // counts in the result), then the report layouts. The library that sees them registers
    // them at process start (RegisterPDFReportLayerServices).
    for (const GrReportLayerService& s : Services()) {
        const bool started = s.start ? s.start() : true;
        if (s.startCounts) ok = ok && started;
    }
    AddReportStrings();
    // The holder of the alternate fonts of PDF reports (the fonts load on first demand).
    InitializeReportAltFonts();
    // The table-text report's string tables and link texts.
    InitializeTableReportStrings();
    // The certification support brings up the profile-item layer and the action-list tools.
    InitializeCertificationLayer();
    return ok;
}

bool FinalizeReportLayer() {
    // A stop without a start does nothing (and does not spoil the next start).
    if (gReportStarts <= 0) return true;
    if (gReportStarts-- != 1) return true;
    // What was made on first use goes before the services it was made from.
    for (auto it = Services().rbegin(); it != Services().rend(); ++it)
        if (it->stopsFirst && it->stop) it->stop();
    FinalizeCertificationLayer();
    FinalizeTableReportStrings();
    GrReportToolManager::DeleteInstance();
    FinalizeReportAltFonts();
    for (auto it = Services().rbegin(); it != Services().rend(); ++it)
        if (!it->stopsFirst && it->stop) it->stop();
    GrFindingsdbLayer::Finalize();
    return true;
}

void InitializeXMLReportLayer() {
    InitializeReportLayer();
    GlxXmlbridgeLayer::Initialize();
    ++gXMLStarts;
}

bool FinalizeXMLReportLayer() {
    if (gXMLStarts > 0) {
        --gXMLStarts;
        GlxXmlbridgeLayer::Finalize();
    }
    return FinalizeReportLayer();
}

int GetReportLayerStartCount() {
    return gReportStarts;
}
int GetXMLReportLayerStartCount() {
    return gXMLStarts;
}

void SetReportFontRepositoryPath(const GPathName& path) {
    FontRepository() = path;
}
GPathName GetReportFontRepositoryPath() {
    return FontRepository();
}

GString SetWebHelpURLTemplate(const GString& urlTemplate) {
    GString previous = HelpTemplate();
    HelpTemplate() = urlTemplate;
    return previous;
}

GString GetWebHelpURLTemplate() {
    return HelpTemplate();
}

void SetReportGeneratedFor(const GString& name, const GString& company, const GString& extra) {
    GeneratedFor()[0] = name;
    GeneratedFor()[1] = company;
    GeneratedFor()[2] = extra;
}

void GetReportGeneratedFor(GString& name, GString& company, GString& extra) {
    name = GeneratedFor()[0];
    company = GeneratedFor()[1];
    extra = GeneratedFor()[2];
}
