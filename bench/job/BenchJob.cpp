// Benchmark of whole jobs against outside reference tools, each pair measured side by side
// (alternating, in one run of this program), medians of --runs runs (at least 5):
//
// - text documents of 500, 2,000 and 5,000 pages (40 lines of text in two fonts per page),
//   a job with the general item (every inventory on) against `qpdf --check` on the same
//   file: goal at most 1.3 times;
// - a 200-page document with a 300 ppi greyscale image on every page (about 50 MB, nothing
//   to fix) against `pdffonts`, `pdfimages -list` and `pdfinfo -box` run one after the
//   other on the same file: goal at most 2 times;
// - a one-page job: goal at most 0.05 s;
// - peak memory: the worker runs as a child process and its peak resident size includes
//   the peaks of its own children (the per-input processes), as wait4 reports them; goal at
//   most the peak of `qpdf --check` on the same file plus 30 MB for every document above,
//   and a job of 300 small inputs with the same peak as a job of 30 (within 5 MB).
//
// Every goal is printed with its figure and PASS, MISSED (missed by less than half the
// goal) or FAIL (missed by far: the figure is more than 1.5 times what the goal allows).
// The exit status is 1 when a goal FAILs or a job did not end as expected.
//
// Jobs run with the environment this program has (the per-input isolation is on unless
// TARVEX_OPEN_PROBE turns it off).
//
// --worker runs another build's worker (to compare builds).
//
//   bench_job [--runs N] [--pages N[,N...]] [--skip-images] [--skip-inputs] [--worker PATH] [--keep FOLDER]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BenchJobs.h"
#include "BenchSupport.h"
#include "GmProfileFile.h"
#include "GpetDocumentItems.h"
#include "GpetProfileUtilities.h"
#include "NoiseBytes.h"

namespace fs = std::filesystem;

namespace {
using bench::Measured;
using bench::SideBySide;

bench::Goals gGoals;

void Goal(const std::string& what, double figure, double limit, const char* unit) {
    gGoals.Goal(what, figure, limit, unit);
}

void Check(bool ok, const std::string& what) {
    gGoals.Check(ok, what);
}

QPDFObjectHandle Font(QPDF& pdf, const char* base) {
    return pdf.makeIndirectObject(QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                                                          base + " /Encoding /WinAnsiEncoding >>"));
}

QPDFObjectHandle AddPage(QPDF& pdf, QPDFPageDocumentHelper& helper, const std::string& content,
                         QPDFObjectHandle resources) {
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /TrimBox [10 10 585 832] >>"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    helper.addPage(QPDFPageObjectHelper(page), false);
    return page;
}

void Write(QPDF& pdf, const fs::path& path) {
    bench::WriteCompressed(pdf, path.string(), true);
}

// Pages of text: 40 lines in two fonts per page.
void WriteTextDocument(const fs::path& path, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", Font(pdf, "Helvetica"));
    fonts.replaceKey("/F2", Font(pdf, "Times-Roman"));
    QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    resources.replaceKey("/Font", fonts);
    for (int p = 0; p < pages; ++p) {
        std::string content;
        for (int line = 0; line < 40; ++line)
            content += "BT /" + std::string(line % 2 ? "F2" : "F1") + " 11 Tf 60 " + std::to_string(790 - line * 18) +
                       " Td (Page " + std::to_string(p + 1) + ", line " + std::to_string(line + 1) +
                       ": the quick brown fox jumps over the lazy dog) Tj ET\n";
        AddPage(pdf, helper, content, resources);
    }
    Write(pdf, path);
}

// Pages with one greyscale image each, 500 x 500 samples placed 120 pt wide: 300 ppi.
// The samples are noise, so the file holds about 250 KB per page.
void WriteImageDocument(const fs::path& path, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    uint32_t seed = 12345;
    for (int p = 0; p < pages; ++p) {
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, NoiseBytes(500 * 500, seed));
        image.replaceDict(QPDFObjectHandle::parse(
            "<< /Type /XObject /Subtype /Image /Width 500 /Height 500 /ColorSpace /DeviceGray /BitsPerComponent 8 >>"));
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im1", image);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        AddPage(pdf, helper, "q 120 0 0 120 200 400 cm /Im1 Do Q\n", resources);
    }
    Write(pdf, path);
}

void WriteProfile(const fs::path& path) {
    GpetRegisterDocumentItems();
    GmProfileFile file(GPathName(path), true);
    GmProfile* profile = file.GetProfile();
    profile->SetVersion(4, 0);
    profile->SetName(GString("Inventories"));
    AddDefaultProfileItems(profile);
    if (!file.Save()) throw std::runtime_error("cannot write the profile");
}

std::string gWorker = TARVEX_WORKER;

std::vector<std::string> Job(const fs::path& ticket) {
    return {gWorker, "--ticket", ticket.string()};
}

using bench::MB;

// One document measured against its reference; checks that the job routed it to OK.
void MeasureDocument(const fs::path& folder, const std::string& name, const fs::path& input, const fs::path& profile,
                     const std::vector<std::vector<std::string>>& reference, const char* referenceName,
                     double ratioGoal, int runs) {
    const fs::path out = folder / ("out-" + name);
    const fs::path ticket = folder / ("job-" + name + ".xml");
    bench::WriteTicket(ticket, {input}, profile, out);
    auto [r, j] = SideBySide(reference, {Job(ticket)}, runs, [&] { fs::remove_all(out); });
    std::printf("%s (%.1f MB)\n", name.c_str(), MB(input));
    std::printf("  %-26s median %7.3f s, peak %7.1f MB\n", referenceName, r.seconds, r.peakKiB / 1024.0);
    std::printf("  %-26s median %7.3f s, peak %7.1f MB\n", "job (general item)", j.seconds, j.peakKiB / 1024.0);
    Check(r.ok, std::string(referenceName) + " did not succeed");
    Check(j.ok && fs::exists(out / "TarvexOK" / input.filename()), "the job did not route the document to OK");
    Goal("time job / reference", r.seconds > 0 ? j.seconds / r.seconds : 0, ratioGoal, "x");
    Goal("peak job - peak qpdf --check", (j.peakKiB - r.peakKiB) / 1024.0, 30, "MB");
}
}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::vector<int> sizes = {500, 2000, 5000};
    bool images = true, manyInputs = true;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--pages" && i + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++i]);
            for (std::string n; std::getline(list, n, ',');) sizes.push_back(std::atoi(n.c_str()));
        } else if (a == "--skip-images") {
            images = false;
        } else if (a == "--skip-inputs") {
            manyInputs = false;
        } else if (a == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else if (a == "--worker" && i + 1 < argc) {
            gWorker = argv[++i];
        } else {
            std::cout << "bench_job [--runs N] [--pages N[,N...]] [--skip-images] [--skip-inputs] [--worker PATH] "
                         "[--keep FOLDER]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    const fs::path folder =
        keep.empty() ? fs::temp_directory_path() / ("bench_job_" + std::to_string(getpid())) : fs::path(keep);
    fs::create_directories(folder);
    const fs::path profile = folder / "inventories.kfp";
    bench::GenerateInChild([&] { WriteProfile(profile); });
    std::printf("medians of %d runs; worker %s\n", runs, gWorker.c_str());

    for (int pages : sizes) {
        const std::string name = "text-" + std::to_string(pages);
        const fs::path input = folder / (name + ".pdf");
        bench::GenerateInChild([&] { WriteTextDocument(input, pages); });
        MeasureDocument(folder, name, input, profile, {{"/usr/bin/qpdf", "--check", input.string()}}, "qpdf --check",
                        1.3, runs);
    }

    if (images) {
        const fs::path input = folder / "images-200.pdf";
        bench::GenerateInChild([&] { WriteImageDocument(input, 200); });
        const std::vector<std::vector<std::string>> reference = {{"/usr/bin/pdffonts", input.string()},
                                                                 {"/usr/bin/pdfimages", "-list", input.string()},
                                                                 {"/usr/bin/pdfinfo", "-box", input.string()}};
        MeasureDocument(folder, "images-200", input, profile, reference, "pdffonts+pdfimages+pdfinfo", 2.0, runs);
        // The memory goal is against qpdf --check on the same file.
        const fs::path out = folder / "out-images-mem";
        const fs::path ticket = folder / "job-images-mem.xml";
        bench::WriteTicket(ticket, {input}, profile, out);
        auto [q, j] =
            SideBySide({{"/usr/bin/qpdf", "--check", input.string()}}, {Job(ticket)}, 1, [&] { fs::remove_all(out); });
        std::printf("  %-26s peak %7.1f MB\n", "qpdf --check", q.peakKiB / 1024.0);
        Goal("peak job - peak qpdf --check", (j.peakKiB - q.peakKiB) / 1024.0, 30, "MB");
    }

    {
        const fs::path input = folder / "one-page.pdf";
        bench::GenerateInChild([&] { WriteTextDocument(input, 1); });
        const fs::path out = folder / "out-one";
        const fs::path ticket = folder / "job-one.xml";
        bench::WriteTicket(ticket, {input}, profile, out);
        auto [r, j] = SideBySide({{"/usr/bin/qpdf", "--check", input.string()}}, {Job(ticket)}, runs,
                                 [&] { fs::remove_all(out); });
        std::printf("one page\n  %-26s median %7.3f s\n  %-26s median %7.3f s, peak %7.1f MB\n", "qpdf --check",
                    r.seconds, "job (general item)", j.seconds, j.peakKiB / 1024.0);
        Check(j.ok && fs::exists(out / "TarvexOK" / "one-page.pdf"), "the one-page job did not route to OK");
        Goal("one-page job", j.seconds, 0.05, "s");
    }

    if (manyInputs) {
        // 300 and 30 inputs of 20 pages each (one file under many names).
        const fs::path source = folder / "inputs" / "page20.pdf";
        fs::create_directories(source.parent_path());
        bench::GenerateInChild([&] { WriteTextDocument(source, 20); });
        std::vector<fs::path> inputs;
        for (int i = 0; i < 300; ++i) {
            const fs::path p = folder / "inputs" / ("in" + std::to_string(i) + ".pdf");
            fs::copy_file(source, p, fs::copy_options::overwrite_existing);
            inputs.push_back(p);
        }
        const fs::path out30 = folder / "out-30", out300 = folder / "out-300";
        bench::WriteTicket(folder / "job-30.xml", std::vector<fs::path>(inputs.begin(), inputs.begin() + 30), profile,
                           out30);
        bench::WriteTicket(folder / "job-300.xml", inputs, profile, out300);
        auto [a, b] =
            SideBySide({Job(folder / "job-30.xml")}, {Job(folder / "job-300.xml")}, 1, [&] { fs::remove_all(out300); });
        std::printf("inputs of 20 pages\n  %-26s %7.3f s, peak %7.1f MB\n  %-26s %7.3f s, peak %7.1f MB\n",
                    "job of 30 inputs", a.seconds, a.peakKiB / 1024.0, "job of 300 inputs", b.seconds,
                    b.peakKiB / 1024.0);
        Check(a.ok && b.ok, "a job of many inputs did not succeed");
        Goal("peak 300 inputs - peak 30 inputs", (b.peakKiB - a.peakKiB) / 1024.0, 5, "MB");
    }

    if (keep.empty()) fs::remove_all(folder);
    return gGoals.Finish();
}
