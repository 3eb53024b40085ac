// Objects the PDF library cannot read, through the worker itself: a document that refers to
// one (a number beyond 64 bits, nesting deeper than the library reads, a syntax error, a
// reference to an object the file lacks) never routes OK and is never marked as PDF/X or
// PDF/A; a page whose object cannot be read is never dropped from what the job writes; a file
// the library cannot open by itself, or that needed repairs to open, claims no standard.
// Every damaged input has a twin without the damage that routes as it always did.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "GhostscriptPDFA.h"
#include "GhostscriptPDFX.h"
#include "GpetFontEmbeddingItems.h"
#include "GpetInkCoverageItems.h"
#include "ItemsJobSupport.h"
#include "ObjectsPdf.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "ProcessSupport.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

const std::string kBeyond64Bits = "999999999999999999999999999999";  // beyond 64 bits
std::string Deep(int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}
const std::string kText = "BT /F1 24 Tf 72 700 Td (HIDDEN) Tj ET";

// Catalog, page tree, page, content, resources, font: a page of text in a font that is not
// embedded; each object given replaces its default.
std::vector<std::string> TextPage(const std::vector<std::pair<int, std::string>>& replaced = {}) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 5 0 R /Contents 4 0 R >>",
        "<< /Length " + std::to_string(kText.size()) + " >>\nstream\n" + kText + "\nendstream",
        "<< /Font << /F1 6 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    for (const auto& [number, body] : replaced) objects[size_t(number) - 1] = body;
    return objects;
}

struct Damage {
    const char* file;
    std::vector<std::pair<int, std::string>> replaced;
};
const Damage kDamages[] = {
    {"first-char.pdf", {{6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar " + kBeyond64Bits + " >>"}}},
    {"font-deep.pdf", {{6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /X " + Deep(10000) + " >>"}}},
    {"font-syntax.pdf", {{6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Widths [1 2 >>"}}},
    {"font-missing.pdf", {{5, "<< /Font << /F1 60 0 R >> >>"}}},
    {"page-deep.pdf",
     {{3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 5 0 R /Contents 4 0 R /X " + Deep(10000) +
              " >>"}}},
    {"resources-huge.pdf", {{5, "<< /Font << /F1 6 0 R >> /X " + kBeyond64Bits + " >>"}}},
    {"length-huge.pdf", {{4, "<< /Length " + kBeyond64Bits + " >>\nstream\n" + kText + "\nendstream"}}},
};

struct RoutedJob {
    ProcessResult process;
    std::map<std::string, std::string> routes;    // input file name -> output folder name
    std::map<std::string, fs::path> placed;       // input file name -> the file placed
    std::map<std::string, std::string> messages;  // input file name -> its host lines
};

RoutedJob RunRoutedJob(const TestFolder& folder, const std::vector<std::string>& inputs, const fs::path& profile,
                       const std::string& out) {
    const fs::path ticket = folder.Write(out + ".xml", PreflightTicket(inputs, "<Output folder=\"" + out + "\"/>",
                                                                       TicketParameter("TarvexTask.Profile",
                                                                                       "<URL>" + profile.string() +
                                                                                           "</URL>")));
    RoutedJob job;
    job.process = RunProgram(WorkerPath(), {"--ticket", ticket.string()});
    const std::string& text = job.process.out;
    const std::regex line("OUTPUT \\d+ (\\S+) file://(\\S+) -> (\\S+)");
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        const std::string name = fs::path((*it)[2].str()).filename().string();
        job.routes[name] = (*it)[1];
        job.placed[name] = (*it)[3].str();
    }
    // Each input's lines run from its InputFile message to the next one.
    const std::string mark = "TarvexTask.Message.InputFile file://";
    for (size_t at = text.find(mark); at != std::string::npos;) {
        const size_t end = text.find('\n', at);
        const std::string name = fs::path(text.substr(at + mark.size(), end - at - mark.size())).filename().string();
        const size_t next = text.find(mark, end);
        job.messages[name] = text.substr(end, next == std::string::npos ? std::string::npos : next - end);
        at = next;
    }
    return job;
}

std::string Messages(const RoutedJob& job, const std::string& file) {
    return job.messages.count(file) ? job.messages.at(file) : std::string();
}

std::string Route(const RoutedJob& job, const std::string& file) {
    return job.routes.count(file) ? job.routes.at(file) : "(not placed)";
}

// The identification of a standard in a file, as it reads with its streams decoded.
bool ClaimsAStandard(const fs::path& pdf) {
    const ProcessResult qdf = RunProgram("/usr/bin/qpdf", {"--qdf", "--object-streams=disable", pdf.string(), "-"});
    return qdf.out.find("GTS_PDFXVersion") != std::string::npos || qdf.out.find("pdfaid:part") != std::string::npos;
}

int PdfInfoPages(const fs::path& pdf) {
    const std::string pages = PdfInfoValue(pdf, "Pages");
    return pages.empty() ? -1 : std::stoi(pages);
}

const std::string kNotRead = "could not be read; the document was not checked completely";

class UnreadObjectsJob : public ::testing::Test {
protected:
    void SetUp() override { ItemsJob::RegisterContentItems(); }
    // Writes the damaged inputs and their intact twin; their names, the twin's first.
    std::vector<std::string> WriteTextInputs() {
        std::vector<std::string> inputs{"intact.pdf"};
        folder.Write("intact.pdf", PDFOfObjects(TextPage()));
        for (const Damage& d : kDamages) {
            folder.Write(d.file, PDFOfObjects(TextPage(d.replaced)));
            inputs.push_back(d.file);
        }
        return inputs;
    }
    // What every job must keep: no input placed has fewer pages than it shows; an input that
    // could not be kept whole is placed as received.
    void ExpectNoPageLost(const RoutedJob& job) {
        for (const auto& [name, placed] : job.placed) {
            SCOPED_TRACE(name);
            EXPECT_GE(PdfInfoPages(placed), PdfInfoPages(folder / name)) << job.process.out;
            if (job.routes.at(name) == "Error")
                EXPECT_EQ(TestFolder::Read(placed), TestFolder::Read(folder / name));
        }
    }
    TestFolder folder;
};

}  // namespace TARVEX_UNITY_ID
}  // namespace

using namespace TARVEX_UNITY_ID;

// Under a check that passes the intact twin (ink coverage) and one that finds its font not
// embedded: every damaged input routes to an error output with the object named, and the
// page whose object cannot be read goes, as received, to the failed output.
TEST_F(UnreadObjectsJob, ADocumentWithObjectsThatCannotBeReadNeverRoutesOK) {
    RequireTools("pdfinfo", "qpdf");
    const std::vector<std::string> inputs = WriteTextInputs();
    // The outside judges see the page and its text in every damaged input.
    for (const std::string& input : inputs) {
        EXPECT_EQ(PdfInfoPages(folder / input), 1) << input;
        EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--show-npages", (folder / input).string()}).out, "1\n") << input;
    }
    WriteItemsProfile(folder / "fonts.kfp", {{GpetFontNotEmbedded::kTypeID, {}}}, false);
    WriteItemsProfile(folder / "ink.kfp",
                      {{GpetInkCoverage::kTypeID,
                        {{GpetInkCoverage::kLimit, GValue(340L)}, {GpetInkCoverage::kCheckKind, GValue(0L)}}}},
                      false);
    struct Profile {
        const char* file;
        const char* twinRoute;  // the intact twin's route, as it always was
    } profiles[] = {{"ink.kfp", "TarvexOK"}, {"fonts.kfp", "TarvexError"}};
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.file);
        const RoutedJob job = RunRoutedJob(folder, inputs, folder / p.file, std::string("out-") + p.file);
        ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
        EXPECT_EQ(Route(job, "intact.pdf"), p.twinRoute) << job.process.out;
        EXPECT_EQ(Messages(job, "intact.pdf").find(kNotRead), std::string::npos) << Messages(job, "intact.pdf");
        for (const Damage& d : kDamages) {
            SCOPED_TRACE(d.file);
            const std::string route = Route(job, d.file);
            // The page whose object cannot be read cannot be saved: the input fails as received.
            EXPECT_EQ(route, std::string(d.file) == "page-deep.pdf" ? "Error" : "TarvexError") << job.process.out;
            // The object is named; a reference to an object the file lacks leaves the page unread.
            EXPECT_NE(Messages(job, d.file).find("not checked completely"), std::string::npos) << Messages(job, d.file);
            if (std::string(d.file) != "font-missing.pdf")
                EXPECT_NE(Messages(job, d.file).find(kNotRead), std::string::npos) << Messages(job, d.file);
        }
        ExpectNoPageLost(job);
    }
}

// The shipped standard profiles with their fixes: no damaged input routes OK or is marked.
TEST_F(UnreadObjectsJob, ADocumentWithObjectsThatCannotBeReadIsMarkedAsNoStandard) {
    RequireTools("pdfinfo", "qpdf");
    const std::vector<std::string> inputs = WriteTextInputs();
    const fs::path profiles = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles";
    for (const char* profile : {"PDFX-4.kfp", "PDFA-2b-fix.kfp"}) {
        SCOPED_TRACE(profile);
        const RoutedJob job = RunRoutedJob(folder, inputs, profiles / profile, std::string("out-") + profile);
        ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
        // The twin is judged on what it holds, as it always was.
        EXPECT_NE(Route(job, "intact.pdf"), "(not placed)") << job.process.out;
        EXPECT_EQ(Messages(job, "intact.pdf").find(kNotRead), std::string::npos) << Messages(job, "intact.pdf");
        for (const Damage& d : kDamages) {
            SCOPED_TRACE(d.file);
            EXPECT_NE(Route(job, d.file), "TarvexOK") << job.process.out;
            EXPECT_NE(Route(job, d.file), "(not placed)") << job.process.out;
            if (job.placed.count(d.file)) EXPECT_FALSE(ClaimsAStandard(job.placed.at(d.file)));
        }
        ExpectNoPageLost(job);
    }
}

// An RGB image whose dictionary the library cannot read: the PDF/X-1a profile names the object
// it never saw instead of passing the page without the image.
TEST_F(UnreadObjectsJob, AnImageThatCannotBeReadDoesNotVanishUnderPDFX1a) {
    RequireTools("pdfinfo", "qpdf", "pdfimages");
    auto imagePage = [](const std::string& extra) {
        const std::string content = "q 100 0 0 100 50 50 cm /Im1 Do Q";
        const std::string pixels = std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12);
        return PDFOfObjects({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im1 5 0 R >> >> "
            "/Contents 4 0 R >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8" + extra +
                " /Length 12 >>\nstream\n" + pixels + "\nendstream",
        });
    };
    struct Case {
        const char* file;
        std::string extra;  // entries of the image's dictionary
        bool damaged;
    } cases[] = {
        {"image.pdf", "", false},
        {"image-huge.pdf", " /X " + kBeyond64Bits, true},
        {"image-deep.pdf", " /X " + Deep(600), true},
    };
    std::vector<std::string> inputs;
    for (const Case& c : cases) {
        folder.Write(c.file, imagePage(c.extra));
        inputs.push_back(c.file);
        // Viewers and the outside judges see the page (an image they cannot read either).
        EXPECT_EQ(PdfInfoPages(folder / c.file), 1) << c.file;
    }
    const RoutedJob job =
        RunRoutedJob(folder, inputs, fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDFX-1a.kfp", "out");
    ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(job.placed.count(c.file)) << job.process.out;
        EXPECT_EQ(Route(job, c.file), "TarvexError") << job.process.out;
        EXPECT_FALSE(ClaimsAStandard(job.placed.at(c.file)));
        if (!c.damaged) {
            // The twin's RGB image is found and kept, as always.
            EXPECT_NE(Messages(job, c.file).find("RGB used"), std::string::npos) << Messages(job, c.file);
            EXPECT_EQ(Messages(job, c.file).find(kNotRead), std::string::npos) << Messages(job, c.file);
            EXPECT_NE(RunProgram("/usr/bin/pdfimages", {"-list", job.placed.at(c.file).string()}).out.find("image"),
                      std::string::npos);
            continue;
        }
        EXPECT_NE(Messages(job, c.file).find("Object 5 " + kNotRead), std::string::npos) << Messages(job, c.file);
    }
}

// A file the library cannot open by itself (no cross-reference data, no trailer) is opened by
// scanning for its catalog, but not passed as checked; its twin with a trailer is.
TEST_F(UnreadObjectsJob, AFileOpenedOnlyByGuessingItsStructureDoesNotRouteOK) {
    RequireTools("qpdf");
    const std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length 18 >>\nstream\n0 0 0 1 k 0 0 9 9 re f\nendstream",
    };
    std::string objects;
    for (size_t i = 0; i < bodies.size(); ++i) objects += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    folder.Write("trailer.pdf", PDFOfObjects(bodies));
    folder.Write("no-trailer.pdf", "%PDF-1.4\n" + objects);
    const ProcessResult qpdf = RunProgram("/usr/bin/qpdf", {"--check", (folder / "no-trailer.pdf").string()});
    EXPECT_NE(qpdf.exitCode, 0);
    EXPECT_NE(qpdf.err.find("unable to find trailer dictionary"), std::string::npos) << qpdf.err;
    WriteItemsProfile(folder / "ink.kfp",
                      {{GpetInkCoverage::kTypeID,
                        {{GpetInkCoverage::kLimit, GValue(340L)}, {GpetInkCoverage::kCheckKind, GValue(0L)}}}},
                      false);
    const RoutedJob job = RunRoutedJob(folder, {"trailer.pdf", "no-trailer.pdf"}, folder / "ink.kfp", "out");
    ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
    EXPECT_EQ(Route(job, "trailer.pdf"), "TarvexOK") << job.process.out;
    EXPECT_EQ(Route(job, "no-trailer.pdf"), "TarvexError") << job.process.out;
    EXPECT_NE(Messages(job, "no-trailer.pdf").find("The file's structure could not be read"), std::string::npos)
        << Messages(job, "no-trailer.pdf");
    ExpectNoPageLost(job);
}

// A file that needed repairs to open is rewritten by the fixes, but what the checks read of it
// need not be what another reader shows: the fix profiles do not mark it, while its intact twin
// is marked as always.
TEST_F(UnreadObjectsJob, ADamagedFileGetsNoIdentification) {
    RequireTools("gs", "qpdf");
    // The damage: a wrong offset after startxref (the cross-reference table is then rebuilt), or
    // a name with a stray number sign; each keeps the file's length.
    auto damage = [](const std::string& good, const std::string& kind) {
        std::string bytes = good;
        if (kind == "startxref") {
            const size_t at = bytes.rfind("startxref");
            size_t digit = bytes.find_first_of("0123456789", at);
            bytes[digit] = bytes[digit] == '1' ? '2' : '1';
        } else {
            const size_t at = bytes.find("/Zqzqzq");
            if (at != std::string::npos) bytes.replace(at, 7, "/Zqz#qq");
        }
        return bytes;
    };
    struct Maker {
        const char* profile;
        std::function<std::string(const fs::path&)> make;  // the intact file
    } makers[] = {
        {"PDFA-2b-fix.kfp",
         [](const fs::path& dir) {
             return MakeGhostscriptPDFA(dir.string(), 2,
                                        "%!PS\n1 0 0 setrgbcolor 72 300 200 100 rectfill showpage\n");
         }},
        {"PDFX-4.kfp",
         [](const fs::path& dir) {
             const fs::path out = dir / "gs-pdfx.pdf";
             return WriteGhostscriptPDFX(dir, 1, out) ? out.string() : std::string();
         }},
    };
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.profile);
        TestFolder work;
        const std::string made = m.make(work.Path());
        ASSERT_FALSE(made.empty());
        // The intact file with a catalog entry whose name the damage can spoil.
        {
            QPDF q;
            q.processFile(made.c_str());
            q.getRoot().replaceKey("/Zqzqzq", QPDFObjectHandle::newInteger(1));
            // Without the maker's own claim: what is claimed afterwards is the job's doing.
            q.getRoot().removeKey("/Metadata");
            QPDFObjectHandle info = q.getTrailer().getKey("/Info");
            if (info.isDictionary())
                for (const char* key : {"/GTS_PDFXVersion", "/GTS_PDFXConformance"}) info.removeKey(key);
            QPDFWriter w(q, (folder / "intact.pdf").string().c_str());
            w.setNewlineBeforeEndstream(true);
            w.setObjectStreamMode(qpdf_o_disable);  // the entry stays in the file's bytes
            w.write();
        }
        const std::string intact = TestFolder::Read(folder / "intact.pdf");
        folder.Write("startxref.pdf", damage(intact, "startxref"));
        folder.Write("name.pdf", damage(intact, "name"));
        ASSERT_NE(TestFolder::Read(folder / "name.pdf"), intact);
        const RoutedJob job = RunRoutedJob(folder, {"intact.pdf", "startxref.pdf", "name.pdf"},
                                           fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / m.profile,
                                           std::string("out-") + m.profile);
        ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
        for (const char* file : {"intact.pdf", "startxref.pdf", "name.pdf"}) {
            SCOPED_TRACE(file);
            ASSERT_TRUE(job.placed.count(file)) << job.process.out;
            EXPECT_EQ(ClaimsAStandard(job.placed.at(file)), std::string(file) == "intact.pdf") << job.process.out;
        }
        EXPECT_EQ(Route(job, "intact.pdf"), "TarvexOK") << job.process.out;
    }
}
