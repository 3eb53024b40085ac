// Benchmark of the table run: a table of 500 select and check visitors over a generated
// document of 2,000 pages, run page-major (each page parsed once), timed against
// `qpdf --check` on the same file in the same run.
//
//   bench_doctools [--pages N] [--visitors N] [--keep FILE]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BenchSupport.h"
#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOImage.h"
#include "GOText.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVFontVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrReportDatabase.h"

namespace {

using bench::Clock;
using bench::PeakRSSKiB;
using bench::Seconds;

// A document of `pages` pages; every page has a few lines of text in two fonts, vector
// art, and a small image of its own (every tenth page's image is drawn large, so that it
// falls below the resolution threshold of the table: 32 px over 400 pt: 5.8 ppi; over 10 pt:
// 230 ppi).
void Generate(const std::string& path, int pages) {
    bench::GenerateOfficeDocument(path, pages, true, "<< /Type /Page /MediaBox [0 0 612 792] >>",
                                  [](int p) { return p % 10 == 0 ? 400 : 10; });
}

// The table: 50 rounds of ten visitors, five selections and five checks each.
void BuildTable(GOVTable& table, int visitors) {
    for (int i = 0; int(table.GetCount()) < visitors; ++i) {
        const int step = i % 10;
        switch (step) {
            case 0:
                table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
                break;
            case 1:
                table.Append(new GOVSelectType(GOText::GetClassType()));
                break;
            case 2:
                table.Append(new GOVCheckFontEmbedded(false, false));
                break;  // finds nothing: none is embedded
            case 3:
                table.Append(new GOVSelectType(GOImageInterface::GetClassType()));
                break;
            case 4:
                table.Append(new GOVCheckImageResolution(0, GOVCheckImageResolution::kBelow, 150));
                break;
            case 5:
                table.Append(new GOVSelectFontEmbedded(false));
                break;
            case 6:
                table.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
                break;
            case 7:
                table.Append(new GOVSetReportContext(4309740L));
                break;
            case 8:
                table.Append(new GOVCheckImageResolution(2, GOVCheckImageResolution::kAbove, 10000));
                break;
            case 9:
                table.Append(new GOVResetReportContext);
                break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int pages = 2000;
    int visitors = 500;
    std::string keep;
    if (const auto exitStatus =
            bench::ParseOptions(argc, argv, "bench_doctools [--pages N] [--visitors N] [--keep FILE]",
                                {bench::IntOption("--pages", pages), bench::IntOption("--visitors", visitors),
                                 bench::TextOption("--keep", keep)}))
        return *exitStatus;
    const std::string path = bench::WorkFile(keep, "bench_doctools", ".pdf");
    auto t0 = Clock::now();
    Generate(path, pages);
    auto t1 = Clock::now();

    const int qpdfStatus = bench::QpdfCheck(path);
    auto t2 = Clock::now();

    GOVActionsLayer::Initialize();
    if (!std::getenv("QX_PROG_ZELKOR_V161"))
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    long interpreted = 0;
    size_t findings = 0;
    size_t segments = 0;
    {
        GODocument doc{GPathName(path)};
        GOVTable table;
        BuildTable(table, visitors);
        GrReportDatabase db;
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), &db);
        run.Execute();
        interpreted = access.GetNumInterpretedPages();
        segments = run.GetNumSegments();
        findings = db.GetNumLogs();
    }
    auto t3 = Clock::now();
    GOVActionsLayer::Finalize();
    if (keep.empty()) std::remove(path.c_str());

    const double qpdfTime = Seconds(t1, t2);
    const double runTime = Seconds(t2, t3);
    std::cout << "pages " << pages << ", visitors " << visitors << ", segments " << segments << "\n"
              << "generate        " << Seconds(t0, t1) << " s\n"
              << "qpdf --check    " << qpdfTime << " s (status " << qpdfStatus << ")\n"
              << "table run       " << runTime << " s, pages parsed " << interpreted << ", findings " << findings
              << "\n"
              << "ratio run/check " << (qpdfTime > 0 ? runTime / qpdfTime : 0) << "\n"
              << "peak RSS        " << PeakRSSKiB() / 1024 << " MiB\n";
    const bool ok = qpdfStatus == 0 && interpreted == pages && segments == 1 &&
                    findings == size_t((pages + 9) / 10) * size_t(visitors / 10);
    if (!ok)
        std::cout << "FAILED: expected each page parsed once in one segment and " << (pages + 9) / 10 * (visitors / 10)
                  << " findings\n";
    return ok ? 0 : 1;
}
