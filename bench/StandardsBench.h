#pragma once
// The benchmark of the standards profiles (bench_pdfa, bench_pdfx): whole jobs of the worker
// with a profile of the sample profiles, each writing an XML report, each measured side by
// side with `qpdf --check` on the same input in the same run (alternating, medians of --runs
// pairs, at least 3, and of more where the pairs of a row take less than a second together:
// pairs go on until they took a second or 41 were run):
//
// - text documents as a typesetter writes them (ghostscript's PDF writer): 60 lines of text
//   per page in Times with a heading in Times-Bold, every tenth line in Helvetica, a line of
//   Courier and a small RGB image on every fourth page; 1, 100, 500 and 2,000 pages by default
//   (--pages), each once with its fonts embedded and once with none embedded (many findings);
// - many small files, one job each (--files, default 50): text documents of 1 to 12 pages
//   in varying fonts, and office-like documents with standard fonts not embedded, a
//   rectangle row, a rule and an image; the 50 jobs against 50 runs of the check;
// - real files of many producers, one job each (--real FOLDER: every .pdf in it, made by
//   bench/make-real-files.sh with the tools of the machine), the sum of the jobs against the
//   sum of the checks.
//
// Goals: the time of each job at most the profile's ratio to `qpdf --check` (1.5 for the
// standards checks, 1 for the inventory profile PDF15 over the text documents), and at the
// largest document of 2,000 pages or more its peak memory at most the check's plus 30 MB
// (the peak resident size of the process, as /usr/bin/time -v gives it). Every goal is
// printed with its figure and PASS, MISSED or FAIL (missed by far: more than 1.5 times the
// limit); the exit status is 1 when a goal FAILs or a job did not run through. The worker is
// this build's (--worker for another build's). Run it pinned (taskset) on a quiet set of cores.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchJobs.h"
#include "BenchSupport.h"

namespace bench {

// The least time the pairs of one row take (see SideBySide).
constexpr double kRowSeconds = 1.0;

// A profile a standards benchmark runs and its goal (ratio to `qpdf --check`).
struct StandardsProfile {
    std::string file;       // name in examples/profiles
    double goal;            // over the text documents
    double smallFilesGoal;  // over the small files (per file: the sum over the sum)
};

// The PostScript program that draws the text pages: NPAGES pages; VARIANT (0 for the large
// documents) changes the body font, the point size and the number of lines a little, so
// that the small files are not all alike.
inline const char* TextPagesProgram() {
    return R"PS(%!PS
/VARIANT where { pop } { /VARIANT 0 def } ifelse
/bodies [ /Times-Roman /Times-Italic /Palatino-Roman /NewCenturySchlbk-Roman ] def
/Body bodies VARIANT 4 mod get findfont 10 VARIANT 3 mod 0.5 mul add scalefont def
/Head /Times-Bold findfont 12 scalefont def
/Sans /Helvetica findfont 9 scalefont def
/Mono /Courier findfont 9 scalefont def
/lines 60 VARIANT 7 mod sub def
/samples 32 32 mul 3 mul string def
0 1 samples length 1 sub { dup 7 mul VARIANT add 256 mod samples 3 1 roll put } for
1 1 NPAGES {
  /p exch def
  Head setfont 72 760 moveto (Chapter heading of the page) show
  0 1 lines 1 sub { /i exch def
    i 10 mod 0 eq { Sans } { Body } ifelse setfont
    72 740 i 11 mul sub moveto
    (The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. 0123456789) show
  } for
  Mono setfont 72 52 moveto (page ) show p 10 string cvs show
  p 4 mod 1 eq {
    gsave 430 30 translate 120 80 scale
    32 32 8 [32 0 0 32 0 0] samples false 3 colorimage grestore
  } if
  showpage
} for
)PS";
}

// Writes a text document of `pages` pages with ghostscript (see TextPagesProgram).
inline void WriteTextPages(const std::filesystem::path& program, const std::filesystem::path& pdf, int pages,
                           int variant) {
    const Timing t =
        RunCommands({{"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/prepress",
                      "-dNPAGES=" + std::to_string(pages), "-dVARIANT=" + std::to_string(variant),
                      "-sOutputFile=" + pdf.string(), program.string()}});
    if (!t.ok || !std::filesystem::exists(pdf)) throw std::runtime_error("ghostscript could not write " + pdf.string());
}

// Writes a text document of `pages` pages with ghostscript (see TextPagesProgram), its fonts
// not embedded when `embedded` is false.
inline void WriteTextPages(const std::filesystem::path& program, const std::filesystem::path& pdf, int pages,
                           int variant, bool embedded) {
    if (embedded) return WriteTextPages(program, pdf, pages, variant);
    const Timing t = RunCommands({{"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                   "-dEmbedAllFonts=false", "-dNPAGES=" + std::to_string(pages),
                                   "-dVARIANT=" + std::to_string(variant), "-sOutputFile=" + pdf.string(),
                                   program.string()}});
    if (!t.ok || !std::filesystem::exists(pdf)) throw std::runtime_error("ghostscript could not write " + pdf.string());
}

inline int RunStandardsBench(int argc, char** argv, const char* program, const std::vector<StandardsProfile>& profiles,
                             const std::string& profileFolder, std::string worker) {
    namespace fs = std::filesystem;
    int runs = 3, files = 50;
    std::vector<int> sizes = {1, 100, 500, 2000};
    std::string keep, pageList, real;
    const std::string usage = std::string(program) +
                              " [--runs N] [--pages N[,N...]] [--files N] [--real FOLDER] [--worker PATH] "
                              "[--keep FOLDER]";
    if (const auto exitStatus = ParseOptions(
            argc, argv, usage.c_str(),
            {IntOption("--runs", runs), TextOption("--pages", pageList), IntOption("--files", files),
             TextOption("--real", real), TextOption("--worker", worker), TextOption("--keep", keep)}))
        return *exitStatus;
    runs = std::max(3, runs);
    if (!pageList.empty()) {
        sizes.clear();
        std::stringstream list(pageList);
        for (std::string n; std::getline(list, n, ',');)
            if (std::atoi(n.c_str()) > 0) sizes.push_back(std::atoi(n.c_str()));
    }
    const int largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    const fs::path folder = keep.empty()
                                ? fs::temp_directory_path() / (std::string(program) + "_" + std::to_string(getpid()))
                                : fs::path(keep);
    fs::create_directories(folder);
    const fs::path ps = folder / "text-pages.ps";
    std::ofstream(ps) << TextPagesProgram();
    Goals goals;
    std::printf("%s: medians of %d pairs (of more, up to %d, where they take less than %.0f s), each job (XML "
                "report) side by side with qpdf --check; worker %s\n",
                program, runs, kMostPairs, kRowSeconds, worker.c_str());

    auto job = [&](const fs::path& ticket) { return std::vector<std::string>{worker, "--ticket", ticket.string()}; };
    auto check = [](const fs::path& pdf) { return std::vector<std::string>{"qpdf", "--check", pdf.string()}; };
    // A job ran through when the worker ended with 0 and wrote its result file and report.
    auto ranThrough = [](bool ok, const fs::path& out) {
        return ok && fs::exists(out / "JobResult.xml") && fs::exists(out / "report.xml");
    };

    for (int pages : sizes)
        for (bool embedded : {true, false}) {
            const std::string name = "text-" + std::to_string(pages) + (embedded ? "" : "-noembed");
            const fs::path input = folder / (name + ".pdf");
            WriteTextPages(ps, input, pages, 0, embedded);
            std::printf("%s (%d pages, fonts %s, %.2f MB)\n", name.c_str(), pages,
                        embedded ? "embedded" : "not embedded", MB(input));
            for (const StandardsProfile& profile : profiles) {
                const fs::path out = folder / ("out-" + name + "-" + profile.file);
                const fs::path ticket = folder / ("job-" + name + "-" + profile.file + ".xml");
                WriteTicket(ticket, {input}, fs::path(profileFolder) / profile.file, out, true);
                auto [r, j] =
                    SideBySide({check(input)}, {job(ticket)}, runs, [&] { fs::remove_all(out); }, kRowSeconds);
                std::printf("  %-22s median %7.3f s, peak %7.1f MB\n", "qpdf --check", r.seconds, r.peakKiB / 1024.0);
                std::printf("  %-22s median %7.3f s, peak %7.1f MB\n", profile.file.c_str(), j.seconds,
                            j.peakKiB / 1024.0);
                goals.Check(r.ok, "qpdf --check did not pass " + input.string());
                goals.Check(ranThrough(j.ok, out), "the job of " + profile.file + " did not run through");
                goals.Goal(name + " " + profile.file + " / qpdf --check", r.seconds > 0 ? j.seconds / r.seconds : 0,
                           profile.goal, "x");
                if (pages == largest && pages >= 2000)
                    goals.Goal(name + " " + profile.file + " peak - qpdf's", (j.peakKiB - r.peakKiB) / 1024.0, 30,
                               "MB");
            }
        }

    // Jobs of one file each, the sum of their times against the sum of the checks'.
    auto oneJobPerFile = [&](const std::string& label, const std::vector<fs::path>& inputs) {
        for (const StandardsProfile& profile : profiles) {
            std::vector<std::vector<std::string>> checks, jobs;
            std::vector<fs::path> outs;
            for (size_t i = 0; i < inputs.size(); ++i) {
                const fs::path out = folder / ("out-" + label + std::to_string(i) + "-" + profile.file);
                const fs::path ticket = folder / ("job-" + label + std::to_string(i) + "-" + profile.file + ".xml");
                WriteTicket(ticket, {inputs[i]}, fs::path(profileFolder) / profile.file, out, true);
                checks.push_back(check(inputs[i]));
                jobs.push_back(job(ticket));
                outs.push_back(out);
            }
            auto [r, j] = SideBySide(
                checks, jobs, runs,
                [&] {
                    for (const fs::path& out : outs) fs::remove_all(out);
                },
                kRowSeconds);
            std::printf("  %-22s median %7.3f s for all\n  %-22s median %7.3f s for all, peak %7.1f MB\n",
                        "qpdf --check", r.seconds, profile.file.c_str(), j.seconds, j.peakKiB / 1024.0);
            bool all = true;
            for (const fs::path& out : outs) all = all && ranThrough(true, out);
            goals.Check(r.ok, "qpdf --check did not pass every " + label + " file");
            goals.Check(j.ok && all, "a job of " + profile.file + " over a " + label + " file did not run through");
            goals.Goal(label + " files " + profile.file + " / qpdf --check", r.seconds > 0 ? j.seconds / r.seconds : 0,
                       profile.smallFilesGoal, "x");
        }
    };

    if (files > 0) {
        // Small files of several kinds, one job each.
        const fs::path small = folder / "small";
        fs::create_directories(small);
        std::vector<fs::path> inputs;
        for (int i = 0; i < files; ++i) {
            const fs::path input = small / ("file" + std::to_string(i) + ".pdf");
            if (i % 3 == 2) {
                GenerateInChild([&] {
                    GenerateOfficeDocument(input.string(), 1 + i % 5, i % 2 == 0,
                                           "<< /Type /Page /MediaBox [0 0 595 842] >>", [](int) { return 80; });
                });
            } else {
                WriteTextPages(ps, input, 1 + i % 12, i);
            }
            inputs.push_back(input);
        }
        std::printf("%d small files, one job each (%.1f MB in all)\n", files, [&] {
            double mb = 0;
            for (const fs::path& p : inputs) mb += MB(p);
            return mb;
        }());
        oneJobPerFile("small", inputs);
    }
    if (!real.empty()) {
        std::vector<fs::path> inputs;
        std::error_code error;
        if (!fs::is_directory(real, error)) {
            std::fprintf(stderr, "%s: no folder %s\n", program, real.c_str());
            return 2;
        }
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.is_regular_file() && entry.path().extension() == ".pdf") inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
        double mb = 0;
        for (const fs::path& p : inputs) mb += MB(p);
        std::printf("%zu real files of %s, one job each (%.1f MB in all)\n", inputs.size(), real.c_str(), mb);
        goals.Check(!inputs.empty(), "no PDF file in " + real);
        if (!inputs.empty()) oneJobPerFile("real", inputs);
    }
    if (keep.empty()) fs::remove_all(folder);
    return goals.Finish();
}

}  // namespace bench
