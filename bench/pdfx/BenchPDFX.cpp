// Benchmark of the PDF/X check: jobs of the worker with the sample profile PDFX-4.kfp, each
// writing an XML report, over ghostscript text documents of 1, 100, 500 and 2,000 pages
// (fonts embedded and not), 50 small files and the real files of --real (one job per file),
// each against `qpdf --check` on the same input in the same run. Goal: at most 1.5 times the
// check's time; see StandardsBench.h.
//
//   bench_pdfx [--runs N] [--pages N[,N...]] [--files N] [--real FOLDER] [--worker PATH] [--keep FOLDER]
#include "StandardsBench.h"

int main(int argc, char** argv) {
    return bench::RunStandardsBench(argc, argv, "bench_pdfx", {{"PDFX-4.kfp", 1.5, 1.5}}, TARVEX_PROFILES,
                                    TARVEX_WORKER);
}
