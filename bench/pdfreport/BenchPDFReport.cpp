// Benchmark of the PDF report: a job over a document with --findings findings (default
// 1,000: one page each, with text in a font of its own that is not embedded, checked by a
// profile that reports unembedded fonts as errors and lists the fonts; the checks group the
// occurrences into items, the information chapters list every font), run by the worker with a PDF report and
// the same job without a report, alternately, --runs times (default 3). Prints the medians,
// the report's share of the job and the ratio of the two; checks that every report was
// written and passes `qpdf --check`. Exit status 1 when a job or a check failed.
//
// --worker runs another build's worker (to compare builds); --keep keeps the files there.
//
//   bench_pdfreport [--findings N] [--runs N] [--worker PATH] [--keep FOLDER]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BenchSupport.h"
#include "GADict.h"
#include "GValue.h"
#include "GOVisitorSettings.h"
#include "GmProfileFile.h"
#include "GpetDocumentItems.h"
#include "GpetFontEmbeddingItems.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"

namespace fs = std::filesystem;

namespace {

// One page per finding, each with a line of text in an unembedded font of its own name.
void WriteFindingsDocument(const fs::path& path, int findings) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += "500 ";
    for (int i = 0; i < findings; ++i) {
        const std::string name = "BenchFace" + std::to_string(i);
        QPDFObjectHandle descriptor = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /FontDescriptor /FontName /" + name +
            " /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 "
            "/StemV 80 >>"));
        QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " /FirstChar 32 /LastChar 126 /Widths [" + widths +
            "] /Encoding /WinAnsiEncoding >>"));
        font.replaceKey("/FontDescriptor", descriptor);
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        QPDFObjectHandle page =
            pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>"));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents",
                        QPDFObjectHandle::newStream(&pdf, "BT /F1 12 Tf 72 700 Td (Finding " + std::to_string(i + 1) +
                                                              " of the report benchmark) Tj ET\n"));
        helper.addPage(QPDFPageObjectHelper(page), false);
    }
    bench::WriteCompressed(pdf, path.string(), true);
}

// The default items and the unembedded-font check reporting errors.
bool WriteFontProfile(const fs::path& path) {
    GpetRegisterDocumentItems();
    GmProfileFile file(GPathName(path), true);
    GmProfile* profile = file.GetProfile();
    profile->SetVersion(4, 0);
    profile->SetName(GString("Unembedded fonts"));
    AddDefaultProfileItems(profile);
    std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(GpetFontNotEmbedded::kTypeID));
    if (!item) return false;
    item->SetParameter(kGpetKeySeverity, GValue(1L));
    GOVisitorSettings settings{GOPDFDict(profile->GetDoc())};
    item->Save(settings);
    const long category = GpetGetItemCategory(item->GetID());
    profile->SetCategoryState(category, true);
    GAArray stored = profile->GetProblemsInCategory(category, true);
    profile->PutProblemsInCategory(category, static_cast<long>(stored.GetSize()), settings.GetDict());
    return file.Save();
}

void WriteTicket(const fs::path& ticket, const fs::path& input, const fs::path& profile, const fs::path& out,
                 bool report) {
    std::ofstream t(ticket);
    t << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Bench\" alternate=\"\"/><Inputs><Input>"
      << input.string() << "</Input></Inputs><Output folder=\"" << out.string()
      << "\"/><Parameters><Parameter key=\"TarvexTask.Profile\"><URL>" << profile.string() << "</URL></Parameter>";
    if (report)
        t << "<Parameter key=\"TarvexTask.GenerateReport\"><Bool>true</Bool></Parameter>"
             "<Parameter key=\"TarvexTask.Report.Type\"><String>PDF</String></Parameter>"
             "<Parameter key=\"TarvexTask.Report\"><String>"
          << (out / "reports" / "report").string() << "</String></Parameter>";
    t << "</Parameters></Ticket>\n";
}

struct JobRun {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Runs the worker on the ticket (its output to /dev/null).
JobRun RunJob(const std::string& worker, const fs::path& ticket) {
    JobRun run;
    const bench::Clock::time_point start = bench::Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
        if (FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
        execl(worker.c_str(), worker.c_str(), "--ticket", ticket.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = bench::Seconds(start, bench::Clock::now());
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int findings = 1000, runs = 3;
    std::string worker = TARVEX_WORKER, keep;
    if (const auto exitStatus =
            bench::ParseOptions(argc, argv, "bench_pdfreport [--findings N] [--runs N] [--worker PATH] [--keep FOLDER]",
                                {bench::IntOption("--findings", findings), bench::IntOption("--runs", runs),
                                 bench::TextOption("--worker", worker), bench::TextOption("--keep", keep)}))
        return *exitStatus;
    findings = std::max(findings, 1);
    runs = std::max(runs, 1);
    const fs::path folder =
        keep.empty() ? fs::temp_directory_path() / ("bench_pdfreport_" + std::to_string(getpid())) : fs::path(keep);
    fs::create_directories(folder);
    const fs::path input = folder / "findings.pdf", profile = folder / "fonts.kfp";
    WriteFindingsDocument(input, findings);
    if (!WriteFontProfile(profile)) {
        std::printf("ERROR: cannot write the profile\n");
        return 1;
    }
    const fs::path withReport = folder / "with-report.xml", without = folder / "without-report.xml";
    WriteTicket(withReport, input, profile, folder / "out-report", true);
    WriteTicket(without, input, profile, folder / "out-plain", false);

    int failures = 0;
    std::vector<double> plainTimes, reportTimes;
    long plainPeak = 0, reportPeak = 0;
    size_t reportPages = 0;
    for (int i = 0; i < runs; ++i) {
        fs::remove_all(folder / "out-plain");
        fs::remove_all(folder / "out-report");
        const JobRun plain = RunJob(worker, without);
        const JobRun report = RunJob(worker, withReport);
        const fs::path written = folder / "out-report" / "reports" / "report.pdf";
        if (!plain.ok || !report.ok) ++failures;
        if (!fs::exists(written) || bench::QpdfCheck(written.string()) != 0) {
            std::printf("ERROR: run %d wrote no valid report at %s\n", i + 1, written.string().c_str());
            ++failures;
        }
        if (fs::exists(written)) {
            QPDF pdf;
            pdf.processFile(written.string().c_str());
            reportPages = pdf.getAllPages().size();
        }
        plainTimes.push_back(plain.seconds);
        reportTimes.push_back(report.seconds);
        plainPeak = std::max(plainPeak, plain.peakKiB);
        reportPeak = std::max(reportPeak, report.peakKiB);
    }
    const double plain = bench::Median(plainTimes), report = bench::Median(reportTimes);
    std::printf("PDF report of %d findings, medians of %d runs; worker %s\n", findings, runs, worker.c_str());
    std::printf("  job without report   %8.3f s   peak %8ld KiB\n", plain, plainPeak);
    std::printf("  job with PDF report  %8.3f s   peak %8ld KiB   report of %zu pages\n", report, reportPeak,
                reportPages);
    std::printf("  the report's share   %8.3f s   (%.2f ms per finding)\n", report - plain,
                (report - plain) * 1000.0 / findings);
    std::printf("  ratio with/without   %8.2f\n", plain > 0 ? report / plain : 0.0);
    if (keep.empty()) fs::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
