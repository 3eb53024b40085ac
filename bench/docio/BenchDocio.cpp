// Benchmark of the low-level PDF layer: open a generated document of 2,000 pages (text,
// vector art, Flate and JPEG images, object streams) and walk it completely (every object
// resolved, every stream's data decoded where it can be, every page's boxes, rotation and
// resources read), timed against `qpdf --check` on the same file in the same run; then
// the same with the open probe on (the file read first in a child process under limits).
//
//   bench_docio [--pages N] [--keep FILE]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <qpdf/Pl_DCT.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BenchSupport.h"
#include "GADocio.h"
#include "GODocument.h"

namespace {
using bench::Clock;
using bench::PeakRSSKiB;
using bench::Seconds;

std::string Jpeg(int size, int seed) {
    std::string pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            pixels.push_back(char((x * 4 + seed) & 0xFF));
            pixels.push_back(char((y * 4) & 0xFF));
            pixels.push_back(char(seed & 0xFF));
        }
    std::string out;
    Pl_String sink("jpeg", nullptr, out);
    Pl_DCT dct("dct", &sink, size, size, 3, JCS_RGB);
    dct.write(reinterpret_cast<const unsigned char*>(pixels.data()), pixels.size());
    dct.finish();
    return out;
}

void Generate(const std::string& path, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    QPDFObjectHandle helv = bench::StandardFont(pdf, "Helvetica");
    const std::string jpeg = Jpeg(64, 7);
    for (int p = 0; p < pages; ++p) {
        QPDFObjectHandle flateImage = bench::RGBImage(pdf, 48, std::string(48 * 48 * 3, char(p % 251)));
        QPDFObjectHandle jpegImage = bench::RGBImage(pdf, 64, jpeg);
        jpegImage.replaceStreamData(jpeg, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
        std::string content = bench::TextLines(p, 20, 1, 10, 740, 12);
        content += bench::RectangleRow(10, "0.1 0.5 0.2 0.0 k", 60, 45, 40, 30);
        content += "q 1 0 0 RG 2 w 72 280 m 300 200 l 540 280 l S Q\n";
        content += "q 96 0 0 96 100 100 cm /Im1 Do Q q 64 0 0 64 300 100 cm /Im2 Do Q\n";
        bench::AddPage(pdf, helper, "<< /Type /Page /MediaBox [0 0 612 792] /TrimBox [10 10 602 782] >>", content,
                       {{"/F1", helv}}, {{"/Im1", flateImage}, {"/Im2", jpegImage}});
    }
    QPDFWriter w(pdf, path.c_str());
    w.setObjectStreamMode(qpdf_o_generate);
    w.setCompressStreams(true);
    w.write();
}

// Opens the file and touches everything a preflight run reads at the document level.
size_t Walk(const std::string& path, size_t& bytes) {
    GODocument doc{GPathName(path)};
    size_t objects = 0;
    bytes = 0;
    for (const GAObject& o : doc.GetGADoc().GetAllObjects()) {
        ++objects;
        if (!o.IsStream()) continue;
        GAStream s(o);
        bytes += s.CanDecode(GAStream::kDecodeSpecialized) ? s.GetDecodedData().GetSize() : s.GetRawData().GetSize();
    }
    double area = 0;
    for (long i = 0; i < doc.GetNumPages(); ++i) {
        auto page = doc.GetPage(i);
        area += page->GetPageBox(GOPage::kTrimBox).Width() + page->GetRotation();
        bytes += page->GetResources().GetSize();
    }
    return objects + (area < 0 ? 1 : 0);
}
}  // namespace

int main(int argc, char** argv) {
    int pages = 2000;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pages" && i + 1 < argc)
            pages = std::atoi(argv[++i]);
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else {
            std::cout << "bench_docio [--pages N] [--keep FILE]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    const std::string path =
        keep.empty()
            ? (std::filesystem::temp_directory_path() / ("bench-docio-" + std::to_string(getpid()) + ".pdf")).string()
            : keep;
    try {
        // The file is made in a child process, so that the peak memory below is the walk's own.
        const pid_t child = fork();
        if (child == 0) {
            try {
                Generate(path, pages);
                _exit(0);
            } catch (...) {
                _exit(1);
            }
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::cerr << "bench_docio: the test document could not be made\n";
            return 1;
        }
        const auto t0 = Clock::now();
        const int rc = bench::QpdfCheck(path);
        const auto t1 = Clock::now();
        size_t bytes = 0;
        const size_t objects = Walk(path, bytes);
        const auto t2 = Clock::now();
        // The same with the open probe (the file read first in a child process).
        GADocOpenLimits limits = GADocOpenProbe::GetLimits();
        limits.probe = true;
        GADocOpenProbe::SetLimits(limits);
        size_t probedBytes = 0;
        Walk(path, probedBytes);
        const auto t3 = Clock::now();
        const double reference = Seconds(t0, t1), ours = Seconds(t1, t2), probed = Seconds(t2, t3);
        std::cout << "docio: " << pages << " pages, " << std::filesystem::file_size(path) / 1024 << " KiB, " << objects
                  << " objects, " << bytes / 1024 << " KiB of stream data\n"
                  << "  qpdf --check: " << reference << " s (exit " << rc << ")\n"
                  << "  open + walk:  " << ours << " s\n"
                  << "  with probe:   " << probed << " s (probe " << (probed - ours) << " s)\n"
                  << "  ratio:        " << (reference > 0 ? ours / reference : 0) << "\n"
                  << "  peak RSS:     " << PeakRSSKiB() / 1024 << " MiB\n";
    } catch (const std::exception& e) {
        std::cerr << "bench_docio: " << e.what() << "\n";
        if (keep.empty()) std::filesystem::remove(path);
        return 1;
    }
    if (keep.empty()) std::filesystem::remove(path);
    return 0;
}
