// Benchmark of the PDF/A-2b check programme: the check groups of the PDF/A item over a
// generated document of 500 pages (text in an embedded-less and an embedded-like font
// setup, vector art, images, links), timed against `qpdf --check` on the same file in the
// same run. The goal is a run at most twice as long as the check.
//
//   bench_pdfa [--pages N] [--version V] [--keep FILE]
#include <unistd.h>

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
#include "GOPDFXSupport.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GpetPDFACompliancy.h"
#include "GpetStandardsItems.h"
#include "GpetVisitorList.h"
#include "GrReportDatabase.h"

namespace {

using bench::Clock;
using bench::PeakRSSKiB;
using bench::Seconds;

// A document of `pages` pages, each with a dozen lines of text, vector art in device
// colours, a small image of its own and a link annotation.
void Generate(const std::string& path, int pages) {
    bench::GenerateOfficeDocument(
        path, pages, false,
        "<< /Type /Page /MediaBox [0 0 612 792] /Annots [ << /Type /Annot /Subtype /Link /F 4 /Rect "
        "[72 700 200 720] /Border [0 0 0] /A << /S /URI /URI (https://example.org/) >> >> ] >>",
        [](int) { return 64; });
}

}  // namespace

int main(int argc, char** argv) {
    int pages = 500;
    long version = GOPDFXSupport::kPDFA2b;
    std::string keep;
    if (const auto exitStatus =
            bench::ParseOptions(argc, argv, "bench_pdfa [--pages N] [--version V] [--keep FILE]",
                                {bench::IntOption("--pages", pages), bench::LongOption("--version", version),
                                 bench::TextOption("--keep", keep)}))
        return *exitStatus;
    const std::string path = bench::WorkFile(keep, "bench_pdfa", ".pdf");
    auto t0 = Clock::now();
    Generate(path, pages);
    auto t1 = Clock::now();
    const double childrenBefore = bench::ChildrenCPUSeconds();
    const int qpdfStatus = bench::QpdfCheck(path);
    const double qpdfCPU = bench::ChildrenCPUSeconds() - childrenBefore;
    auto t2 = Clock::now();
    const double selfAtRun = bench::SelfCPUSeconds(), childrenAtRun = bench::ChildrenCPUSeconds();

    GOVActionsLayer::Initialize();
    GOVActor::SetInstance(new GOVDefaultActor);
    if (!std::getenv("QX_PROG_ZELKOR_V161"))
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    GpetRegisterStandardsItems();
    long interpreted = 0;
    size_t findings = 0, visitors = 0;
    double openTime = 0;
    {
        GpetPDFACompliancy item;
        item.SetDefaults();
        item.SetParameter(GpetPDFACompliancy::kVersion, GValue(version));
        GpetVisitorList list;
        item.CreateCheckVisitors(nullptr, list);
        GOVTable table;
        table.Append(VisitorListRelease(list));
        visitors = table.GetCount();
        const auto openStart = Clock::now();
        GODocument doc{GPathName(path)};
        openTime = Seconds(openStart, Clock::now());
        GrReportDatabase db;
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), &db);
        run.Execute();
        interpreted = access.GetNumInterpretedPages();
        findings = db.GetNumLogs();
    }
    auto t3 = Clock::now();
    // The run's own processor time and that of its children (the open's probe).
    const double runCPU = bench::SelfCPUSeconds() - selfAtRun + bench::ChildrenCPUSeconds() - childrenAtRun;
    GOVActor::SetInstance(nullptr);
    GOVActionsLayer::Finalize();
    if (keep.empty()) std::remove(path.c_str());

    const double qpdfTime = Seconds(t1, t2);
    const double runTime = Seconds(t2, t3);
    const double ratio = qpdfTime > 0 ? runTime / qpdfTime : 0;
    std::cout << "pages " << pages << ", PDF/A version " << version << ", visitors " << visitors << "\n"
              << "generate        " << Seconds(t0, t1) << " s\n"
              << "qpdf --check    " << qpdfTime << " s (status " << qpdfStatus << ")\n"
              << "check groups    " << runTime << " s, pages parsed " << interpreted << ", findings " << findings
              << "\n"
              << "  of which open " << openTime << " s\n"
              << "ratio run/check " << ratio << " (goal: at most 2)\n"
              << "processor time  check " << qpdfCPU << " s, run " << runCPU << " s, ratio "
              << (qpdfCPU > 0 ? runCPU / qpdfCPU : 0) << "\n"
              << "peak RSS        " << PeakRSSKiB() / 1024 << " MiB\n";
    // The fonts are not embedded and there is no output intent or metadata: the programme
    // must find that.
    const bool ok = qpdfStatus == 0 && interpreted >= pages && findings > 0;
    if (!ok) std::cout << "FAILED: expected qpdf to pass, every page parsed and findings\n";
    return ok ? 0 : 1;
}
