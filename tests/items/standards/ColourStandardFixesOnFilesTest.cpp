// The colour and image fix kinds run from a profile that holds a PDF/X or PDF/A item over
// built and ghostscript-made files; qpdf and pdfimages judge the saved files, and a second
// run over the saved file finds nothing left to change.
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GradientSamples.h"
#include "../document/DocumentItemRun.h"
#include "ColourStandardFixesSupport.h"
#include "DeflateData.h"
#include "GADoc.h"
#include "GAImageSupport.h"
#include "JPXSamples.h"
#include "FilterData.h"
#include "GCColorManipulation.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GpetDocumentItems.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileItemManager.h"
#include "GpetStandardsItems.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"
#include "ImageXObjectEntries.h"

namespace {
namespace TARVEX_UNITY_ID {

// Runs single colour and image fix kinds of PDF/X and PDF/A items over small files and judges what
// was saved. The builder functions each write one input to the test's temporary directory and
// return its path. RunFix puts one fix into a standards item and runs it, and FixAndRecheck
// repeats that over its own output to show that the result is stable. The saved files are then
// read back from qpdf's JSON and the pdfimages list, and the tests compare these with the same
// reading of the input.
std::string Ref(int object) {
    return std::to_string(object) + " 0 R";
}

// The file name comes from the given name alone, so two builders using the same name would
// overwrite each other's file.
std::string Write(PdfBuilder& pdf, const std::string& name) {
    return WrittenPdf(pdf, ::testing::TempDir() + "colour-standard-fixes-" + name + ".pdf");
}

// Four 32 x 32 images drawn in this order: Flate RGB, Flate grey, Flate 1-bit, run-length grey.
std::string ImagesPdf() {
    // The code below makes five images, named A to E: LZW RGB, JPEG 2000 grey, LZW 1-bit,
    // run-length grey and Flate grey. Expected lists in the tests follow this order.
    const GradientSamples samples;
    const std::string &rgb = samples.rgb, &gray = samples.gray;
    std::string bits;
    // A row of 32 one-bit pixels takes 4 bytes. Even rows are 01010101 and odd rows 10101010, a
    // checkerboard of 128 bytes in all.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 4; ++x) bits += char(y % 2 ? 0xAA : 0x55);
    // Grey samples as JPEG 2000 data.
    const std::string jpx = EncodeJPXSamples(gray, 32, 32, "DeviceGray").Str();
    // LZW is forbidden by every PDF/X version, JPEG 2000 by those before PDF/X-4; Flate and
    // run-length data are allowed everywhere.
    PdfBuilder pdf;
    const std::string common = "/Type /XObject /Subtype /Image /Width 32 /Height 32 ";
    const int a = pdf.AddStream(common + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /LZWDecode", Lzw(rgb));
    const int b = pdf.AddStream(common + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /JPXDecode", jpx);
    const int c = pdf.AddStream(common + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /LZWDecode", Lzw(bits));
    const int d =
        pdf.AddStream(common + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /RunLengthDecode", RunLength(gray));
    const int e =
        pdf.AddStream(common + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode", Deflate(gray));
    // The page draws A to E in that order, and all five have to be drawn and stay in this order
    // for the expected lists to fit.
    pdf.AddPage("/MediaBox [0 0 310 210] /Resources << /XObject << /A " + Ref(a) + " /B " + Ref(b) + " /C " + Ref(c) +
                    " /D " + Ref(d) + " /E " + Ref(e) + " >> >>",
                "q 90 0 0 90 10 10 cm /A Do Q q 90 0 0 90 110 10 cm /B Do Q q 90 0 0 90 10 110 cm /C Do Q "
                "q 90 0 0 90 110 110 cm /D Do Q q 90 0 0 90 210 110 cm /E Do Q");
    return Write(pdf, "images");
}

// Paths and an image painted under a transfer function, and a path under the identity
// transfer name.
std::string TransferPdf() {
    PdfBuilder pdf;
    // An exponent of 0.5 is a square root, so 0.25 becomes 0.5. The curve is far from the
    // identity, and applying it really changes colours and samples.
    const int curve = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 0.5 >>");
    std::string gray;
    for (int i = 0; i < 16 * 16; ++i) gray += char(i);
    const int image = pdf.AddStream(ImageEntries(16, 16, "/DeviceGray", 8), gray);
    // The image is drawn before the outer Q, so the curve of /T covers it as well as the two
    // paths. The states hold two /TR entries, the curve and /Identity, and the transfer test
    // counts both.
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ExtGState << /T << /TR " + Ref(curve) +
                    " >> /I << /TR /Identity >> >> /XObject << /Im " + Ref(image) + " >> >>",
                "q /T gs 0.2 0.4 0.6 0.1 k 10 10 80 80 re f 0.5 g 100 10 80 80 re f q 80 0 0 80 10 100 cm /Im Do Q "
                "Q q /I gs 0.3 g 100 100 80 80 re f Q");
    return Write(pdf, "transfer");
}

// Colour of every space kind the conversion takes, and a spot colour with an RGB alternate.
std::string ColourPdf() {
    PdfBuilder pdf;
    const std::string icc = SRGBProfileBytes();
    const int profile = pdf.AddStream("/N 3", icc);
    // The tint runs from white to 0.8 0.1 0.3. The 0.7 painted below gives RGB 0.86 0.37 0.51
    // through this function.
    const int tint = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.8 0.1 0.3] /N 1 >>");
    // Seven squares with a different colour space each, so every colour operator in the content
    // can be traced to one of them when the test compares operators before and after.
    pdf.AddPage(
        "/MediaBox [0 0 200 200] /Resources << /ColorSpace << "
        "/Lab [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>] "
        "/CalRGB [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] >>] "
        "/CalGray [/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>] "
        "/ICC [/ICCBased " +
            Ref(profile) + "] /Spot [/Separation /Rubine /DeviceRGB " + Ref(tint) + "] >> >>",
        "0.2 0.4 0.6 rg 10 10 40 40 re f "
        "/Lab cs 50 20 -30 sc 60 10 40 40 re f "
        "/CalRGB cs 0.1 0.5 0.9 sc 110 10 40 40 re f "
        "/CalGray cs 0.4 sc 10 60 40 40 re f "
        "/ICC cs 0.9 0.2 0.1 sc 60 60 40 40 re f "
        "/Spot cs 0.7 sc 110 60 40 40 re f "
        "0 0 0 1 k 10 110 40 40 re f");
    return Write(pdf, "colour");
}

// Constant alpha with a blend mode, a soft-masked image, and a soft mask in a graphic state.
std::string TransparencyPdf() {
    PdfBuilder pdf;
    std::string gray, mask;
    // 256 samples take every value from 0 to 255 once, and the mask runs the other way, so the
    // darkest sample is the most opaque.
    for (int i = 0; i < 16 * 16; ++i) {
        gray += char(i);
        mask += char(255 - i);
    }
    const int smask = pdf.AddStream(ImageEntries(16, 16, "/DeviceGray", 8), mask);
    const int image = pdf.AddStream(ImageEntries(16, 16, "/DeviceGray", 8) + " /SMask " + Ref(smask), gray);
    // A luminosity mask takes its values from the brightness of this group, so the 0.5 grey lets
    // half of the paint through.
    const int group =
        pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceGray >>",
                      "0.5 g 0 0 200 200 re f");
    // Each of the three objects is transparent for another reason: /A by alpha and Multiply, /M by
    // the soft mask in the state, and the image by its own mask.
    pdf.AddPage(
        "/MediaBox [0 0 200 200] /Resources << /ExtGState << /A << /ca 0.5 /CA 0.5 /BM /Multiply >> "
        "/M << /SMask << /S /Luminosity /G " +
            Ref(group) + " >> >> >> /XObject << /Im " + Ref(image) + " >> >>",
        "q /A gs 0 0 1 0 k 10 10 80 80 re f Q q /M gs 1 0 0 0 k 100 10 80 80 re f Q "
        "q 80 0 0 80 10 100 cm /Im Do Q");
    return Write(pdf, "transparency");
}

// A ghostscript-made page: an RGB Flate image XObject and a fill, both under a transfer
// function that ghostscript keeps in the graphic state.
std::string GhostscriptPdf() {
    // The transfer procedure inverts, so 0.2 becomes 0.8. One row of 300 bytes, 100 RGB pixels, is
    // handed out again for each of the 100 image rows; its values wrap after 255, so byte 299 is
    // 43.
    const std::string ps =
        "%!PS\n<< /PageSize [200 200] >> setpagedevice\n{1 exch sub} settransfer\n"
        "0.2 0.5 0.8 setrgbcolor 10 10 80 80 rectfill\n"
        "/row 300 string def 0 1 299 { row exch dup 255 and put } for\n"
        "gsave 100 10 translate 80 80 scale 100 100 8 [100 0 0 100 0 0] {row} false 3 colorimage grestore\n"
        "showpage\n";
    const std::string path = ::testing::TempDir() + "colour-standard-fixes-gs.pdf";
    // The path is returned even if the conversion fails. The failure is recorded here and the
    // checks of the input in the test then stop it.
    EXPECT_TRUE(PdfBuilder::PostScriptToPDF(ps, path));
    return path;
}

// qpdf's JSON of the file, with the given --json-key options.
boost::property_tree::ptree QpdfJson(const std::string& path, const std::string& keys = "--json-key=qpdf") {
    // Stays empty when qpdf gives nothing that can be parsed, so callers have to cope with a tree
    // without the expected children.
    boost::property_tree::ptree root;
    const GTestCommandResult json = RunTestCommand("qpdf --json " + keys + " " + ShellQuote(path));
    EXPECT_EQ(json.exitCode, 0) << json.output;
    std::istringstream in(json.output);
    // read_json throws on text that is not JSON. Catching it turns this into a recorded failure
    // with the parser's message.
    try {
        boost::property_tree::read_json(in, root);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    return root;
}

// Every dictionary entry of every object of the file as qpdf shows it: key -> values.
std::multimap<std::string, std::string> QpdfEntries(const std::string& path) {
    std::multimap<std::string, std::string> entries;
    const boost::property_tree::ptree root = QpdfJson(path);
    // A std::function because the lambda has to call itself by name to go down the tree.
    std::function<void(const boost::property_tree::ptree&)> walk = [&](const boost::property_tree::ptree& node) {
        for (const auto& [key, child] : node) {
            // Keys of PDF dictionaries start with a slash, which leaves out qpdf's own keys such
            // as the object labels. An entry whose value is a dictionary or array is kept with an
            // empty text, so it is still counted.
            if (!key.empty() && key[0] == '/') entries.emplace(key, child.data());
            walk(child);
        }
    };
    walk(root);
    return entries;
}

// Every text value of the file's objects as qpdf shows them (names, strings, numbers).
std::multiset<std::string> QpdfValues(const std::string& path) {
    std::multiset<std::string> values;
    const boost::property_tree::ptree root = QpdfJson(path);
    std::function<void(const boost::property_tree::ptree&)> walk = [&](const boost::property_tree::ptree& node) {
        // Only nodes without children are taken, so keys are not in the result. A filter given as
        // a plain name counts once for each stream that uses it.
        if (node.empty()) values.insert(node.data());
        for (const auto& entry : node) walk(entry.second);
    };
    walk(root);
    return values;
}

// A key the file does not use gives an empty list, which is how the tests show that an entry is
// gone. Values of one key keep the order in which they were found.
std::vector<std::string> Values(const std::multimap<std::string, std::string>& entries, const std::string& key) {
    std::vector<std::string> values;
    auto range = entries.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
    return values;
}

// What the first page paints with, as qpdf shows it: the decoded content, and the graphic
// states and XObjects its content names, each as the text values qpdf shows for it.
struct PageUse {
    std::string content;
    // Keyed by the name as written in the content, slash included. The values hold dictionary keys
    // as well as texts, so a test can ask for "/SMask" or for "1".
    std::map<std::string, std::multiset<std::string>> states, xobjects;
};

// Works from what the content names and not from all the resources, so a state that is left in the
// file but no longer used does not appear in the result.
PageUse FirstPageUse(const std::string& path) {
    namespace pt = boost::property_tree;
    PageUse use;
    // Both parts are needed: pages gives the object numbers of the page and its content, and qpdf
    // holds the objects themselves.
    const pt::ptree root = QpdfJson(path, "--json-key=pages --json-key=qpdf");
    if (!root.get_child_optional("pages") || root.get_child("pages").empty()) return use;
    const auto& page = root.get_child("pages").begin()->second;
    const std::string pageRef = page.get<std::string>("object");
    // Takes the first content stream of the page, so the page must have one. The pages built here
    // have a single stream.
    const std::string contentRef = page.get_child("contents").begin()->second.data();
    // qpdf wants the bare object number, so "12 0 R" is cut at the first space to 12.
    use.content = RunTestCommand("qpdf --show-object=" + ShellQuote(contentRef.substr(0, contentRef.find(' '))) +
                                 " --filtered-stream-data " + ShellQuote(path))
                      .output;
    const auto& parts = root.get_child("qpdf");
    // The qpdf part is an array whose first element describes the file, and the objects are in the
    // second.
    const auto& objects = std::next(parts.begin())->second;
    // Object keys hold no newline; the path is split on it.
    auto object = [&](const std::string& ref) -> const pt::ptree* {
        auto found = objects.get_child_optional(pt::ptree::path_type("obj:" + ref, '\n'));
        if (!found) return nullptr;
        // Plain objects sit under "value". For a stream the dictionary is taken, found two levels
        // down through the default dot separator.
        auto value = found->get_child_optional("value");
        if (!value) value = found->get_child_optional("stream.dict");
        // Points into root, so the pointers made here must not outlive this function. Only copied
        // texts go into use.
        return value ? &*value : nullptr;
    };
    // A leaf text holding " R" is treated as a reference and looked up, and everything else stands
    // for itself. The result is null when the object is not in the file.
    auto resolve = [&](const pt::ptree& node) -> const pt::ptree* {
        return node.empty() && node.data().find(" R") != std::string::npos ? object(node.data()) : &node;
    };
    std::function<void(const pt::ptree&, std::multiset<std::string>&, int)> values =
        [&](const pt::ptree& node, std::multiset<std::string>& out, int depth) {
            if (node.empty()) out.insert(node.data());
            for (const auto& [key, child] : node) {
                if (!key.empty()) out.insert(key);
                // References are followed from the entry and its direct children only, and deeper
                // ones are kept as text. This reaches the group behind a soft mask (state, /SMask,
                // /G) and still ends when objects refer back to each other.
                const pt::ptree* next = depth < 2 ? resolve(child) : &child;
                if (next) values(*next, out, depth + 1);
            }
        };
    // The content is already filled in at this point, so a page whose dictionary or resources
    // cannot be found still returns it, with empty maps.
    const pt::ptree* pageDict = object(pageRef);
    if (!pageDict) return use;
    const auto resources = pageDict->get_child_optional(pt::ptree::path_type("/Resources", '\n'));
    if (!resources) return use;
    std::istringstream tokens(use.content);
    std::string previous, token;
    while (tokens >> token) {
        // The operand comes before its operator, so the name is the token read just before gs or
        // Do. Tokens are split at white space, which needs names and operators to be written
        // apart.
        if ((token == "gs" || token == "Do") && previous.size() > 1 && previous[0] == '/') {
            const std::string category = token == "gs" ? "/ExtGState" : "/XObject";
            auto dict = resources->get_child_optional(pt::ptree::path_type(category, '\n'));
            const pt::ptree* entry = nullptr;
            if (dict)
                if (auto named = dict->get_child_optional(pt::ptree::path_type(previous, '\n')))
                    entry = resolve(*named);
            // The map entry is made even when the resources lack the name, so the size of the map
            // counts the names the content uses. Using a name again adds its values once more.
            auto& into = token == "gs" ? use.states[previous] : use.xobjects[previous];
            if (entry) values(*entry, into, 0);
        }
        previous = token;
    }
    return use;
}

// The alternate spaces of the file's Separation spaces.
std::vector<std::string> SeparationAlternates(const std::string& path) {
    std::vector<std::string> alternates;
    const boost::property_tree::ptree root = QpdfJson(path);
    std::function<void(const boost::property_tree::ptree&)> walk = [&](const boost::property_tree::ptree& node) {
        // Array elements have an empty key in the tree. A Separation space is an array of four:
        // the family name, the colour name, the alternate space and the tint function, so the
        // alternate is at index 2.
        if (!node.empty() && node.begin()->first.empty() && node.begin()->second.data() == "/Separation" &&
            node.size() == 4)
            alternates.push_back(std::next(node.begin(), 2)->second.data());
        for (const auto& entry : node) walk(entry.second);
    };
    walk(root);
    return alternates;
}

// One text for each image in the order of the list, such as "image gray jpx". LZW, Flate and
// run-length data all show as "image" there, so these three cannot be told apart here.
std::vector<std::string> ImageEncodings(const std::string& path) {
    std::vector<std::string> out;
    for (const PdfImagesListEntry& e : PdfImagesList(path)) out.push_back(e.type + " " + e.color + " " + e.enc);
    return out;
}

class ColourStandardFixesOnFiles : public ColourStandardFixTest {
protected:
    // Runs a profile whose standards item holds the one fix (with these settings) over the
    // file and saves the result; gives the findings' message ids.
    std::vector<int32_t> RunFix(bool isPDFX, long version, long kind,
                                const std::vector<std::pair<long, GValue>>& params, const std::string& input,
                                const std::string& output) {
        // The version is set first, then the fix is added, and only then can its parameters be
        // set, because FindFix has nothing to return before that.
        TestFixHolder holder(isPDFX);
        holder.SetParameter(kTestHolderVersionKey, GValue(version));
        holder.AddFix(kind);
        EXPECT_TRUE(holder.HasFix(kind)) << kind << " not offered";
        // A fix that was not offered has been recorded as a failure above. The test for null keeps
        // the run from reading through a missing fix.
        if (GpetPDFStandardsFixesItem* fix = holder.FindFix(kind))
            for (const auto& p : params) fix->SetParameter(p.first, p.second);
        ItemTestProfile profile(true, holder);
        return RunItemProfile(profile, input, output);
    }

    // Runs the fix, checks the saved file with qpdf, and runs the fix again over the saved
    // file: the second run finds nothing more to change than the first one left.
    std::string FixAndRecheck(bool isPDFX, long version, long kind, const std::vector<std::pair<long, GValue>>& params,
                              const std::string& input, const std::string& name, size_t* firstFindings = nullptr) {
        // Both names are built from the given name, so a test with several cases has to pass a
        // different one for each.
        const std::string output = ::testing::TempDir() + "colour-standard-fixes-" + name + "-fixed.pdf";
        const std::string again = ::testing::TempDir() + "colour-standard-fixes-" + name + "-again.pdf";
        const auto first = RunFix(isPDFX, version, kind, params, input, output);
        EXPECT_TRUE(QpdfCheck(output));
        const auto second = RunFix(isPDFX, version, kind, params, output, again);
        // Strictly fewer, so the first run must have found something: a fix with nothing to do
        // gives 0 and 0 and fails here. Findings may remain, for objects the fix reports on each
        // run.
        EXPECT_LT(second.size(), first.size()) << "the first run changed nothing";
        // The third run has to count exactly as many findings as the second. With 3 findings, then
        // 1, then 1, the fix has settled; a further drop would mean that the second run still
        // changed something.
        const auto untouched = RunFix(isPDFX, version, kind, params, again, again + ".pdf");
        EXPECT_EQ(untouched.size(), second.size());
        if (firstFindings) *firstFindings = first.size();
        return output;
    }
};

using Params = std::vector<std::pair<long, GValue>>;

struct ImageCase {
    const char* name;
    bool isPDFX;
    long version;
    long kind;
    Params params;
    std::vector<std::string> encodings;  // pdfimages -list: type, colour, encoding, in drawing order
    size_t runLengthLeft;                // images still run-length encoded
};

TEST_F(ColourStandardFixesOnFiles, RecompressionGivesTheKindsFilterToTheSelectedImages) {
    RequireTools("qpdf", "pdfimages");
    const std::string input = ImagesPdf();
    // Fixes the starting point: only the JPEG 2000 image shows an encoding of its own, so each
    // jpeg or ccitt in the cases below must come from the fix.
    ASSERT_EQ(ImageEncodings(input), (std::vector<std::string>{"image rgb image", "image gray jpx", "image gray image",
                                                               "image gray image", "image gray image"}));
    // Kind 0 gives JPEG or Flate and leaves the 1-bit image out of JPEG, while kind 1 gives CCITT
    // to the 1-bit image alone. In "JPEGX0" both the RGB and the JPEG 2000 image turn to jpeg; in
    // "JPEGX4" the second keeps jpx.
    const ImageCase cases[] = {
        // The older PDF/X versions recompress LZW and JPEG 2000 images, PDF/X-4 only LZW ones;
        // Flate and run-length images stay.
        {"JPEGX0",
         true,
         0,
         0,
         {{30011, GValue(0L)}, {30012, GValue(2L)}},
         {"image rgb jpeg", "image gray jpeg", "image gray image", "image gray image", "image gray image"},
         1},
        {"JPEGX4",
         true,
         4,
         0,
         {{30011, GValue(0L)}, {30012, GValue(4L)}},
         {"image rgb jpeg", "image gray jpx", "image gray image", "image gray image", "image gray image"},
         1},
        {"FlateA1",
         false,
         1,
         0,
         {},
         {"image rgb image", "image gray image", "image gray image", "image gray image", "image gray image"},
         1},
        {"CCITTX0",
         true,
         0,
         1,
         {{30013, GValue(1L)}},
         {"image rgb image", "image gray jpx", "image gray ccitt", "image gray image", "image gray image"},
         1},
        {"CCITTX5",
         true,
         5,
         1,
         {{30013, GValue(1L)}},
         {"image rgb image", "image gray jpx", "image gray ccitt", "image gray image", "image gray image"},
         1},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = FixAndRecheck(c.isPDFX, c.version, c.kind, c.params, input, c.name);
        EXPECT_EQ(ImageEncodings(output), c.encodings);
        const auto filters = QpdfValues(output);
        // The list shows run-length data as "image", just like Flate, so only this count proves
        // that image D kept its filter.
        EXPECT_EQ(filters.count("/RunLengthDecode"), c.runLengthLeft);
    }
}

TEST_F(ColourStandardFixesOnFiles, GhostscriptImageLosesItsTransferAndKeepsItsAllowedFilter) {
    RequireTools("qpdf", "pdfimages", "gs");
    const std::string input = GhostscriptPdf();
    ASSERT_EQ(ImageEncodings(input), (std::vector<std::string>{"image rgb image"}));
    // The test needs the transfer function in the input. Without it the checks for an empty /TR
    // list further down would hold even if the fix did nothing.
    ASSERT_FALSE(Values(QpdfEntries(input), "/TR").empty());
    // Applying the transfer changes the samples.
    const std::string noTransfer = FixAndRecheck(true, 3, 6, {}, input, "gs-transfer");
    EXPECT_TRUE(Values(QpdfEntries(noTransfer), "/TR").empty());
    // Its Flate data are allowed in PDF/X-3: the recompression leaves the image alone.
    const std::string kept = ::testing::TempDir() + "colour-standard-fixes-gs-kept.pdf";
    // RunFix is called directly because no change is expected here, and FixAndRecheck fails when
    // its first run finds nothing.
    RunFix(true, 3, 0, {{30011, GValue(0L)}}, noTransfer, kept);
    EXPECT_TRUE(QpdfCheck(kept));
    EXPECT_EQ(ImageEncodings(kept), (std::vector<std::string>{"image rgb image"}));
    EXPECT_TRUE(Values(QpdfEntries(kept), "/TR").empty());
}

struct TransferCase {
    const char* name;
    bool isPDFX;
    long version;
    // The value for 30031: 1 applies the curve to the colours and 0 removes the entry. The test
    // uses 2 at its end for a run that does neither.
    long mode;
};

TEST_F(ColourStandardFixesOnFiles, TransferCurvesAreRemovedFromTheSavedFile) {
    RequireTools("qpdf");
    const std::string input = TransferPdf();
    // Two entries, the curve of /T and the /Identity of /I. Both have to be gone after each of the
    // cases, although the second changes no colour.
    ASSERT_EQ(Values(QpdfEntries(input), "/TR").size(), 2u);
    const TransferCase cases[] = {
        {"ApplyX1", true, 1, 1},
        {"RemoveX4", true, 4, 0},
        {"ApplyA3", false, 3, 1},
        {"RemoveA1", false, 1, 0},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output =
            FixAndRecheck(c.isPDFX, c.version, 6, {{30031, GValue(c.mode)}}, input, std::string("tr-") + c.name);
        // The standards allow no transfer entry but the device default, used or not.
        const auto entries = QpdfEntries(output);
        EXPECT_TRUE(Values(entries, "/TR").empty());
        for (const std::string& value : Values(entries, "/TR2")) EXPECT_EQ(value, "/Default");
    }
    // With neither, the transfer stays.
    const std::string kept = ::testing::TempDir() + "colour-standard-fixes-tr-kept.pdf";
    // Nothing may change in this run, so it does not go through FixAndRecheck, which asks for a
    // change.
    RunFix(true, 1, 6, {{30031, GValue(2L)}}, input, kept);
    EXPECT_TRUE(QpdfCheck(kept));
    EXPECT_EQ(Values(QpdfEntries(kept), "/TR").size(), 2u);
}

// The colour operators of a content stream: "k", "rg", "/Lab cs" ...
std::multiset<std::string> ColourOperators(const std::string& content) {
    // Lists which colour spaces are chosen and how often, without the numbers. For "/Lab cs 50 20
    // -30 sc" it records "/Lab cs" only, since sc does not name a space.
    std::multiset<std::string> out;
    std::istringstream tokens(content);
    std::string previous, token;
    while (tokens >> token) {
        if (token == "cs" || token == "CS")
            out.insert(previous + " " + token);
        else if (token == "g" || token == "G" || token == "rg" || token == "RG" || token == "k" || token == "K")
            out.insert(token);
        previous = token;
    }
    return out;
}

TEST_F(ColourStandardFixesOnFiles, ConvertColorLeavesOnlyCMYKAndSpotColour) {
    RequireTools("qpdf");
    const std::string input = ColourPdf();
    // The full list of the input, one operator for each of the seven squares, against which the
    // three conversions below are compared.
    EXPECT_EQ(ColourOperators(FirstPageUse(input).content),
              (std::multiset<std::string>{"rg", "/Lab cs", "/CalRGB cs", "/CalGray cs", "/ICC cs", "/Spot cs", "k"}));
    ASSERT_EQ(SeparationAlternates(input), (std::vector<std::string>{"/DeviceRGB"}));

    const std::string output = FixAndRecheck(true, 0, 8,
                                             {{30026, GValue(true)},
                                              {30027, GValue(true)},
                                              {30028, GValue(true)},
                                              {30029, GValue(true)},
                                              {30030, GValue(true)}},
                                             input, "convert-all");
    // RGB, Lab, CalRGB, CalGray and ICC each turn into k, which with the k of the input makes six.
    // The spot colour keeps its operator, because its change is in the colour space and not in the
    // content.
    EXPECT_EQ(ColourOperators(FirstPageUse(output).content),
              (std::multiset<std::string>{"k", "k", "k", "k", "k", "/Spot cs", "k"}));
    EXPECT_EQ(SeparationAlternates(output), (std::vector<std::string>{"/DeviceCMYK"}));

    // Only the flagged groups change: the calibrated spaces, not Lab, ICC, RGB or the spot.
    const std::string calibrated =
        FixAndRecheck(true, 2, 8, {{30027, GValue(true)}, {30030, GValue(false)}}, input, "convert-calibrated");
    // 30030 has to be switched off by hand, since it is on by default. CalRGB and CalGray become
    // k, three with the one of the input, and the other spaces keep their operators.
    EXPECT_EQ(ColourOperators(FirstPageUse(calibrated).content),
              (std::multiset<std::string>{"rg", "/Lab cs", "k", "k", "/ICC cs", "/Spot cs", "k"}));
    EXPECT_EQ(SeparationAlternates(calibrated), (std::vector<std::string>{"/DeviceRGB"}));

    // The default setting converts the spot colour's alternate only.
    const std::string spot = FixAndRecheck(true, 0, 8, {}, input, "convert-spot");
    // The content must name the same spaces as before, so the conversion shows only in the
    // alternate space checked next.
    EXPECT_EQ(ColourOperators(FirstPageUse(spot).content), ColourOperators(FirstPageUse(input).content));
    EXPECT_EQ(SeparationAlternates(spot), (std::vector<std::string>{"/DeviceCMYK"}));
}

TEST_F(ColourStandardFixesOnFiles, RemoveTransparencyLeavesThePageOpaque) {
    RequireTools("qpdf");
    const std::string input = TransparencyPdf();
    const PageUse before = FirstPageUse(input);
    // Both states and the image's soft mask must be seen in the input, or their absence in the
    // output would prove nothing.
    ASSERT_EQ(before.states.size(), 2u);
    ASSERT_EQ(before.xobjects.at("/Im").count("/SMask"), 1u);
    // Pairs of the PDF/X flag and the version. The file name is made from the version alone, so a
    // new case needs a version not used yet, or the name has to change.
    for (const auto& c : std::vector<std::pair<bool, long>>{{true, 0}, {true, 3}, {false, 1}}) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
        const std::string output =
            FixAndRecheck(c.first, c.second, 9, {}, input, "transparency-" + std::to_string(c.second));
        const PageUse after = FirstPageUse(output);
        // The image itself has to stay on the page. Only its mask may go.
        EXPECT_EQ(after.xobjects.size(), 1u);
        for (const auto& [name, values] : after.xobjects) EXPECT_EQ(values.count("/SMask"), 0u) << name;
        for (const auto& [name, values] : after.states) {
            // The check of the alphas is made only for states that still have them, as a state
            // without the entries is opaque by default.
            for (const char* kept : {"/ca", "/CA"})
                if (values.count(kept)) {
                    // Counts the value 1 over the whole state, so it expects both /ca and /CA to
                    // be there and no other entry to be 1. State /A, with 0.5 and 0.5 in the
                    // input, gives no match until both are changed.
                    EXPECT_EQ(values.count("1"), 2u) << name;  // both alphas 1
                }
            for (const char* gone : {"/Multiply", "/Luminosity"}) EXPECT_EQ(values.count(gone), 0u) << name;
        }
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
