// What the rendering-parameter, rendering-intent, spot-colour and transparency visitors see and
// change inside the content streams a page paints with besides its forms: the cells of tiling
// patterns and the groups of soft masks; inline images with an intent of their own; the
// halftone origin of a rewritten graphic state; and the resources a rewritten content no
// longer names. Saved files are judged by qpdf and pdftoppm.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "ContentBuilder.h"
#include "FixRunSupport.h"
#include "GOVCheckNumSeparations.h"
#include "GOVCheckfixStrings.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSpotColorVisitors.h"
#include "GOVTable.h"
#include "GOVTransparencyVisitors.h"
#include "GrLoggedValues.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace {

using boost::property_tree::ptree;

// The objects of a file as `qpdf --json` shows them, with references resolved.
class QpdfObjects {
public:
    // Runs qpdf, parses its output into fRoot and keeps a pointer to the object map in it, so
    // fObjects is valid only as long as this instance's own tree. When parsing fails it records a
    // test failure and leaves fObjects null and fPages empty; the lookups then give null, false or
    // an empty set instead of crashing.
    explicit QpdfObjects(const std::string& pdf) {
        // Only the pages and the objects are asked for. Error output is dropped rather than
        // merged, because a warning mixed into the output would make it unparsable as JSON; the
        // exit code still reveals the trouble.
        const GTestCommandResult json =
            RunTestCommand("qpdf --json=2 --json-key=pages --json-key=qpdf " + ShellQuote(pdf) + " 2>/dev/null");
        EXPECT_EQ(json.exitCode, 0) << json.output.substr(0, 300);
        std::istringstream in(json.output);
        try {
            // A syntax error is thrown, not returned. It is turned into a test failure here so
            // that the constructor completes and the test goes on to its own expectations.
            boost::property_tree::read_json(in, fRoot);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return;
        }
        const auto& parts = fRoot.get_child("qpdf");
        // In version 2 of the format the "qpdf" entry is an array of two: a header with versions
        // and limits, then the map from object names to objects. Boost stores array elements as
        // children with empty keys, so the map is reached by position and not by name.
        if (parts.size() >= 2) fObjects = &std::next(parts.begin())->second;
        // Each page is kept as the text of its reference, for example "5 0 R", in page order.
        // Page() puts "obj:" in front of it to get the object's key in the map.
        for (const auto& page : fRoot.get_child("pages")) fPages.push_back(page.second.get<std::string>("object"));
    }

    // The node a value stands for: the object's value when it is a reference.
    const ptree* Resolve(const ptree* node) const {
        // At most eight references are followed, which ends the walk if references form a circle.
        // A null node skips the loop and comes back as null.
        for (int i = 0; node && i < 8 && fObjects; ++i) {
            const std::string text = node->data();
            // A reference reads like "5 0 R", five characters at the least. The length is tested
            // first because size() - 2 would wrap around for a shorter text. Dictionaries and
            // arrays have empty data, so they are returned as they are.
            if (text.size() < 5 || text.compare(text.size() - 2, 2, " R") != 0) return node;
            // The path is built with a line break as separator. With Boost's default, the full
            // stop, a key that contains one would be split and looked up as nested levels.
            const auto object = fObjects->get_child_optional(ptree::path_type("obj:" + text, '\n'));
            if (!object) return nullptr;
            const auto value = object->get_child_optional("value");
            // An object that is not a stream carries its content under "value"; a stream has its
            // dictionary under "stream", "dict". Here the default separator is wanted, as the path
            // really has two levels. The loop then goes round again in case the value is itself a
            // reference.
            node = value ? &*value : &object->get_child("stream.dict");
        }
        return node;
    }
    // Both the dictionary and the value found are resolved, and null in gives null out. Calls can
    // therefore be nested, as PageResourceNames does for page, resources and category, without
    // testing each step.
    const ptree* Key(const ptree* dict, const std::string& key) const {
        dict = Resolve(dict);
        if (!dict) return nullptr;
        const auto child = dict->get_child_optional(ptree::path_type(key, '\n'));
        return child ? Resolve(&*child) : nullptr;
    }
    // Index 0 is the first page. An index past the end gives null, which Key() accepts.
    const ptree* Page(size_t index) const {
        if (!fObjects || index >= fPages.size()) return nullptr;
        const auto object = fObjects->get_child_optional(ptree::path_type("obj:" + fPages[index], '\n'));
        return object ? &object->get_child("value") : nullptr;
    }
    // The names of a resource category of a page.
    std::set<std::string> PageResourceNames(size_t page, const std::string& category) const {
        // A page without resources and a page without the category both give an empty set, so a
        // test for emptiness accepts a removed category as well as an empty one.
        std::set<std::string> names;
        if (const ptree* dict = Key(Key(Page(page), "/Resources"), category))
            for (const auto& entry : *dict) names.insert(entry.first);
        return names;
    }
    // Whether some object of the file holds the key in its dictionary (or stream dictionary),
    // with the value when one is given.
    bool AnyObjectHasKey(const std::string& key, const char* value = nullptr) const {
        // A file that could not be parsed also ends here with false, which an expectation of
        // absence would accept; the failure recorded by the constructor is what makes the test
        // fail then.
        if (!fObjects) return false;
        // The lambda is held in a named std::function so that it can call itself. It walks the
        // printed tree and does not follow references, so objects that refer to each other cannot
        // make it loop, and an object counts whether or not a page reaches it.
        std::function<bool(const ptree&)> has = [&](const ptree& node) {
            for (const auto& child : node) {
                // Keys are compared whole: a search for "/HT" is not satisfied by a "/HTP" that
                // stays in the file. A value is compared with the entry's own text, so it can
                // match a name such as "/Multiply" but not the contents of a nested dictionary.
                if (child.first == key && (!value || child.second.data() == value)) return true;
                if (has(child.second)) return true;
            }
            return false;
        };
        return has(*fObjects);
    }

private:
    ptree fRoot;
    // Points into fRoot and owns nothing; null when the file could not be read.
    const ptree* fObjects = nullptr;
    std::vector<std::string> fPages;
};

// Fixture of all tests below. They share one pattern: build a small file, run a table of visitors
// over it, and count how often a given message was logged.
class PatternAndSoftMaskContent : public FixRunTest {
protected:
    std::string Path(const std::string& name) { return ContentBuilder::TempFile(name); }
    // A failed write is recorded but the path is returned all the same, so the test continues and
    // the later steps fail as well.
    std::string Write(const PdfBuilder& pdf, const std::string& name) override {
        const std::string path = Path(name);
        EXPECT_TRUE(pdf.WriteTo(path));
        return path;
    }
    // Runs the table over the file and counts the logged messages with this id; other messages are
    // ignored. A test that gives saveTo goes on to examine the file saved under that path.
    size_t Count(const std::string& path, GOVTable& table, int32_t id, const std::string& saveTo = "") {
        std::vector<int32_t> ids;
        Run(path, table, saveTo, &ids);
        return size_t(std::count(ids.begin(), ids.end(), id));
    }
};

// The rendering parameters of the graphic state dictionary /T: an identity transfer
// function (it prints as without one), black generation, under-colour removal, a halftone
// and its origin, an intent.
const char* const kParameters =
    "<< /TR << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
    "/BG << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
    "/UCR << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> "
    "/HT << /Type /Halftone /HalftoneType 1 /Frequency 60 /Angle 45 /SpotFunction /Round >> "
    "/HTP [3 4] /RI /Saturation >>";

// Page 1: the upper half painted with a coloured tiling pattern whose cell draws a spot
// colour at half opacity under /T; the lower half black under a luminosity soft mask whose
// group paints under /T too. The page's own content sets none of these parameters.
std::string PatternAndMaskPdf(PdfBuilder& pdf) {
    // The tint function goes in a straight line from no ink to its end colour: tint 1, which the
    // cell uses, gives 0 0.2 0.9 0 in CMYK, and tint 0.5 would give 0 0.1 0.45 0.
    const int tint = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.9 0] /N 1 >>");
    // The cell fills 10 by 10 of its 20 by 20 tile, so a quarter of the upper half is painted. /T
    // and /A stand in the pattern's own resources, so a visitor that looks only at the page's
    // content and resources cannot find them.
    const int pattern = pdf.AddStream(
        "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
        "/Resources << /ExtGState << /T " +
            std::string(kParameters) +
            " /A << /ca 0.5 /CA 0.5 >> >> /ColorSpace << /Gold [/Separation /Gold /DeviceCMYK " + std::to_string(tint) +
            " 0 R] >> >>",
        "q /T gs /A gs /Gold cs 1 scn 0 0 10 10 re f Q\n");
    // The group paints gray 0.8 over its whole box. As a luminosity mask this lets 80 percent of
    // the black through, so the lower half appears as a gray of about 0.2 on white paper.
    const int group = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group << /S /Transparency /CS /DeviceGray >> "
        "/Resources << /ExtGState << /T " +
            std::string(kParameters) + " >> >>",
        "q /T gs 0.8 g 0 0 200 100 re f Q\n");
    // The page has no transparency group of its own. Both halves are wrapped in q and Q, so the
    // mask set for the lower one does not reach the pattern.
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /Pattern << /P " + std::to_string(pattern) +
                    " 0 R >> /ExtGState << /M << /SMask << /S /Luminosity /G " + std::to_string(group) +
                    " 0 R >> >> >> >>",
                "q /Pattern cs /P scn 0 100 200 100 re f Q\nq /M gs 0 g 0 0 200 100 re f Q\n");
    return "pattern-mask.pdf";
}

// Each parameter check must report two objects, the rectangle of the cell and that of the mask
// group. A count of 0 would mean neither is visited, and 1 that only one of them is.
TEST_F(PatternAndSoftMaskContent, ChecksLookInsidePatternCellsAndSoftMaskGroups) {
    const std::string input = WriteBuilt(PatternAndMaskPdf);
    // A case adds its visitors through a function, not as a single object, because the last one
    // needs four of them in order.
    struct Case {
        const char* name;
        std::function<void(GOVTable&)> add;
        int32_t message;
        size_t found;
    } cases[] = {
        {"transfer", [](GOVTable& t) { t.Append(new GOVCheckTransfer); }, kStrTransferFunction, 2},
        {"halftone", [](GOVTable& t) { t.Append(new GOVCheckHalftone); }, kStrHalftone, 2},
        {"halftone phase", [](GOVTable& t) { t.Append(new GOVCheckHalftonePhase); }, kStrHalftonePhase, 2},
        {"black generation", [](GOVTable& t) { t.Append(new GOVCheckBlackGeneration); }, kStrBlackGeneration, 2},
        {"under-colour removal", [](GOVTable& t) { t.Append(new GOVCheckUnderColorRemoval); }, kStrUnderColorRemoval,
         2},
        {"intent",
         [](GOVTable& t) {
             // /T sets Saturation in the cell and in the group, which makes two findings. The two
             // rectangles on the page set no intent and so have the PDF default,
             // RelativeColorimetric, which is the one asked for here.
             t.Append(new GOVCheckRenderingIntent(kGOVIntentAllObjects, GBuffer("RelativeColorimetric"),
                                                  kGOVIntentIsNotNamed));
         },
         kStrIntentIsNotNamed, 2},
        // The masked rectangle and the see-through cell.
        {"transparency", [](GOVTable& t) { t.Append(new GOVCheckTransparency); }, kStrTransparency, 2},
        {"transparency with a spot colour",
         [](GOVTable& t) {
             // Transparent objects and spot-coloured objects are selected one after the other and
             // then intersected. The masked rectangle is transparent but plain black, so only the
             // cell's Gold square is left to be logged.
             t.Append(new GOVSelectTransparency);
             t.Append(new GOVSelectSpotColor);
             t.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
             t.Append(new GOVCheckLogSelection(GString("spot")));
         },
         kStrSelectedObject, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh table, so no selection or visitor of an earlier case affects its
        // count.
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        c.add(table);
        EXPECT_EQ(Count(input, table, c.message), c.found);
    }
    // Selecting the transparent pages reaches the pattern cell: the page's blending space (it
    // has no group) is reported.
    PdfBuilder cellOnly;
    // The blend mode inside the cell is the only transparency in this file. If the cell were not
    // read, the page would not be selected and the check after it would have nothing to report.
    const int pattern = cellOnly.AddStream(
        "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
        "/Resources << /ExtGState << /A << /BM /Multiply >> >> >>",
        "/A gs 0.5 g 0 0 10 10 re f\n");
    cellOnly.AddPage("/MediaBox [0 0 100 100] /Resources << /Pattern << /P " + std::to_string(pattern) + " 0 R >> >>",
                     "/Pattern cs /P scn 0 0 100 100 re f\n");
    GOVTable pages;
    pages.Append(new GOVSelectTransparentPages);
    pages.Append(new GOVCheckBlendingColorSpace);
    EXPECT_EQ(Count(Write(cellOnly, "cell-only.pdf"), pages, kStrBlendingColorSpace), 1u);
}

// Ghostscript's separation device serves as the outside opinion on which inks the file needs; the
// check must then name the same spot colour.
TEST_F(PatternAndSoftMaskContent, TheInksOfAPatternCellAreThoseGhostscriptSeparates) {
    RequireTools("gs");
    const std::string input = WriteBuilt(PatternAndMaskPdf);
    std::vector<std::string> spots;
    // The four process plates are left out, which leaves the spot plates. Comparing with the full
    // list also catches an unexpected additional plate.
    for (const std::string& plate : TiffsepPlateNames(input, Path("pattern-plates")))
        if (plate != "Cyan" && plate != "Magenta" && plate != "Yellow" && plate != "Black") spots.push_back(plate);
    EXPECT_EQ(spots, std::vector<std::string>{"Gold"});
    // No spot colour at all is allowed: the finding names the separations counted.
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // One spot colour against a limit of zero has to fail, which makes the check log its finding
    // together with the ink names read below.
    table.Append(new GOVCheckNumSeparations(GOVCheckNumSeparations::kLessOrEqual, 0, true));
    std::vector<int32_t> ids;
    const auto logs = Run(input, table, "", &ids);
    ASSERT_EQ(size_t(std::count(ids.begin(), ids.end(), kStrNumSeparationsFails)), 1u);
    const GrValue* names = nullptr;
    // The ink names can be in any of the logged value sets, so all are searched; if several had
    // them, the last would be taken.
    for (const GrLoggedValues* values : logs)
        if (const GrValue* v = values->GetValue(GName("InkNames"))) names = v;
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->GetString(), GString("Gold"));
}

// Each fix must change the cell and the group, leave a file that qpdf accepts, satisfy the
// matching check when that file is read again, and leave the rendering as it was.
TEST_F(PatternAndSoftMaskContent, RemovalsChangeTheCellsAndGroupsAndKeepTheLook) {
    RequireTools("qpdf", "pdftoppm");
    const std::string input = WriteBuilt(PatternAndMaskPdf);
    const ContentBuilder::GrayImage original = ContentBuilder::RenderFirstPage(input, 36);
    // Without a rendered original the comparisons below would mean nothing, so the test stops
    // here.
    ASSERT_FALSE(original.pixels.empty());
    // Shows that the search finds a key known to be in the input, so that its later absence in the
    // outputs says something.
    EXPECT_TRUE(QpdfObjects(input).AnyObjectHasKey("/RI"));
    struct Case {
        const char* name;
        std::function<GOVisitorBase*()> fix, check;
        int32_t changed, found;
        const char* key;  // what no graphic state dictionary of the saved file holds
    } cases[] = {
        {"transfer", [] { return new GOVChangeRemoveTR; }, [] { return new GOVCheckTransfer; }, kStrTransferRemoved,
         kStrTransferFunction, "/TR"},
        {"halftone", [] { return new GOVChangeRemoveHT; }, [] { return new GOVCheckHalftone; }, kStrHalftoneRemoved,
         kStrHalftone, "/HT"},
        {"halftone phase", [] { return new GOVChangeRemoveHTP; }, [] { return new GOVCheckHalftonePhase; },
         kStrHalftonePhaseRemoved, kStrHalftonePhase, "/HTP"},
        {"black generation", [] { return new GOVChangeRemoveBG; }, [] { return new GOVCheckBlackGeneration; },
         kStrBlackGenerationRemoved, kStrBlackGeneration, "/BG"},
        {"under-colour removal", [] { return new GOVChangeRemoveUCR; }, [] { return new GOVCheckUnderColorRemoval; },
         kStrUnderColorRemovalRemoved, kStrUnderColorRemoval, "/UCR"},
        {"intent", [] { return new GOVChangeRenderingIntent(GBuffer("RelativeColorimetric")); },
         [] {
             return new GOVCheckRenderingIntent(kGOVIntentAllObjects, GBuffer("RelativeColorimetric"),
                                                kGOVIntentIsNotNamed);
         },
         kStrIntentChanged, kStrIntentIsNotNamed, "/RI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case names contain spaces, as in "fixed-halftone phase.pdf", which is one reason the
        // paths must be quoted when they go into a shell command.
        const std::string output = Path(std::string("fixed-") + c.name + ".pdf");
        GOVTable fix;
        fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        fix.Append(c.fix());
        // Two changes, the same number that the checks find in this input: one in the pattern cell
        // and one in the mask group.
        EXPECT_EQ(Count(input, fix, c.changed, output), 2u);
        EXPECT_TRUE(QpdfCheck(output));
        GOVTable again;
        again.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        // The check runs over the saved file, not over the document in memory, so a change that
        // was made but not written would show up here.
        again.Append(c.check());
        EXPECT_EQ(Count(output, again, c.found), 0u);
        // The dictionaries that set the parameter are no longer named by any content.
        EXPECT_FALSE(QpdfObjects(output).AnyObjectHasKey(c.key));
        // Both renderings use the same resolution, otherwise they could not be compared. A
        // difference of up to 2 is allowed for rounding.
        EXPECT_LE(ContentBuilder::LargestDifference(original, ContentBuilder::RenderFirstPage(output, 36)), 2);
    }
}

TEST_F(PatternAndSoftMaskContent, RemovingTransparencyMakesTheCellOpaqueAndKeepsMaskGroups) {
    RequireTools("qpdf", "pdftoppm");
    const std::string input = WriteBuilt(PatternAndMaskPdf);
    const std::string output = Path("opaque-cell.pdf");
    GOVTable fix;
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // The selection is duplicated because the next step turns the copy into the forms the objects
    // belong to. The union then joins those forms with the original objects, so the fix gets both.
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kDuplicate));
    fix.Append(new GOVSelectFormFromContents(false));
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
    fix.Append(new GOVChangeRemoveTrans);
    // The two are the masked black rectangle on the page and the half-opaque square in the cell,
    // the same two that the transparency check finds in this input.
    EXPECT_EQ(Count(input, fix, kStrTransparencyRemoved, output), 2u);
    EXPECT_TRUE(QpdfCheck(output));
    GOVTable again;
    again.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    again.Append(new GOVCheckTransparency);
    EXPECT_EQ(Count(output, again, kStrTransparency), 0u);
    const QpdfObjects objects(output);
    EXPECT_FALSE(objects.AnyObjectHasKey("/Luminosity"));  // no mask is named any more
    // The cell now covers what showed through it.
    EXPECT_GT(ContentBuilder::LargestDifference(ContentBuilder::RenderFirstPage(input, 36),
                                                ContentBuilder::RenderFirstPage(output, 36)),
              20);

    // A transparent object inside a mask's group loses its transparency, and the group stays
    // a transparency group (a mask is drawn from one).
    PdfBuilder masked;
    // White at half opacity inside the group gives the mask a luminosity of about 0.5. This
    // constant alpha is the only one in the file.
    const int group = masked.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >> "
        "/Resources << /ExtGState << /H << /ca 0.5 >> >> >>",
        "/H gs 1 g 0 0 100 100 re f\n");
    masked.AddPage("/MediaBox [0 0 100 100] /Resources << /ExtGState << /M << /SMask << /S /Luminosity /G " +
                       std::to_string(group) + " 0 R >> >> >> >>",
                   "q /M gs 0 g 0 0 100 100 re f Q\n");
    const std::string maskInput = Write(masked, "masked-group.pdf");
    GOVTable inside;
    inside.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    inside.Append(new GOVSelectTransparency(true, false, false));  // constant alpha only
    inside.Append(new GOVSelectOperator(GOVSelectOperator::kDuplicate));
    inside.Append(new GOVSelectFormFromContents(false));
    inside.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
    // The flags match those of the selection above. The black rectangle on the page is transparent
    // through its mask, not through constant alpha, so it is left alone and the count below is 1,
    // not 2.
    inside.Append(new GOVChangeRemoveTrans(true, false, false));
    const std::string maskOutput = Path("masked-group-opaque.pdf");
    EXPECT_EQ(Count(maskInput, inside, kStrTransparencyRemoved, maskOutput), 1u);
    EXPECT_TRUE(QpdfCheck(maskOutput));
    const QpdfObjects maskObjects(maskOutput);
    EXPECT_TRUE(maskObjects.AnyObjectHasKey("/Group"));
    EXPECT_TRUE(maskObjects.AnyObjectHasKey("/SMask"));
    GOVTable alpha;
    alpha.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // Limited to constant alpha again, because the mask is meant to stay and would count as
    // transparency in an unrestricted check.
    alpha.Append(new GOVCheckTransparency(true, false, false));
    EXPECT_EQ(Count(maskOutput, alpha, kStrTransparency), 0u);
}

TEST_F(PatternAndSoftMaskContent, PatternsThatDrawThemselvesOrNestDeepAreReadWithinTheBudget) {
    // A pattern whose cell paints with itself, and a chain of patterns each painting the next
    // twice: reading stops, the checks still run over what was read.
    PdfBuilder pdf;
    // The number is reserved first because the pattern's resources have to name the pattern itself
    // before it is written.
    const int self = pdf.ReserveObject();
    const std::string selfData = "/A gs /Pattern cs /S scn 0 0 5 5 re f\n";
    // The stream is put together by hand, as the object number already exists. The length counts
    // selfData alone; the line break before "endstream" is not part of the data.
    pdf.SetObject(self,
                  "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                  "/YStep 10 /Resources << /Pattern << /S " +
                      std::to_string(self) + " 0 R >> /ExtGState << /A << /ca 0.5 >> >> >> /Length " +
                      std::to_string(selfData.size()) + " >>\nstream\n" + selfData + "\nendstream");
    // Zero stands for no pattern yet, so the first round builds the innermost cell, which only
    // draws a black square.
    int next = 0;
    // The chain is built from the inside out. Each of the 29 levels above the innermost paints the
    // one below it twice, so reading every use in full would visit the innermost cell 2 to the
    // power 29 times, over 500 million. The test can finish only if the reading is bounded.
    for (int level = 0; level < 30; ++level) {
        const std::string resources =
            next ? "/Resources << /Pattern << /N " + std::to_string(next) + " 0 R >> >>" : "/Resources << >>";
        const std::string data = next ? "/Pattern cs /N scn 0 0 5 5 re f /N scn 5 5 5 5 re f\n" : "0 g 0 0 5 5 re f\n";
        next = pdf.AddStream(
            "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
            "/YStep 10 " +
                resources,
            data);
    }
    // The self-painting pattern and the outermost pattern of the chain are each used once by the
    // page. The chain contains no transparency, so it adds nothing to the count below.
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /Pattern << /S " + std::to_string(self) + " 0 R /N " +
                    std::to_string(next) + " 0 R >> >>",
                "/Pattern cs /S scn 0 0 50 50 re f /N scn 50 50 50 50 re f\n");
    const std::string input = Write(pdf, "self-pattern.pdf");
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVCheckTransparency);
    EXPECT_EQ(Count(input, table, kStrTransparency), 1u);  // the cell, read once
}

TEST_F(PatternAndSoftMaskContent, InlineImagesTakeTheNewIntent) {
    RequireTools("qpdf");
    PdfBuilder pdf;
    // The first image has two samples of 8 bits, so two data bytes; the first of them is 0x20,
    // itself a space, and a reader may skip just one blank after ID. The line break after the data
    // also ends the hex escape in C++, which would otherwise take the E of EI as another digit.
    pdf.AddPage("/MediaBox [0 0 100 100]",
                "q 50 0 0 50 0 0 cm BI /W 2 /H 1 /CS /G /BPC 8 /Intent /Saturation ID \x20\xA0\nEI Q\n"
                "q 50 0 0 50 50 50 cm BI /W 1 /H 1 /CS /G /BPC 8 /Intent /Perceptual ID \x80\nEI Q\n");
    const std::string input = Write(pdf, "inline-intent.pdf");
    struct Case {
        const char* name;
        const char* intent;  // the intent set (empty: none)
        size_t changed;
        std::string content;  // what the rewritten content says of the images' intents
    } cases[] = {
        // The image that had the intent already gets it for its graphic state as well.
        {"named", "Perceptual", 2, "/Intent /Perceptual"},
        {"cleared", "", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = Path(std::string("inline-") + c.name + ".pdf");
        std::vector<int32_t> ids =
            IdsAfterSelectingAll(input, {new GOVChangeRenderingIntent(GBuffer(c.intent))}, output);
        EXPECT_EQ(size_t(std::count(ids.begin(), ids.end(), kStrIntentChanged)), c.changed);
        // No image may be reported as impossible to change: an inline image has its intent in the
        // content stream, so changing it means rewriting that stream.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), kStrIntentNotChanged), 0);
        EXPECT_TRUE(QpdfCheck(output));
        // The qdf form stores the streams uncompressed, so the images' entries can be searched for
        // as plain text in the file.
        const GTestCommandResult content = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(output) +
                                                          " " + ShellQuote(output + ".qdf"));
        ASSERT_EQ(content.exitCode, 0) << content.output;
        const std::string text = PdfBuilder::ReadFile(output + ".qdf");
        // Saturation was the first image's intent and is the target of neither case, so it has to
        // be gone in both.
        EXPECT_EQ(text.find("/Saturation"), std::string::npos);
        if (!c.content.empty())
            EXPECT_NE(text.find(c.content), std::string::npos);
        else
            EXPECT_EQ(text.find("/Intent"), std::string::npos);
        GOVTable check;
        check.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        check.Append(
            new GOVCheckRenderingIntent(kGOVIntentImages, GBuffer(*c.intent ? c.intent : ""), kGOVIntentIsNotNamed));
        EXPECT_EQ(Count(output, check, kStrIntentIsNotNamed), 0u);
    }
}

TEST_F(PatternAndSoftMaskContent, ARewrittenGraphicStateKeepsItsHalftoneOrigin) {
    RequireTools("qpdf");
    PdfBuilder pdf;
    // Both dictionaries combine a transfer function with a halftone origin, one under /HTP and one
    // under /HTO. Exponent 2 makes the function a real one, taking 0.5 to 0.25, so its removal may
    // change the look and no renderings are compared.
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ExtGState << "
        "/H << /HTP [3 4] /TR << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >> >> "
        "/O << /HTO [5 6] /TR << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >> >> >> >>",
        "q /H gs 0.5 g 0 0 10 10 re f Q q /O gs 0.5 g 20 0 10 10 re f Q\n");
    const std::string input = Write(pdf, "origin.pdf");
    const std::string output = Path("origin-kept.pdf");
    GOVTable fix;
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    fix.Append(new GOVChangeRemoveTR);
    EXPECT_EQ(Count(input, fix, kStrTransferRemoved, output), 2u);
    EXPECT_TRUE(QpdfCheck(output));
    const QpdfObjects objects(output);
    EXPECT_FALSE(objects.AnyObjectHasKey("/TR"));
    // Removing the transfer function means writing new graphic state dictionaries; these must
    // carry over the entries that the fix was not asked to touch, under the key each had before.
    EXPECT_TRUE(objects.AnyObjectHasKey("/HTP"));
    EXPECT_TRUE(objects.AnyObjectHasKey("/HTO"));
    GOVTable check;
    check.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    check.Append(new GOVCheckHalftonePhase);
    // Both objects are still reported, which also shows that the check recognises the origin under
    // either key.
    EXPECT_EQ(Count(output, check, kStrHalftonePhase), 2u);
}

TEST_F(PatternAndSoftMaskContent, ARewrittenPageDropsTheResourcesItNoLongerNamesAndLeavesSharedOnesAlone) {
    RequireTools("qpdf");
    // Both pages share one resource dictionary; only page 1 sets an intent, so only page 1 is
    // rewritten by the intent fix.
    PdfBuilder pdf;
    // One indirect dictionary serves both pages. /R is used by the first page, /W by the second,
    // and /Unused by neither.
    const int shared =
        pdf.AddObject("<< /ExtGState << /R << /RI /Saturation >> /W << /LW 2 >> >> /XObject << /Unused " +
                      std::to_string(ContentBuilder::AddGrayImage(pdf, 2, 2)) + " 0 R >> >>");
    const std::string resources = "/Resources " + std::to_string(shared) + " 0 R";
    pdf.AddPage("/MediaBox [0 0 100 100] " + resources, "q /R gs 0 g 0 0 10 10 re f Q\n");
    pdf.AddPage("/MediaBox [0 0 100 100] " + resources, "q /W gs 0 G 0 0 m 10 10 l S Q\n");
    const std::string input = Write(pdf, "shared-resources.pdf");
    const std::string output = Path("shared-resources-fixed.pdf");
    GOVTable fix;
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    fix.Append(new GOVChangeRenderingIntent(GBuffer("RelativeColorimetric")));
    // Only the object under /R has another intent. The line on page 2 has the default,
    // RelativeColorimetric, and needs no change.
    EXPECT_EQ(Count(input, fix, kStrIntentChanged, output), 1u);
    EXPECT_TRUE(QpdfCheck(output));
    const QpdfObjects objects(output);
    // Page 1 no longer sets the old state, so its name goes, and the image that it never painted
    // goes with it.
    EXPECT_TRUE(objects.PageResourceNames(0, "/ExtGState").count("/R") == 0);
    EXPECT_TRUE(objects.PageResourceNames(0, "/XObject").empty());
    // Page 2 was not rewritten and must still see the full shared dictionary, even the entries it
    // does not use. Pruning the shared object itself instead of a separate one for page 1 would
    // break this.
    EXPECT_EQ(objects.PageResourceNames(1, "/ExtGState"), (std::set<std::string>{"/R", "/W"}));
    EXPECT_EQ(objects.PageResourceNames(1, "/XObject"), (std::set<std::string>{"/Unused"}));
    GOVTable check;
    check.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    check.Append(
        new GOVCheckRenderingIntent(kGOVIntentAllObjects, GBuffer("RelativeColorimetric"), kGOVIntentIsNotNamed));
    EXPECT_EQ(Count(output, check, kStrIntentIsNotNamed), 0u);

    // A form without resources of its own draws with the page's: nothing is dropped there.
    PdfBuilder inherit;
    // The form uses /W but has no resources, so the name is looked up in those of the page. The
    // page's own content names only /R and /F, which makes /W look unused to anyone who reads that
    // content alone.
    const int form = inherit.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "/W gs 0 0 5 5 re S\n");
    inherit.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ExtGState << /R << /RI /Saturation >> /W << /LW 2 >> >> "
        "/XObject << /F " +
            std::to_string(form) + " 0 R >> >>",
        "q /R gs 0 g 0 0 10 10 re f Q /F Do\n");
    const std::string inheritOutput = Path("inherited-resources-fixed.pdf");
    GOVTable fixAgain;
    fixAgain.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    fixAgain.Append(new GOVChangeRenderingIntent(GBuffer("RelativeColorimetric")));
    // The number of changes is of no interest here; the run is made for the file it saves.
    Count(Write(inherit, "inherited-resources.pdf"), fixAgain, kStrIntentChanged, inheritOutput);
    EXPECT_TRUE(QpdfCheck(inheritOutput));
    // Without /W on the page, the form's gs operator would name a graphic state that does not
    // exist.
    EXPECT_EQ(QpdfObjects(inheritOutput).PageResourceNames(0, "/ExtGState").count("/W"), 1u);
}

// A page written by ghostscript from PostScript with constant alpha, a blend mode and a
// tiling pattern whose cell paints at half opacity; ghostscript also sets black generation and
// under-colour removal for the page. The same file as qpdf rewrites it (uncompressed, and
// with object streams).
TEST_F(PatternAndSoftMaskContent, GhostscriptWrittenTransparencyInEveryQpdfLayout) {
    RequireTools("gs", "qpdf", "pdftoppm");
    // Three objects carry transparency: a half-opaque red rectangle over the blue one, a green one
    // multiplied onto it, and the half-opaque square in the pattern cell. Alpha and blend mode are
    // set back after each of the first two, so they do not spread to what follows.
    const std::string postscript =
        "%!PS\n<< /PageSize [200 200] >> setpagedevice\n"
        "0 0 1 setrgbcolor 20 20 100 100 rectfill\n"
        "0.5 .setfillconstantalpha 1 0 0 setrgbcolor 60 60 100 100 rectfill 1 .setfillconstantalpha\n"
        "/Multiply .setblendmode 0 1 0 setrgbcolor 10 120 50 50 rectfill /Normal .setblendmode\n"
        "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20\n"
        "   /PaintProc { pop 0.5 .setfillconstantalpha 1 0 1 setrgbcolor 0 0 10 10 rectfill } >>\n"
        "matrix makepattern setpattern 120 10 70 70 rectfill\nshowpage\n";
    const std::string ps = Path("gs-transparency.ps");
    ASSERT_TRUE(PdfBuilder::WriteFile(ps, postscript));
    const std::string written = Path("gs-transparency.pdf");
    // ALLOWPSTRANSPARENCY is needed because Ghostscript does not offer its transparency operators
    // to PostScript programs by default.
    const GTestCommandResult gs = RunTestCommand(
        "gs -q -dNOPAUSE -dBATCH -dSAFER -dALLOWPSTRANSPARENCY -sDEVICE=pdfwrite -sOutputFile=" + ShellQuote(written) +
        " " + ShellQuote(ps) + " 2>&1");
    ASSERT_EQ(gs.exitCode, 0) << gs.output;
    std::vector<std::string> layouts = {written};
    for (const char* options : {"--qdf --object-streams=disable", "--object-streams=generate"}) {
        // The number in the name is the size of the list before the new entry is added, so the
        // files end in ".1.pdf" and ".2.pdf" and do not overwrite each other or the first one.
        layouts.push_back(written + "." + std::to_string(layouts.size()) + ".pdf");
        const GTestCommandResult r = RunTestCommand(std::string("qpdf ") + options + " " + ShellQuote(written) + " " +
                                                    ShellQuote(layouts.back()) + " 2>&1");
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    struct Case {
        const char* name;
        std::function<GOVisitorBase*()> fix, check;
        int32_t changed, found;
        size_t count;
        // The value is needed for /BM because the page also returns to Normal, and a /BM entry
        // with that value may rightly stay in the file. A null value accepts any entry with the
        // key.
        const char *key, *value;  // an entry of the graphic states that set it, gone after the fix
        bool sameLook;
    } cases[] = {
        // The half-opaque rectangle, the multiplied one and the cell of the pattern.
        {"transparency", [] { return new GOVChangeRemoveTrans; }, [] { return new GOVCheckTransparency; },
         kStrTransparencyRemoved, kStrTransparency, 3, "/BM", "/Multiply", false},
        // Set right before the pattern fills its rectangle (the cell starts from the page's
        // initial state).
        {"black generation", [] { return new GOVChangeRemoveBG; }, [] { return new GOVCheckBlackGeneration; },
         kStrBlackGenerationRemoved, kStrBlackGeneration, 1, "/BG", nullptr, true},
        {"under-colour removal", [] { return new GOVChangeRemoveUCR; }, [] { return new GOVCheckUnderColorRemoval; },
         kStrUnderColorRemovalRemoved, kStrUnderColorRemoval, 1, "/UCR", nullptr, true},
    };
    for (const std::string& input : layouts) {
        SCOPED_TRACE(input);
        // Each layout is compared with its own rendering, so a difference can only come from the
        // fix and not from the way qpdf arranged the file.
        const ContentBuilder::GrayImage original = ContentBuilder::RenderFirstPage(input, 36);
        ASSERT_FALSE(original.pixels.empty());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The entry must be there before the fix, or its absence afterwards would prove
            // nothing. It also shows that the entry can be found in each layout, with object
            // streams too.
            EXPECT_TRUE(QpdfObjects(input).AnyObjectHasKey(c.key, c.value));
            GOVTable check;
            check.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
            check.Append(c.check());
            EXPECT_EQ(Count(input, check, c.found), c.count);
            const std::string output = input + "-" + c.name + ".pdf";
            GOVTable fix;
            fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
            fix.Append(c.fix());
            // The fix must change exactly as many objects as the check found just before.
            EXPECT_EQ(Count(input, fix, c.changed, output), c.count);
            EXPECT_TRUE(QpdfCheck(output));
            GOVTable again;
            again.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
            again.Append(c.check());
            EXPECT_EQ(Count(output, again, c.found), 0u);
            EXPECT_FALSE(QpdfObjects(output).AnyObjectHasKey(c.key, c.value));
            const int difference =
                ContentBuilder::LargestDifference(original, ContentBuilder::RenderFirstPage(output, 36));
            // The two limits lie far apart on purpose: up to 2 passes for rounding, and more than
            // 20 for a change one can see. A result in between fails either way.
            if (c.sameLook)
                EXPECT_LE(difference, 2);
            else
                EXPECT_GT(difference, 20);  // what showed through is covered now
        }
    }
}

}  // namespace
