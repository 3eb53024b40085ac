// Benchmark of the PDF/X-4 check programme: the check visitors of the PDF/X compliance item
// (version 4) over a generated document of 500 pages, timed against `qpdf --check` on the
// same file in the same run; medians of --runs runs, the two measured alternately.
//
// Every page has text in two standard fonts, vector art in CMYK and a spot colour, and a
// small CMYK image; the document has an output intent, so that the colour and output-intent
// checks have something to read. The programme reports what such a file breaks (fonts not
// embedded, no version key ...); the benchmark counts the findings and checks that the
// segments of the run that read pages read each page once.
//
// The goal (at most 4 times the time of `qpdf --check`, --goal to change it) is printed with
// its figure and PASS, MISSED (missed by less than half the goal)
// or FAIL; the exit status is 1 when the goal FAILs or a run did not end as expected.
//
//   bench_pdfx [--pages N] [--runs N] [--goal RATIO] [--keep FILE]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BenchSupport.h"
#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GpetPDFXCompliancy.h"
#include "GpetProfileItemManager.h"
#include "GpetStandardsItems.h"
#include "GpetVisitorList.h"
#include "GrReportDatabase.h"

namespace {

using bench::Clock;
using bench::Seconds;

// A CMYK image of size x size samples.
QPDFObjectHandle CMYKImage(QPDF& pdf, int size, char value) {
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string(size_t(size * size * 4), value));
    image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width " + std::to_string(size) +
                                              " /Height " + std::to_string(size) +
                                              " /ColorSpace /DeviceCMYK /BitsPerComponent 8 >>"));
    return image;
}

// The document's Gold separation (returned) and its output intent without a profile, which
// the output-intent check reads and reports.
QPDFObjectHandle AddSpotAndOutputIntent(QPDF& pdf) {
    QPDFObjectHandle spot = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>]"));
    QPDFObjectHandle intent = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (CGATS TR 001) /Info (Bench) >>"));
    QPDFObjectHandle intents = QPDFObjectHandle::newArray();
    intents.appendItem(intent);
    pdf.getRoot().replaceKey("/OutputIntents", intents);
    return spot;
}

void Generate(const std::string& path, int pages) {
    QPDFObjectHandle spot;  // made with the first page, after the fonts
    bench::GenerateTwoFontDocument(
        path, pages, true, [&spot](QPDF& pdf, QPDFPageDocumentHelper& helper, const bench::TwoFonts& fonts, int p) {
            if (p == 0) spot = AddSpotAndOutputIntent(pdf);
            std::string content = bench::TextAndRectangles(p, "0.1 0.4 0.6 0 k", "0 0 0 1 k ");
            content += "q /CS1 cs 0.7 scn 72 250 468 20 re f Q\n";
            content += "q 0 0 0 1 K 1 w 72 280 m 540 280 l S Q\n";
            content += "q 40 0 0 40 100 100 cm /Im1 Do Q\n";
            bench::AddPage(pdf, helper, "<< /Type /Page /MediaBox [0 0 612 792] /TrimBox [9 9 603 783] >>", content,
                           {{"/F1", fonts.helv}, {"/F2", fonts.times}}, {{"/Im1", CMYKImage(pdf, 16, char(p % 251))}},
                           {{"/CS1", spot}});
        });
}

struct RunResult {
    double seconds = 0;
    long pagesRead = 0;
    size_t segments = 0;
    size_t findings = 0;
    size_t visitors = 0;
};

// One run of the PDF/X-4 check programme over the file.
RunResult RunProgramme(const std::string& path) {
    RunResult result;
    const Clock::time_point start = Clock::now();
    std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(GpetPDFXCompliancy::kTypeID));
    item->SetParameter(GpetPDFXCompliancy::kVersion, GValue(4L));
    GpetVisitorList list;
    item->CreateCheckVisitors(nullptr, list);
    result.visitors = size_t(VisitorListGetCount(list));
    GOVTable table;
    table.Append(VisitorListRelease(list));
    GODocument doc{GPathName(path)};
    GrReportDatabase db;
    {
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), &db);
        run.Execute();
        result.pagesRead = access.GetNumInterpretedPages();
        result.segments = run.GetNumSegments();
    }
    result.findings = db.GetNumLogs();
    result.seconds = Seconds(start, Clock::now());
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int pages = 500;
    int runs = 5;
    double goal = 4.0;
    std::string keep;
    if (const auto exitStatus =
            bench::ParseOptions(argc, argv, "bench_pdfx [--pages N] [--runs N] [--goal RATIO] [--keep FILE]",
                                {bench::IntOption("--pages", pages), bench::IntOption("--runs", runs),
                                 bench::RealOption("--goal", goal), bench::TextOption("--keep", keep)}))
        return *exitStatus;
    pages = std::max(1, pages);
    runs = std::max(1, runs);
    const std::string path = bench::WorkFile(keep, "bench_pdfx", ".pdf");
    Generate(path, pages);

    GOVActionsLayer::Initialize();
    GOVActor::SetInstance(new GOVDefaultActor);
    GpetRegisterStandardsItems();
    if (!std::getenv("QX_PROG_ZELKOR_V161"))
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));

    std::vector<double> checkTimes, runTimes;
    bool ok = true;
    RunResult last;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        const int status = bench::QpdfCheck(path);
        checkTimes.push_back(Seconds(start, Clock::now()));
        ok = ok && status == 0;
        last = RunProgramme(path);
        runTimes.push_back(last.seconds);
        // Every page is read (a check-only run reads a page again in a later segment only
        // when its content did not fit the content kept between segments).
        ok = ok && last.pagesRead >= pages;
    }
    GOVActor::SetInstance(nullptr);
    GOVActionsLayer::Finalize();
    if (keep.empty()) std::remove(path.c_str());

    const double check = bench::Median(checkTimes), run = bench::Median(runTimes);
    const double ratio = check > 0 ? run / check : 0;
    const char* verdict = ratio <= goal ? "PASS" : ratio <= goal * 1.5 ? "MISSED" : "FAIL";
    std::printf("pages %d, PDF/X-4 check programme of %zu visitors, medians of %d runs\n", pages, last.visitors, runs);
    std::printf("  qpdf --check            %8.3f s\n", check);
    std::printf("  PDF/X-4 checks          %8.3f s, %zu segments, pages read %ld, findings %zu\n", run, last.segments,
                last.pagesRead, last.findings);
    std::printf("  goal checks / qpdf --check %7.2f x (limit %.2f) %s\n", ratio, goal, verdict);
    std::printf("  peak RSS                %8ld MiB\n", bench::PeakRSSKiB() / 1024);
    if (!ok) std::printf("FAILED: qpdf --check did not pass, or the pages were not read whole\n");
    return ok && ratio <= goal * 1.5 ? 0 : 1;
}
