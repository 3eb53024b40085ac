#pragma once
// Reports of real runs written by the PDF report tool, and readers of what a report holds
// as qpdf and poppler see it (annotations with their actions, text, pages).
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "GODocument.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GrPDFReportTool.h"
#include "GrRDBChain.h"
#include "GrReportDatabase.h"
#include "ProcessSupport.h"
#include "ReportDrawingTestSupport.h"
#include "ReportGeneratorTestSupport.h"
#include "FontAndImageChecks.h"

namespace PDFReportRun {

// One annotation of a report page as `qpdf --json` shows it. Strings lose qpdf's "u:"
// prefix; names keep their slash; numbers are their texts.
struct Annotation {
    int page = -1;  // report page, from 0
    std::string subtype;
    std::vector<double> rect;
    long flags = 0;
    std::string highlight;
    std::string actionType;  // /S
    std::vector<std::string> destination;
    std::string file, unicodeFile;
    std::string newWindow;
    std::string uri;
    std::string actionID, configID;
};

inline std::string Unprefixed(const std::string& text) {
    return text.compare(0, 2, "u:") == 0 ? text.substr(2) : text;
}

inline boost::property_tree::ptree ReadJson(const std::string& commandLine) {
    const GTestCommandResult json = RunTestCommand(commandLine);
    boost::property_tree::ptree root;
    std::istringstream in(json.output);
    try {
        boost::property_tree::read_json(in, root);
    } catch (const std::exception& e) {
        ADD_FAILURE() << commandLine << ": " << e.what() << "\n" << json.output;
    }
    return root;
}

// Every annotation of the report with the page it lies on.
inline std::vector<Annotation> ReadAnnotations(const std::string& pdf) {
    using boost::property_tree::ptree;
    const ptree root = ReadJson("qpdf --json --json-key=pages --json-key=qpdf " + ShellQuote(pdf));
    std::vector<std::string> pages;
    if (const auto list = root.get_child_optional("pages"))
        for (const auto& page : *list) pages.push_back(page.second.get<std::string>("object", ""));
    std::vector<Annotation> annotations;
    const auto parts = root.get_child_optional("qpdf");
    if (!parts || parts->size() < 2) return annotations;
    const ptree& objects = std::next(parts->begin())->second;
    for (const auto& entry : objects) {
        const auto value = entry.second.get_child_optional("value");
        if (!value || value->get<std::string>("/Type", "") != "/Annot") continue;
        Annotation a;
        a.subtype = value->get<std::string>("/Subtype", "");
        const std::string owner = value->get<std::string>("/P", "");
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == owner) a.page = int(i);
        if (const auto rect = value->get_child_optional("/Rect"))
            for (const auto& v : *rect) a.rect.push_back(std::stod(v.second.data()));
        a.flags = std::stol(value->get<std::string>("/F", "0"));
        a.highlight = value->get<std::string>("/H", "");
        if (const auto action = value->get_child_optional("/A")) {
            a.actionType = action->get<std::string>("/S", "");
            if (const auto d = action->get_child_optional("/D"))
                for (const auto& v : *d) a.destination.push_back(v.second.data());
            a.file = Unprefixed(action->get<std::string>("/F./F", ""));
            a.unicodeFile = Unprefixed(action->get<std::string>("/F./UF", ""));
            a.newWindow = action->get<std::string>("/NewWindow", "");
            a.uri = Unprefixed(action->get<std::string>("/URI", ""));
            a.actionID = action->get<std::string>("/QVZL:ActionID", "");
            a.configID = action->get<std::string>("/QVZL:ConfigID", "");
        }
        annotations.push_back(a);
    }
    return annotations;
}

inline std::vector<Annotation> OfSubtype(const std::vector<Annotation>& all, const std::string& subtype) {
    std::vector<Annotation> out;
    for (const Annotation& a : all)
        if (a.subtype == subtype) out.push_back(a);
    return out;
}

inline std::string Text(const std::string& pdf) {
    return RunTestCommand("pdftotext " + ShellQuote(pdf) + " -").output;
}

inline int PageCount(const std::string& pdf) {
    const std::string info = RunTestCommand("pdfinfo " + ShellQuote(pdf)).output;
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// How often the text occurs.
inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The report generator tests' fixture (a fresh copy of the default layout in fLayoutPath,
// the layers that real checks and reports need) with checks run over any document and the
// report written through the PDF report tool.
class Fixture : public ReportGeneratorTestBase {
protected:
    // Runs the visitors of the table over the document into the chain's preflight findings.
    static void RunChecks(GODocument& document, GOVTable& table, GrRDBChain& chain) {
        RunTableOverDocument(table, document, *chain.GetPreflightRDB(true));
    }

    // The report of the findings through the PDF report tool; its result code.
    int32_t WriteReport(GrRDBChain& chain, GODocument* document, const std::string& report,
                        const std::string& documentPath, const std::string& linkBase = std::string(),
                        std::unique_ptr<GODocument>* handedOut = nullptr) {
        GrCreateReportInfo info;
        info.SetRDBChain(&chain);
        info.SetLayoutPath(GPathName(fLayoutPath));
        info.SetReportPath(GPathName(report));
        info.SetDocument(document);
        info.SetDocumentPath(GPathName(documentPath));
        info.SetLinkBasePath(GPathName(linkBase));
        GrPDFReportTool tool;
        std::unique_ptr<GODocument> output;
        int32_t result = -1;
        tool.Run(output, info, result);
        if (handedOut) *handedOut = std::move(output);
        return result;
    }
};

}  // namespace PDFReportRun
