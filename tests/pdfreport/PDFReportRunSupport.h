#pragma once
// Reports of real runs: a copy of the shipped default layout (whose keys a test may change),
// the findings of real checks over a PDF made in the test, the PDF report tool writing the
// report, and readers of what the report holds as qpdf and poppler see it (annotations with
// their actions, the outline, the text).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GStringPool.h"
#include "GrPDFReportLayout.h"
#include "GrPDFReportTool.h"
#include "GrRDBChain.h"
#include "GrReportDatabase.h"
#include "GrReportStrings.h"
#include "OutsideJudges.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"
#include "ReportDrawingTestSupport.h"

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

// The outline's top-level titles with their target pages (from 1).
inline std::vector<std::pair<std::string, int>> ReadOutline(const std::string& pdf) {
    const auto root = ReadJson("qpdf --json --json-key=outlines " + ShellQuote(pdf));
    std::vector<std::pair<std::string, int>> entries;
    if (const auto list = root.get_child_optional("outlines"))
        for (const auto& entry : *list)
            entries.emplace_back(entry.second.get<std::string>("title", ""),
                                 entry.second.get<int>("destpageposfrom1", 0));
    return entries;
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

// A fixture with a fresh copy of the default layout in its folder and the layers that real
// checks and reports need.
class Fixture : public PdfBuilderTestDir {
protected:
    Fixture() : fLanguage(GBuffer("enUS")) {}
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        RequireTools("qpdf", "pdftotext", "pdfinfo");
        ReportDrawingTest::SetUpReportFontFolders();
        AddReportStrings();
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        ClearReportLayoutCache();
        const std::filesystem::path shipped =
            std::filesystem::path(TARVEX_BINARY_DIR) / "dat/Resources/ReportTemplates/TarvexLibrary/Default";
        std::filesystem::create_directories(Path("layout"));
        for (const char* leaf : {"LibraryReportDefault.prefs", "ReportIcons.pdf", "ReportTemplate.pdf"})
            std::filesystem::copy_file(shipped / leaf, Path(std::string("layout/") + leaf));
        fLayout = Path("layout/LibraryReportDefault.prefs");
    }
    void TearDown() override {
        ClearReportLayoutCache();
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
        PdfBuilderTestDir::TearDown();
    }

    // Sets a key of the layout copy (takes effect for layouts read afterwards).
    void SetLayoutValue(const std::string& section, const std::string& key, const std::string& value) {
        // A cached layout writes its settings back when released: release it first.
        ClearReportLayoutCache();
        std::ifstream in(fLayout);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        const std::string entry = "\"" + key + "\" = \"" + value + "\"";
        bool inSection = false, done = false;
        for (size_t i = 0; i < lines.size() && !done; ++i) {
            if (!lines[i].empty() && lines[i][0] == '[') {
                if (inSection) {
                    lines.insert(lines.begin() + long(i), entry);
                    done = true;
                }
                inSection = lines[i] == "[" + section + "]";
            } else if (inSection && lines[i].rfind("\"" + key + "\"", 0) == 0) {
                lines[i] = entry;
                done = true;
            } else if (inSection && lines[i] == "#ENDPREFS") {
                lines.insert(lines.begin() + long(i), entry);
                done = true;
            }
        }
        ASSERT_TRUE(done) << section << " " << key;
        std::ofstream out(fLayout, std::ios::trunc);
        for (const std::string& line : lines) out << line << "\n";
    }

    // Runs the visitors of the table over the document into the chain's preflight findings.
    static void RunChecks(GODocument& document, GOVTable& table, GrRDBChain& chain) {
        GrReportDatabase* database = chain.GetPreflightRDB(true);
        GOVDocModelAccess access(document);
        GOVRun run(table, access, GOVScope(), database);
        run.Execute();
        database->FinishLogging(GRange());
    }

    // The report of the findings through the PDF report tool; its result code.
    int32_t WriteReport(GrRDBChain& chain, GODocument* document, const std::string& report,
                        const std::string& documentPath, const std::string& linkBase = std::string(),
                        std::unique_ptr<GODocument>* handedOut = nullptr) {
        GrCreateReportInfo info;
        info.SetRDBChain(&chain);
        info.SetLayoutPath(GPathName(fLayout));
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

    std::string fLayout;
    GStringPool::TempLanguageForcer fLanguage;
};

}  // namespace PDFReportRun
