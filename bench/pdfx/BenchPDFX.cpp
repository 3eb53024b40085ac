// Benchmark of the PDF/X check: jobs of the worker with the sample profile PDFX-4.kfp over
// ghostscript text documents of 500 and 2,000 pages and over 50 small files (one job each),
// each against `qpdf --check` on the same input in the same run. Goal: at most twice the
// check's time; see StandardsBench.h.
//
//   bench_pdfx [--runs N] [--pages N[,N...]] [--files N] [--worker PATH] [--keep FOLDER]
#include "StandardsBench.h"

int main(int argc, char** argv) {
    return bench::RunStandardsBench(argc, argv, "bench_pdfx", {{"PDFX-4.kfp", 2.0, 2.0}}, TARVEX_PROFILES,
                                    TARVEX_WORKER);
}
