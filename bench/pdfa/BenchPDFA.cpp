// Benchmark of the PDF/A profiles: jobs of the worker with the sample profiles
// PDFA-2b-check.kfp and PDFA-2b-fix.kfp, and with the inventory profile PDF15.kfp, each
// writing an XML report, over ghostscript text documents of 1, 100, 500 and 2,000 pages
// (fonts embedded and not), 50 small files and the real files of --real (one job per file),
// each against `qpdf --check` on the same input in the same run. Goals: the PDF/A jobs at
// most 1.5 times the check's time, the inventory at most once over the text documents; see
// StandardsBench.h.
//
//   bench_pdfa [--runs N] [--pages N[,N...]] [--files N] [--real FOLDER] [--worker PATH] [--keep FOLDER]
#include "StandardsBench.h"

int main(int argc, char** argv) {
    return bench::RunStandardsBench(argc, argv, "bench_pdfa",
                                    {{"PDFA-2b-check.kfp", 1.5, 1.5}, {"PDFA-2b-fix.kfp", 1.5, 1.5}, {"PDF15.kfp", 1.0, 1.5}}, TARVEX_PROFILES,
                                    TARVEX_WORKER);
}
