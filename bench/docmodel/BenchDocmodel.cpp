// Benchmark of the content side of the object model: interpret every page of a generated
// document of 2,000 pages (text in several fonts, vector art with clipping, image XObjects,
// inline images, forms), measuring each text's base line and box, each image's resolution
// and each object's page box, timed against `qpdf --check` on the same file in the same run.
// Reports both times, their ratio (goal: at most 1.5) and the peak memory after a tenth of
// the pages and after all of them (goal: bounded by the largest page, not the document).
// For information it also reads, writes back and saves every page.
//
//   bench_docmodel [--pages N] [--keep FILE]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BenchSupport.h"
#include "GFResourceFolders.h"
#include "GOContentInterpreter.h"
#include "GOContentWriter.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"

namespace {
using bench::Clock;
using bench::PeakRSSKiB;
using bench::Seconds;

void Generate(const std::string& path, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    QPDFObjectHandle helv = bench::StandardFont(pdf, "Helvetica"), times = bench::StandardFont(pdf, "Times-Roman"),
                     courier = bench::StandardFont(pdf, "Courier-Bold");
    QPDFObjectHandle logo =
        QPDFObjectHandle::newStream(&pdf, "q 0 0 1 rg 0 0 20 20 re f 1 0 0 RG 2 w 0 0 m 20 20 l S Q");
    logo.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    logo.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    logo.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 20 20]"));
    logo = pdf.makeIndirectObject(logo);
    const std::string inlineData(8 * 8, '\x7f');
    for (int p = 0; p < pages; ++p) {
        QPDFObjectHandle image = bench::RGBImage(pdf, 32, std::string(32 * 32 * 3, char(p % 251)));
        std::string content;
        for (int line = 0; line < 30; ++line)
            content += "BT /F" + std::to_string(1 + line % 3) + " 10 Tf 72 " + std::to_string(740 - 12 * line) +
                       " Td [(Page " + std::to_string(p + 1) + " line " + std::to_string(line) +
                       ") -250 (of the generated benchmark document)] TJ ET\n";
        content += "q 50 50 500 300 re W n\n";
        content += bench::RectangleRow(20, "0.1 0.5 0.2 0.0 k", 60, 22, 20, 30);
        content += "q 1 0 0 RG 2 w 72 280 m 150 320 200 240 300 200 c 540 280 l S Q Q\n";
        content += "q 96 0 0 96 100 100 cm /Im1 Do Q q 1 0 0 1 400 100 cm /Logo Do Q\n";
        content += "q 40 0 0 40 500 100 cm BI /W 8 /H 8 /CS /G /BPC 8 ID " + inlineData + " EI Q\n";
        bench::AddPage(pdf, helper, "<< /Type /Page /MediaBox [0 0 612 792] >>", content,
                       {{"/F1", helv}, {"/F2", times}, {"/F3", courier}}, {{"/Im1", image}, {"/Logo", logo}});
    }
    QPDFWriter w(pdf, path.c_str());
    w.setObjectStreamMode(qpdf_o_generate);
    w.setCompressStreams(true);
    w.write();
}

// Measures what a preflight run measures of every object; returns a checksum so that the
// work cannot be left out.
double Measure(const GOContent& content) {
    double sum = 0;
    for (size_t i = 0; i < content.GetCount(); ++i) {
        const GOContentObject* obj = content.GetObject(i);
        const GRect box = obj->GetBoundingBox();
        sum += box.Width() + box.Height();
        if (auto* t = dynamic_cast<const GOText*>(obj)) {
            GPoint s, e;
            if (t->GetBaseLine(s, e)) sum += e.x - s.x;
            sum += t->GetRealPointSize() + double(t->GetString().GetLength());
        } else if (auto* img = dynamic_cast<const GOImageInterface*>(obj)) {
            double x = 0, y = 0;
            img->GetResolution(x, y);
            sum += x + y;
        } else if (auto* f = dynamic_cast<const GOForm*>(obj)) {
            if (f->GetContent()) sum += Measure(*f->GetContent());
        }
    }
    return sum;
}

// Interprets every page of the file, one page at a time; prints seconds, objects, checksum and
// the peak memory after a tenth of the pages and after all of them.
int Interpret(const std::string& path) {
    const long rssStart = PeakRSSKiB();
    long rssTenth = 0;
    double checksum = 0;
    size_t objects = 0;
    auto i0 = Clock::now();
    {
        QPDF pdf;
        pdf.processFile(path.c_str());
        auto cache = std::make_shared<GOContentResourceCache>();
        GOContentInterpreter interpreter(cache);
        const auto all = QPDFPageDocumentHelper(pdf).getAllPages();
        for (size_t i = 0; i < all.size(); ++i) {
            // One page at a time: its content is released before the next one is read.
            auto content = interpreter.InterpretPage(all[i].getObjectHandle());
            objects += content->GetCount();
            checksum += Measure(*content);
            if (i + 1 == all.size() / 10) rssTenth = PeakRSSKiB();
        }
    }
    auto i1 = Clock::now();
    const long rssEnd = PeakRSSKiB();
    // The write side, for information: every page read and written back anew.
    auto w0 = Clock::now();
    {
        QPDF pdf;
        pdf.processFile(path.c_str());
        GOContentInterpreter interpreter(std::make_shared<GOContentResourceCache>());
        for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            auto content = interpreter.InterpretPage(page.getObjectHandle());
            GOContentWriter::SavePage(*content, true);
        }
        QPDFWriter w(pdf, (path + ".rewritten.pdf").c_str());
        w.setObjectStreamMode(qpdf_o_generate);
        w.write();
    }
    auto w1 = Clock::now();
    std::filesystem::remove(path + ".rewritten.pdf");
    std::printf("%.6f %zu %.0f %ld %ld %ld %.6f\n", Seconds(i0, i1), objects, checksum, rssStart, rssTenth, rssEnd,
                Seconds(w0, w1));
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    int pages = 2000;
    std::string keep;
    const char* root = std::getenv("QX_PROG_ZELKOR_V161");
    if (!root || !*root) GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    std::string interpret;
    if (const auto exitStatus =
            bench::ParseOptions(argc, argv, "usage: bench_docmodel [--pages N] [--keep FILE]",
                                {bench::IntOption("--pages", pages), bench::TextOption("--keep", keep),
                                 bench::TextOption("--interpret", interpret)}))
        return *exitStatus;
    if (!interpret.empty()) return Interpret(interpret);
    if (pages < 10) pages = 10;
    const std::string path =
        keep.empty() ? (std::filesystem::temp_directory_path() / "bench_docmodel.pdf").string() : keep;

    auto t0 = Clock::now();
    Generate(path, pages);
    auto t1 = Clock::now();
    std::cout << "generated " << pages << " pages, " << std::filesystem::file_size(path) / 1024 << " KiB in "
              << Seconds(t0, t1) << " s\n";

    auto q0 = Clock::now();
    const int rc = bench::QpdfCheck(path);
    auto q1 = Clock::now();
    const double qpdfSeconds = Seconds(q0, q1);
    if (rc != 0) std::cout << "qpdf --check failed (" << rc << ")\n";

    // The interpretation runs in a fresh process of its own, so that its memory is its own.
    auto i0 = Clock::now();
    FILE* child = popen(("'" + std::string(argv[0]) + "' --interpret '" + path + "'").c_str(), "r");
    double seconds = 0, checksum = 0, writeSeconds = 0;
    size_t objects = 0;
    long rssStart = 0, rssTenth = 0, rssEnd = 0;
    const int got = child ? std::fscanf(child, "%lf %zu %lf %ld %ld %ld %lf", &seconds, &objects, &checksum, &rssStart,
                                        &rssTenth, &rssEnd, &writeSeconds)
                          : 0;
    if (child) pclose(child);
    auto i1 = Clock::now();
    if (got != 7) {
        std::cout << "interpretation failed\n";
        return 1;
    }
    const double wall = Seconds(i0, i1) - writeSeconds;

    std::printf("qpdf --check (process):       %.3f s\n", qpdfSeconds);
    std::printf("interpret all pages (process): %.3f s, of which interpretation %.3f s (%zu objects, checksum %.0f)\n",
                wall, seconds, objects, checksum);
    std::printf("ratio:                        %.2f (goal <= 1.50)\n", qpdfSeconds > 0 ? wall / qpdfSeconds : 0.0);
    std::printf(
        "peak RSS of the interpretation: at start %ld KiB, after 1/10 of the pages %ld KiB, after all %ld KiB (growth over the last 9/10: %ld KiB)\n",
        rssStart, rssTenth, rssEnd, rssEnd - rssTenth);
    std::printf("for information: read, write back and save every page: %.3f s\n", writeSeconds);
    if (keep.empty()) std::filesystem::remove(path);
    return 0;
}
