// Images whose data cannot give what their dictionary declares, through the worker: under the
// PDF/X and PDF/A profiles and the resolution fix such an input routes Error and is marked
// with no standard; the same file with sound image data routes as it always did.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "DeflateData.h"
#include "GpetImagesResolution.h"
#include "ItemsJobSupport.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

// A page that draws one image of the entries and data over a 100 x 100 point page.
std::string ImagePagePdf(const std::string& entries, const std::string& data) {
    PdfBuilder b;
    const int image = b.AddStream("/Type /XObject /Subtype /Image " + entries, data);
    b.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>",
              "q 100 0 0 100 0 0 cm /Im0 Do Q");
    return b.Build();
}

// Samples of a small gradient (not all alike, so that a resampling has something to average).
std::string Samples(size_t bytes) {
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) s[i] = char((i * 7) & 0xff);
    return s;
}

struct Routed {
    std::string route;   // the output folder the input went to
    fs::path saved;      // the placed document
    std::string output;  // the worker's standard output
};

Routed RunJob(const TestFolder& folder, const std::string& input, const fs::path& profile, const std::string& out) {
    const fs::path ticket =
        folder.Write(out + ".xml", PreflightTicket({input}, "<Output folder=\"" + out + "\"/>",
                                                   TicketParameter("TarvexTask.Profile",
                                                                   "<URL>" + profile.string() + "</URL>")));
    const ProcessResult process = RunProgram(WorkerPath(), {"--ticket", ticket.string()});
    Routed routed;
    routed.output = process.out + process.err;
    std::smatch m;
    if (std::regex_search(process.out, m, std::regex("OUTPUT \\d+ (\\S+) \\S+ -> (\\S+)"))) {
        routed.route = m[1].str();
        routed.saved = m[2].str();
    }
    return routed;
}

}  // namespace TARVEX_UNITY_ID
}  // namespace

using namespace TARVEX_UNITY_ID;

TEST(DamagedImageJob, ImageDataShortOfTheirSizeRouteErrorWithoutAStandardAndTheirTwinsAsBefore) {
    ItemsJob::RegisterContentItems();
    TestFolder folder;
    const fs::path examples = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles";
    WriteItemsProfile(folder / "resolution.kfp",
                      {ItemsJob::FixOn<GpetImagesResolution>({{GpetImagesResolution::kTarget, GValue(10L)}})}, true);
    const std::vector<std::pair<std::string, fs::path>> profiles = {
        {"PDF/X-4", examples / "PDFX-4.kfp"},
        {"PDF/A-2b fix", examples / "PDFA-2b-fix.kfp"},
        {"resolution fix", folder / "resolution.kfp"},
    };
    // 12 GB of CMYK samples declared over Flate data that give 64 MB: a few hundred bytes.
    const std::string cmykBomb = Deflate(Deflate(std::string(64 << 20, '\0'), 9), 9);
    ASSERT_LT(cmykBomb.size(), 4096u);
    // Where each input goes under each profile (in the order above): the damaged ones to Error,
    // their twins where they always went (a 16-bit image is a finding of the PDF/A profile).
    const std::vector<std::string> kError(3, "TarvexError"), kOK(3, "TarvexOK");
    struct Case {
        const char* file;
        std::string pdf;
        bool damaged;
        std::vector<std::string> routes;
    } cases[] = {
        {"rgb.pdf",
         ImagePagePdf("/Width 40 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /FlateDecode",
                      Deflate(Samples(40 * 30 * 3))),
         false, kOK},
        {"no-size.pdf", ImagePagePdf("/Width -5 /Height 0 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter "
                                     "/FlateDecode",
                                     Deflate(Samples(40 * 30 * 3))),
         true, kError},
        {"rgb16.pdf", ImagePagePdf("/Width 40 /Height 30 /BitsPerComponent 16 /ColorSpace /DeviceRGB",
                                   Samples(40 * 30 * 6)),
         false, {"TarvexOK", "TarvexError", "TarvexOK"}},
        {"rgb16-huge.pdf",
         ImagePagePdf("/Width 2147483647 /Height 2147483647 /BitsPerComponent 16 /ColorSpace /DeviceRGB",
                      Samples(100)),
         true, kError},
        {"cmyk.pdf",
         ImagePagePdf("/Width 40 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter [/FlateDecode "
                      "/FlateDecode]",
                      Deflate(Deflate(Samples(40 * 30 * 4)))),
         false, kOK},
        {"cmyk-huge.pdf",
         ImagePagePdf("/Width 50000 /Height 60000 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter [/FlateDecode "
                      "/FlateDecode]",
                      cmykBomb),
         true, kError},
        {"cmyk-short.pdf",
         ImagePagePdf("/Width 40 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /FlateDecode",
                      Deflate(Samples(40 * 29 * 4))),
         true, kError},
    };
    for (const Case& c : cases) folder.Write(c.file, c.pdf);
    // The outside judge sees the images the files declare.
    const ProcessResult listed = RunProgram("/usr/bin/pdfimages", {"-list", (folder / "cmyk-huge.pdf").string()});
    EXPECT_NE(listed.out.find("50000"), std::string::npos) << listed.out << listed.err;

    int job = 0;
    for (size_t p = 0; p < profiles.size(); ++p) {
        const auto& [profileName, profile] = profiles[p];
        for (const Case& c : cases) {
            const std::string label = profileName + " " + c.file;
            const Routed r = RunJob(folder, c.file, profile, "out" + std::to_string(job++));
            ASSERT_FALSE(r.route.empty()) << label << "\n" << r.output;
            EXPECT_EQ(r.route, c.routes[p]) << label << "\n" << r.output;
            // The damaged image is what keeps the page from being checked; nothing else does.
            EXPECT_EQ(r.output.find("the page was not checked completely") != std::string::npos, c.damaged)
                << label << "\n" << r.output;
            // No damaged input is marked with a standard; a twin that routes OK under a standard's
            // profile is (the outside judge reads the saved file).
            const char* mark = p == 0 ? "GTS_PDFXVersion" : p == 1 ? "pdfaid:part" : nullptr;
            if (mark && fs::exists(r.saved) && r.saved.extension() == ".pdf") {
                const ProcessResult qdf =
                    RunProgram("/usr/bin/qpdf", {"--qdf", "--object-streams=disable", r.saved.string(), "-"});
                if (c.damaged) {
                    EXPECT_EQ(qdf.out.find(mark), std::string::npos) << label;
                } else if (r.route == "TarvexOK") {
                    EXPECT_NE(qdf.out.find(mark), std::string::npos) << label;
                }
            }
        }
    }
}
