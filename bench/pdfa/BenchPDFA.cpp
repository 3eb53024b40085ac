// Benchmark of the PDF/A check: jobs of the worker with the sample profile PDFA-2b-check.kfp,
// and with the inventory profile PDF15.kfp, over ghostscript text documents of 500 and 2,000
// pages and over 50 small files (one job each), each against `qpdf --check` on the same
// input in the same run. Goals: the PDF/A check at most twice the check's time, the
// inventory at most once over the text documents; see StandardsBench.h.
//
//   bench_pdfa [--runs N] [--pages N[,N...]] [--files N] [--worker PATH] [--keep FOLDER]
#include "StandardsBench.h"

int main(int argc, char** argv) {
    return bench::RunStandardsBench(argc, argv, "bench_pdfa",
                                    {{"PDFA-2b-check.kfp", 2.0, 2.0}, {"PDF15.kfp", 1.0, 2.0}}, TARVEX_PROFILES,
                                    TARVEX_WORKER);
}
