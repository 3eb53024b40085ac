// Benchmark of a whole job: the worker preflights a generated document of 500 pages (text
// in two fonts, vector art and an image on every page) with a profile that holds the
// general item (every inventory on), and the time is reported against `qpdf --check` on
// the same file in the same run. The worker runs as a child process, so its peak memory
// is its own; it should stay bounded by the largest page, not grow with the page count.
//
//   bench_job [--pages N] [--keep FOLDER]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "GmProfileFile.h"
#include "GpetDocumentItems.h"
#include "GpetProfileUtilities.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

// Runs a program and waits for it; returns the wall time and fills the child's peak
// resident size (KiB) and exit status.
double RunTimed(const std::vector<std::string>& args, long& peakKiB, int& status) {
    const Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    peakKiB = usage.ru_maxrss;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ImageData(int page) {
    std::string data;
    for (int i = 0; i < 32 * 32; ++i) {
        data += static_cast<char>((i + page) & 0xff);
        data += static_cast<char>((i * 3) & 0xff);
        data += static_cast<char>(page & 0xff);
    }
    return data;
}

void WriteDocument(const fs::path& path, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    QPDFObjectHandle helvetica = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFObjectHandle times = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>"));
    for (int p = 0; p < pages; ++p) {
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, ImageData(p));
        image.replaceDict(QPDFObjectHandle::parse(
            "<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
        std::string content =
            "q 0.2 0.4 0.6 rg 50 50 200 100 re f Q\n"
            "q 1 0 0 RG 2 w 40 700 m 500 700 l S Q\n"
            "q 120 0 0 120 300 300 cm /Im1 Do Q\n";
        for (int line = 0; line < 20; ++line)
            content += "BT /" + std::string(line % 2 ? "F2" : "F1") + " 11 Tf 60 " + std::to_string(650 - line * 14) +
                       " Td (Page " + std::to_string(p + 1) + ", line " + std::to_string(line + 1) +
                       ": the quick brown fox jumps over the lazy dog) Tj ET\n";
        QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf, content);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", helvetica);
        fonts.replaceKey("/F2", times);
        resources.replaceKey("/Font", fonts);
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im1", image);
        resources.replaceKey("/XObject", xobjects);
        QPDFObjectHandle page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /TrimBox [10 10 585 832] >>"));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", contents);
        helper.addPage(QPDFPageObjectHelper(page), false);
    }
    QPDFWriter writer(pdf, path.string().c_str());
    writer.setStreamDataMode(qpdf_s_compress);
    writer.write();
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

void WriteTicket(const fs::path& path, const fs::path& input, const fs::path& profile) {
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Bench\" alternate=\"\"/>"
                           "<Inputs><Input>"
                        << input.string()
                        << "</Input></Inputs><Output folder=\"out\"/>"
                           "<Parameters><Parameter key=\"TarvexTask.Profile\"><URL>"
                        << profile.string() << "</URL></Parameter></Parameters></Ticket>\n";
}
}  // namespace

int main(int argc, char** argv) {
    int pages = 500;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--pages" && i + 1 < argc)
            pages = std::atoi(argv[++i]);
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else {
            std::cout << "bench_job [--pages N] [--keep FOLDER]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    fs::path folder =
        keep.empty() ? fs::temp_directory_path() / ("bench_job_" + std::to_string(getpid())) : fs::path(keep);
    fs::create_directories(folder);
    const fs::path input = folder / "document.pdf";
    const fs::path profile = folder / "inventories.kfp";
    const fs::path ticket = folder / "job.xml";
    WriteDocument(input, pages);
    WriteProfile(profile);
    WriteTicket(ticket, input, profile);

    long qpdfPeak = 0, jobPeak = 0;
    int qpdfStatus = 0, jobStatus = 0;
    const double qpdfTime = RunTimed({"/usr/bin/qpdf", "--check", input.string()}, qpdfPeak, qpdfStatus);
    const double jobTime = RunTimed({TARVEX_WORKER, "--ticket", ticket.string()}, jobPeak, jobStatus);
    const bool ok = WIFEXITED(jobStatus) && WEXITSTATUS(jobStatus) == 0;
    const fs::path processed = folder / "out" / "TarvexOK" / "document.pdf";
    std::printf("pages                  %d (%.1f MB)\n", pages, fs::file_size(input) / 1e6);
    std::printf("qpdf --check           %.2f s, peak %ld KiB\n", qpdfTime, qpdfPeak);
    std::printf("job (general item)     %.2f s, peak %ld KiB, exit %d, output %s\n", jobTime, jobPeak,
                WIFEXITED(jobStatus) ? WEXITSTATUS(jobStatus) : -1, fs::exists(processed) ? "routed to OK" : "missing");
    std::printf("ratio job / qpdf       %.1f\n", qpdfTime > 0 ? jobTime / qpdfTime : 0.0);
    if (keep.empty()) fs::remove_all(folder);
    return ok && fs::exists(processed) ? 0 : 1;
}
