// The shipped fix profiles run as a user runs them, over the sample inputs and over
// ghostscript's files (plain text without embedded fonts, RGB images, transparency, links
// and notes on two pages, PDF/A-1 and -2, PDF/X-3) and small built ones (a filled-in form
// field, images in an Indexed space over an ICC-based one, also over the output intent's
// profile, a form without resources of its own, text in fonts only a substitute can stand in
// for, with widths other than the substitute's). What a fix job writes must stand
// up to a second look:
//   - the route of the fix job is the route the matching check profile gives what it wrote;
//   - the fix profile run again over what it wrote fixes nothing;
//   - the written file has the pages of the input (no page-removal fix is part of these
//     profiles), and no form in it names itself among its resources;
//   - the first page shows the marks of the input's first page (pdftoppm, annotations
//     hidden: moving annotations is a fix these profiles make).
// Each profile's jobs take every input at once, so that the test stays cheap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "GhostscriptPDFA.h"
#include "GhostscriptPDFX.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"
#include "TaskTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
namespace fs = std::filesystem;

fs::path Examples() {
    return fs::path(TARVEX_SOURCE_DIR) / "examples";
}

// What a job did to one input: its route (the output folder), the fixes it logged and where
// it put the document.
struct InputOutcome {
    std::string route;
    std::vector<std::string> fixes;
    fs::path saved;
};

// Runs the profile over the inputs (names relative to the folder) into the output folder;
// the outcome of each input by its file name.
std::map<std::string, InputOutcome> RunJob(const fs::path& folder, const std::vector<std::string>& inputs,
                                           const fs::path& profile, const std::string& out) {
    const fs::path ticket = folder / (out + ".xml");
    std::ofstream(ticket) << PreflightTicket(
        inputs, "<Output folder=\"" + out + "\"/>",
        TicketParameter("TarvexTask.Profile", "<URL>" + profile.string() + "</URL>"));
    const ProcessResult run = RunProgram(WorkerPath(), {"--ticket", ticket.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, InputOutcome> outcomes;
    // The messages of an input follow its InputFile line; the outputs come at the end.
    const std::regex inputLine(R"(TarvexTask\.Message\.InputFile \S*/([^/\s]+)$)");
    const std::regex fixLine(R"(TarvexTask\.Message\.LogInfo (.*)$)");
    const std::regex outputLine(R"(^OUTPUT \d+ (\S+) \S*/([^/\s]+) -> (\S+)$)");
    std::istringstream lines(run.out);
    std::string line, current;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, inputLine)) {
            current = m[1].str();
        } else if (std::regex_search(line, m, fixLine) && !current.empty()) {
            outcomes[current].fixes.push_back(m[1].str());
        } else if (std::regex_search(line, m, outputLine)) {
            outcomes[m[2].str()].route = m[1].str();
            outcomes[m[2].str()].saved = m[3].str();
        }
    }
    for (const std::string& input : inputs) {
        const std::string name = fs::path(input).filename().string();
        EXPECT_FALSE(outcomes[name].saved.empty()) << name << " was not saved\n" << run.out;
    }
    return outcomes;
}

int PageCount(const fs::path& pdf) {
    const GTestCommandResult r = RunTestCommand("qpdf --show-npages " + ShellQuote(pdf.string()) + " 2>/dev/null");
    return r.exitCode == 0 ? std::atoi(r.output.c_str()) : -1;
}

// The form XObjects of a file that name themselves in their own /XObject resources, as
// "object number, ..." (empty when none does).
std::string FormsAmongTheirOwnResources(const fs::path& pdf) {
    QPDF q;
    try {
        q.processFile(pdf.string().c_str());
    } catch (const std::exception& e) {
        return std::string("unreadable: ") + e.what();
    }
    std::string found;
    for (QPDFObjectHandle& object : q.getAllObjects()) {
        if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
        QPDFObjectHandle xobjects = object.getDict().getKey("/Resources").getKey("/XObject");
        if (!xobjects.isDictionary()) continue;
        for (const std::string& key : xobjects.getKeys())
            if (xobjects.getKey(key).isSameObjectAs(object))
                found += (found.empty() ? "" : ", ") + std::to_string(object.getObjectID());
    }
    return found;
}

// The gray render of the first page (annotations hidden) at a low resolution.
struct Render {
    int width = 0, height = 0;
    std::string pixels;
};

Render RenderFirstPage(const fs::path& pdf, const fs::path& stem) {
    RunTestCommand("pdftoppm -r 20 -gray -hide-annotations -f 1 -l 1 -singlefile " + ShellQuote(pdf.string()) + " " +
                   ShellQuote(stem.string()) + " >/dev/null 2>&1");
    const std::string data = PdfBuilder::ReadFile(stem.string() + ".pgm");
    Render r;
    std::istringstream in(data);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> r.width >> r.height >> maxValue) || magic != "P5") return Render();
    in.get();
    r.pixels = data.substr(size_t(in.tellg()));
    if (r.pixels.size() != size_t(r.width) * size_t(r.height)) return Render();
    return r;
}

// The share of the input's dark pixels that are light in the output; 1 when the renders
// differ in size or one is missing.
double LostMarks(const Render& in, const Render& out) {
    if (in.pixels.empty() || in.width != out.width || in.height != out.height) return 1.0;
    size_t dark = 0, lost = 0;
    for (size_t i = 0; i < in.pixels.size(); ++i) {
        const int a = uint8_t(in.pixels[i]), b = uint8_t(out.pixels[i]);
        if (a >= 160) continue;
        ++dark;
        if (b - a > 96) ++lost;
    }
    return dark == 0 ? 0.0 : double(lost) / double(dark);
}

// Ghostscript's file of the PostScript, written to out with the extra options.
void Ghostscript(const fs::path& folder, const std::string& postScript, const std::string& options,
                 const fs::path& out) {
    const fs::path ps = folder / (out.stem().string() + ".ps");
    std::ofstream(ps) << postScript;
    RunTestCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite " + options +
                   " -sOutputFile=" + ShellQuote(out.string()) + " " + ShellQuote(ps.string()) + " >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(out)) << out;
}

const char* const kTextPage =
    "%!PS\n/Helvetica findfont 18 scalefont setfont 0 0 1 setrgbcolor 72 700 moveto (Plain text page) show\n"
    "/Times-Roman findfont 12 scalefont setfont 0 setgray 72 680 moveto (Not embedded) show\n"
    "1 0 0 setrgbcolor 72 500 200 100 rectfill 0 setgray 2 setlinewidth 72 400 moveto 300 450 lineto stroke\n"
    "showpage\n";

const char* const kImagePage =
    "%!PS\n/Helvetica findfont 14 scalefont setfont 0 setgray 72 720 moveto (RGB image) show\n"
    "gsave 72 400 translate 200 200 scale 4 4 8 [4 0 0 -4 0 4]\n"
    "<ff000000ff000000ffffff00 ff000000ff000000ffffff00 ff000000ff000000ffffff00 ff000000ff000000ffffff00>\n"
    "false 3 colorimage grestore showpage\n";

const char* const kTransparentPage =
    "%!PS\n/Helvetica findfont 14 scalefont setfont 0 setgray 72 720 moveto (Transparency) show\n"
    "0 0 1 setrgbcolor 72 400 200 200 rectfill\n"
    "0.5 .setfillconstantalpha /Multiply .setblendmode 1 0 0 setrgbcolor 172 500 200 200 rectfill showpage\n";

const char* const kAnnotatedPages =
    "%!PS\n/Helvetica findfont 14 scalefont setfont 0 setgray 72 720 moveto (Annotations) show\n"
    "[ /Dest /there /Page 2 /View [/XYZ 0 792 0] /DEST pdfmark\n"
    "[ /Rect [72 600 300 630] /Border [0 0 1] /Dest /there /Subtype /Link /ANN pdfmark\n"
    "[ /Rect [72 500 300 530] /Action << /S /URI /URI (http://example.com/) >> /Subtype /Link /ANN pdfmark\n"
    "[ /Rect [400 600 420 620] /Contents (A note) /Open false /Subtype /Text /ANN pdfmark\n"
    "0 0.5 0 setrgbcolor 72 300 100 100 rectfill showpage\n"
    "/Helvetica findfont 14 scalefont setfont 72 720 moveto (Second page) show showpage\n";

// A page with a filled-in text field: its font (Helvetica, not embedded, without widths) in
// the form's default resources and in the widget's appearance, which shows the value.
std::string FormFieldFile() {
    PdfBuilder pdf;
    const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const std::string fontRef = std::to_string(font) + " 0 R";
    const int appearance = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 200 25] /Resources << /Font << /Helv " +
                                             fontRef + " >> >>",
                                         "/Tx BMC q BT /Helv 12 Tf 0 g 2 7 Td (Hello World) Tj ET Q EMC");
    const int field = pdf.ReserveObject();
    const int page = pdf.AddPage("/MediaBox [0 0 612 792] /Annots [" + std::to_string(field) + " 0 R]",
                                 "0 g 72 600 200 20 re f");
    pdf.SetObject(field, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Hello World) /F 4 /P " +
                             std::to_string(page) + " 0 R /Rect [80 140 280 165] /DA (/Helv 12 Tf 0 g) /AP << /N " +
                             std::to_string(appearance) + " 0 R >> >>");
    pdf.SetCatalogEntries("/AcroForm << /Fields [" + std::to_string(field) + " 0 R] /DR << /Font << /Helv " + fontRef +
                          " >> >> /DA (/Helv 0 Tf 0 g) >>");
    return pdf.Build();
}

// A page with an image in an Indexed space over an ICC-based RGB space.
std::string IndexedICCFile() {
    PdfBuilder pdf;
    const int profile = pdf.AddStream("/N 3 /Alternate /DeviceRGB", SRGBProfileBytes());
    const int image = pdf.AddStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                                    "/ColorSpace [/Indexed [/ICCBased " + std::to_string(profile) +
                                        " 0 R] 1 <ff00000000ff>]",
                                    std::string("\x00\x01\x01\x00", 4));
    pdf.AddPage("/MediaBox [0 0 612 792] /Resources << /XObject << /Im1 " + std::to_string(image) + " 0 R >> >>",
                "q 200 0 0 200 72 400 cm /Im1 Do Q 0 g 72 300 200 20 re f");
    return pdf.Build();
}

// A page that draws a form without resources of its own, in RGB (it draws with the page's).
std::string FormWithoutResourcesFile() {
    PdfBuilder pdf;
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
                                   "1 0 0 rg 0 0 100 50 re f 0 g 0 60 100 20 re f");
    pdf.AddPage("/MediaBox [0 0 612 792] /Resources << /XObject << /Fm0 " + std::to_string(form) + " 0 R >> >>",
                "q 2 0 0 2 72 400 cm /Fm0 Do Q");
    return pdf.Build();
}

// A page of text in a TrueType font that is not installed (Lucida Console, its widths in the
// dictionary, no program), beside a filled rectangle: a fix that may embed another font
// embeds a substitute whose glyphs are not as wide.
std::string SubstitutedFontFile() {
    PdfBuilder pdf;
    std::string widths;
    for (int code = 32; code <= 126; ++code) widths += "602 ";
    const int descriptor = pdf.AddObject(
        "<< /Type /FontDescriptor /FontName /LucidaConsole /Flags 33 /FontBBox [0 -210 602 789] /ItalicAngle 0 "
        "/Ascent 789 /Descent -210 /CapHeight 626 /StemV 80 /AvgWidth 602 /MaxWidth 602 >>");
    const int font = pdf.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /LucidaConsole /FirstChar 32 "
                                   "/LastChar 126 /Widths [" + widths + "] /Encoding /WinAnsiEncoding /FontDescriptor " +
                                   std::to_string(descriptor) + " 0 R >>");
    pdf.AddPage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                "BT /F1 12 Tf 72 700 Td (Monospaced text, as wide as it was) Tj ET 0 g 72 300 300 200 re f");
    return pdf.Build();
}

// A page of text in Times-Italic, not embedded, whose widths are not those of the program a fix
// embeds for it: its own codes are set 500 wide (the program's "c" is narrower), and a code
// the text does not show (181, "mu") is 514 wide.
std::string SubstituteWidthsFile() {
    PdfBuilder pdf;
    std::string widths;
    for (int code = 32; code <= 181; ++code) widths += code == 181 ? "514 " : code < 127 ? "500 " : "0 ";
    const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Italic /FirstChar 32 /LastChar 181 "
                                   "/Widths [" + widths + "] /Encoding << /Type /Encoding /Differences [181 /mu] >> >>");
    pdf.AddPage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                "BT /F1 24 Tf 72 700 Td (abc def) Tj ET 0 g 72 300 300 200 re f");
    return pdf.Build();
}

// An image in an Indexed space over the CMYK profile that the PDF/X fix writes as the output
// intent (the profile file's own bytes).
std::string IndexedIntentICCFile() {
    std::ifstream in(TARVEX_BINARY_DIR "/dat/Resources/ICC/default_cmyk.icc", std::ios::binary);
    const std::string cmyk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(cmyk.size(), 128u);
    PdfBuilder pdf;
    const int profile = pdf.AddStream("/N 4", cmyk);
    const int image = pdf.AddStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                                    "/ColorSpace [/Indexed [/ICCBased " + std::to_string(profile) +
                                        " 0 R] 1 <00000000 ff800000>]",
                                    std::string("\x00\x01\x01\x00", 4));
    pdf.AddPage("/MediaBox [0 0 612 792] /Resources << /XObject << /Im1 " + std::to_string(image) + " 0 R >> >>",
                "q 200 0 0 200 72 400 cm /Im1 Do Q");
    return pdf.Build();
}

struct ProfilePair {
    const char* name;
    const char* fix;
    const char* check;
};

class FixRerunJob : public ::testing::TestWithParam<ProfilePair> {
protected:
    void SetUp() override {
        RequireTools("gs", "qpdf", "pdftoppm");
        for (const char* sample : {"Flyer.pdf", "Brochure.pdf", "Poster.pdf"}) {
            fs::copy_file(Examples() / "input" / sample, folder / sample);
            inputs.push_back(sample);
        }
        const std::string prepress = "-dPDFSETTINGS=/prepress";
        ASSERT_NO_FATAL_FAILURE(Ghostscript(folder.Path(), kTextPage, "", folder / "gs-text.pdf"));
        ASSERT_NO_FATAL_FAILURE(Ghostscript(folder.Path(), kImagePage, prepress, folder / "gs-image.pdf"));
        ASSERT_NO_FATAL_FAILURE(Ghostscript(folder.Path(), kTransparentPage, prepress + " -dALLOWPSTRANSPARENCY",
                                            folder / "gs-transparency.pdf"));
        ASSERT_NO_FATAL_FAILURE(Ghostscript(folder.Path(), kAnnotatedPages, prepress, folder / "gs-annotations.pdf"));
        for (int part : {1, 2}) {
            const std::string made = MakeGhostscriptPDFA(folder.Path(), part, kTextPage);
            const std::string name = "gs-pdfa" + std::to_string(part) + "-input.pdf";
            fs::copy_file(made, folder / name);
            inputs.push_back(name);
        }
        ASSERT_TRUE(WriteGhostscriptPDFX(folder.Path(), 1, folder / "gs-pdfx3.pdf"));
        const std::pair<const char*, std::string> built[] = {
            {"form-field.pdf", FormFieldFile()},
            {"indexed-icc.pdf", IndexedICCFile()},
            {"form-without-resources.pdf", FormWithoutResourcesFile()},
            {"substituted-font.pdf", SubstitutedFontFile()},
            {"substitute-widths.pdf", SubstituteWidthsFile()},
            {"indexed-intent-icc.pdf", IndexedIntentICCFile()},
        };
        for (const auto& [name, bytes] : built) {
            ASSERT_TRUE(PdfBuilder::WriteFile((folder / name).string(), bytes)) << name;
            inputs.push_back(name);
        }
        for (const char* made :
             {"gs-text.pdf", "gs-image.pdf", "gs-transparency.pdf", "gs-annotations.pdf", "gs-pdfx3.pdf"})
            inputs.push_back(made);
    }
    TestFolder folder;
    std::vector<std::string> inputs;
};

TEST_P(FixRerunJob, WhatTheFixWritesStandsUpToASecondRun) {
    const ProfilePair& p = GetParam();
    const fs::path profiles = Examples() / "profiles";
    const auto fixed = RunJob(folder.Path(), inputs, profiles / (std::string(p.fix) + ".kfp"), "fixed");
    // The written files, under their own names, as the inputs of the second runs.
    fs::create_directories(folder / "written");
    std::vector<std::string> written;
    for (const std::string& input : inputs) {
        const auto it = fixed.find(input);
        if (it == fixed.end() || it->second.saved.empty()) continue;
        fs::copy_file(it->second.saved, folder / "written" / input);
        written.push_back("written/" + input);
    }
    const auto checked = RunJob(folder.Path(), written, profiles / (std::string(p.check) + ".kfp"), "checked");
    const auto refixed = std::string(p.fix) == p.check
                             ? checked
                             : RunJob(folder.Path(), written, profiles / (std::string(p.fix) + ".kfp"), "refixed");
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const auto first = fixed.find(input);
        if (first == fixed.end() || first->second.saved.empty()) continue;  // reported by RunJob
        const fs::path out = folder / "written" / input;
        const auto again = checked.find(input);
        ASSERT_NE(again, checked.end());
        EXPECT_EQ(first->second.route, again->second.route) << "fix job and check of its output disagree";
        std::string fixes;
        for (const std::string& f : refixed.at(input).fixes) fixes += "\n  " + f;
        EXPECT_TRUE(refixed.at(input).fixes.empty()) << "the second run fixed:" << fixes;
        EXPECT_EQ(PageCount(out), PageCount(folder / input));
        EXPECT_EQ(FormsAmongTheirOwnResources(out), "") << "forms that name themselves among their resources";
        const double lost = LostMarks(RenderFirstPage(folder / input, folder / (input + "-in")),
                                      RenderFirstPage(out, folder / (input + "-out")));
        EXPECT_LT(lost, 0.01) << "marks of the first page lost";
    }
}

INSTANTIATE_TEST_SUITE_P(FixRerunJob, FixRerunJob,
                         ::testing::Values(ProfilePair{"PDFA2b", "PDFA-2b-fix", "PDFA-2b-check"},
                                           ProfilePair{"PDFA1b", "PDFA-1b-fix", "PDFA-1b-check"},
                                           ProfilePair{"PDFX4", "PDFX-4", "PDFX-4"}),
                         [](const ::testing::TestParamInfo<ProfilePair>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace TARVEX_UNITY_ID
}  // namespace
