// Benchmark of the open probe: the worker runs the same job on a large generated document
// (many pages of text, vector art and images, objects in object streams) with the probe
// off (TARVEX_OPEN_PROBE=0) and on (the default), alternating, and the best times are
// compared. The probe may cost at most 20% of the job; the exit status says whether it
// stayed within. The probe alone (the whole open in a child process) is timed as well.
//
//   bench_probe [--pages N] [--runs N] [--keep FOLDER]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BenchSupport.h"
#include "GADoc.h"
#include "GADocOpenProbe.h"
#include "GmProfileFile.h"
#include "GpetDocumentItems.h"
#include "GpetProfileUtilities.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

// Runs the worker on the ticket with the probe setting; the wall time, or -1 on failure.
double RunWorker(const fs::path& ticket, const char* probe) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TARVEX_OPEN_PROBE", probe, 1);
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execl(TARVEX_WORKER, TARVEX_WORKER, "--ticket", ticket.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Generate(const fs::path& path, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    QPDFObjectHandle font = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    for (int p = 0; p < pages; ++p) {
        std::string pixels;
        for (int i = 0; i < 96 * 96; ++i) {
            pixels.push_back(char((i * 7 + p) & 0xFF));
            pixels.push_back(char((i / 96) & 0xFF));
            pixels.push_back(char(p & 0xFF));
        }
        QPDFObjectHandle image = bench::RGBImage(pdf, 96, pixels);
        std::string content;
        for (int line = 0; line < 30; ++line)
            content += "BT /F1 9 Tf 72 " + std::to_string(750 - 11 * line) + " Td (Page " + std::to_string(p + 1) +
                       " line " + std::to_string(line) + ": text of the generated document for the open probe) Tj ET\n";
        content += bench::RectangleRow(20, "0.2 0.4 0.1 0 k", 40, 25, 20, 20);
        content += "q 200 0 0 200 200 50 cm /Im0 Do Q\n";
        bench::AddPage(pdf, helper, "<< /Type /Page /MediaBox [0 0 612 792] >>", content, {{"/F1", font}},
                       {{"/Im0", image}});
    }
    bench::WriteCompressed(pdf, path.string(), true);
}

void WriteJob(const fs::path& folder, const fs::path& input) {
    // The general item with every inventory on: the job reads every page's content.
    GpetRegisterDocumentItems();
    GmProfileFile file(GPathName(folder / "profile.kfp"), true);
    file.GetProfile()->SetVersion(4, 0);
    file.GetProfile()->SetName(GString("Probe benchmark"));
    AddDefaultProfileItems(file.GetProfile());
    if (!file.Save()) throw std::runtime_error("cannot write the profile");
    std::ofstream(folder / "job.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Bench\" alternate=\"\"/><Inputs><Input>"
        << input.string()
        << "</Input></Inputs><Output folder=\"out\"/><Parameters><Parameter key=\"TarvexTask.Profile\">"
           "<URL>profile.kfp</URL></Parameter></Parameters></Ticket>\n";
}
}  // namespace

int main(int argc, char** argv) {
    int pages = 1500, runs = 3;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pages" && i + 1 < argc)
            pages = std::max(1, std::atoi(argv[++i]));
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else {
            std::cout << "bench_probe [--pages N] [--runs N] [--keep FOLDER]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    fs::path folder =
        keep.empty() ? fs::temp_directory_path() / ("bench-probe-" + std::to_string(getpid())) : fs::path(keep);
    int status = 0;
    try {
        fs::create_directories(folder);
        const fs::path input = folder / "large.pdf";
        Generate(input, pages);
        WriteJob(folder, input);

        // The probe alone: the whole open in a child process.
        GADocOpenLimits limits = GADocOpenProbe::GetLimits();
        limits.probe = false;
        GADocOpenProbe::SetLimits(limits);
        const Clock::time_point p0 = Clock::now();
        std::string detail;
        const auto outcome = GADocOpenProbe::Run([&] { GADoc doc{GPathName(input)}; }, detail);
        const double probeOnly = std::chrono::duration<double>(Clock::now() - p0).count();

        double off = 1e30, on = 1e30;
        for (int r = 0; r < runs; ++r) {
            const double a = RunWorker(folder / "job.xml", "0");
            const double b = RunWorker(folder / "job.xml", "1");
            if (a < 0 || b < 0) throw std::runtime_error("the worker failed");
            off = std::min(off, a);
            on = std::min(on, b);
        }
        const double growth = off > 0 ? on / off - 1 : 0;
        std::cout << "probe: " << pages << " pages, " << fs::file_size(input) / 1024 << " KiB\n"
                  << "  probe alone:       " << probeOnly << " s (outcome " << outcome << ")\n"
                  << "  job, probe off:    " << off << " s (best of " << runs << ")\n"
                  << "  job, probe on:     " << on << " s\n"
                  << "  growth:            " << growth * 100 << " % (limit 20 %)\n";
        if (growth > 0.20) status = 1;
    } catch (const std::exception& e) {
        std::cerr << "bench_probe: " << e.what() << "\n";
        status = 1;
    }
    if (keep.empty()) fs::remove_all(folder);
    return status;
}
