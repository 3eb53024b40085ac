#include "OutsideJudges.h"

#include <cstdlib>
#include <sstream>

#include "ProcessSupport.h"

::testing::AssertionResult QpdfCheck(const std::filesystem::path& file)
{
    if (!HasTestTool("qpdf")) return ::testing::AssertionFailure() << "qpdf is not installed; cannot check " << file;
    const GTestCommandResult r = RunTestCommand("qpdf --check " + ShellQuote(file.string()) + " 2>&1");
    if (r.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "qpdf --check " << file << " exited with " << r.exitCode << ":\n"
                                         << r.output;
}

std::string MissingTestTools(std::initializer_list<const char*> tools)
{
    std::string missing;
    for (const char* tool : tools) {
        if (HasTestTool(tool)) continue;
        if (!missing.empty()) missing += ", ";
        missing += tool;
    }
    return missing;
}

bool RunningInCI()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::vector<PdfImagesListEntry> PdfImagesList(const std::filesystem::path& file)
{
    std::vector<PdfImagesListEntry> entries;
    std::istringstream lines(RunTestCommand("pdfimages -list " + ShellQuote(file.string()) + " 2>/dev/null").output);
    std::string line;
    int header = 2;  // the column titles and the rule under them
    while (std::getline(lines, line)) {
        if (header > 0) {
            --header;
            continue;
        }
        std::istringstream fields(line);
        PdfImagesListEntry e;
        int generation = 0;
        if (fields >> e.page >> e.num >> e.type >> e.width >> e.height >> e.color >> e.components >> e.bpc >> e.enc >>
            e.interp >> e.object >> generation >> e.xPpi >> e.yPpi)
            entries.push_back(e);
    }
    return entries;
}

std::vector<PdfFontsEntry> PdfFontsList(const std::filesystem::path& file)
{
    std::vector<PdfFontsEntry> entries;
    std::istringstream lines(RunTestCommand("pdffonts " + ShellQuote(file.string()) + " 2>/dev/null").output);
    std::string line;
    std::string rule;
    while (std::getline(lines, line)) {
        if (rule.empty()) {
            if (line.rfind("----", 0) == 0) rule = line;
            continue;
        }
        // The rule's dash runs give the columns: name, type, encoding, emb, sub, uni, object ID.
        std::vector<std::pair<size_t, size_t>> columns;
        for (size_t i = 0; i < rule.size();) {
            size_t end = rule.find(' ', i);
            if (end == std::string::npos) end = rule.size();
            columns.emplace_back(i, end - i);
            i = end + 1;
        }
        if (columns.size() < 6) break;
        auto column = [&line, &columns](size_t n) {
            std::string text = columns[n].first < line.size() ? line.substr(columns[n].first, columns[n].second) : "";
            const size_t last = text.find_last_not_of(' ');
            return last == std::string::npos ? std::string() : text.substr(text.find_first_not_of(' '), last + 1 - text.find_first_not_of(' '));
        };
        PdfFontsEntry e;
        e.name = column(0);
        e.type = column(1);
        e.encoding = column(2);
        e.embedded = column(3) == "yes";
        e.subset = column(4) == "yes";
        e.unicode = column(5) == "yes";
        entries.push_back(e);
    }
    return entries;
}

std::string PdfInfoValue(const std::filesystem::path& file, const std::string& key, const std::string& options)
{
    std::istringstream lines(
        RunTestCommand("pdfinfo " + options + (options.empty() ? "" : " ") + ShellQuote(file.string()) + " 2>/dev/null")
            .output);
    std::string line;
    const std::string prefix = key + ":";
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        const size_t first = line.find_first_not_of(' ', prefix.size());
        if (first == std::string::npos) return {};
        return line.substr(first, line.find_last_not_of(' ') + 1 - first);
    }
    return {};
}

bool PdfInfoPageBox(const std::filesystem::path& file, int page, const std::string& box, PdfInfoBox& out)
{
    const std::string range = "-box -f " + std::to_string(page) + " -l " + std::to_string(page);
    // With a page range, pdfinfo names each box "Page    N MediaBox:".
    std::istringstream lines(RunTestCommand("pdfinfo " + range + " " + ShellQuote(file.string()) + " 2>/dev/null").output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(box + ":");
        if (at == std::string::npos) continue;
        if (line.rfind("Page", 0) != 0 && at != 0) continue;
        std::istringstream values(line.substr(at + box.size() + 1));
        PdfInfoBox b;
        if (values >> b.llx >> b.lly >> b.urx >> b.ury) {
            out = b;
            return true;
        }
    }
    return false;
}
