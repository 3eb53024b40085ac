// The rendering-parameter and transparency visitors on their own: what counts as
// transparent, the selections between forms and their contents, the blending colour space
// check, and how a transfer function goes into colour values.
#include <memory>
#include <string>
#include <vector>

#include "FixRunSupport.h"
#include "GOColor.h"
#include "GOForm.h"
#include "GOPath.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GOVTransparencyVisitors.h"
#include "GrLoggedValues.h"
#include "PdfBuilder.h"
#include "ImageXObjectEntries.h"

namespace {

// Adds a count of findings to the shared fixture. The tests here run a table of visitors over a
// small PDF and judge the result by how often one string id was reported, or by the logged values
// themselves.
class RenderingTransparencyVisitors : public FixRunTest {
protected:
    // Findings with other ids in the same run do not disturb the result, and the logs that Run
    // returns are dropped, since the ids are enough here.
    size_t Count(const std::string& path, GOVTable& table, int32_t id) {
        std::vector<int32_t> ids;
        Run(path, table, "", &ids);
        return size_t(std::count(ids.begin(), ids.end(), id));
    }
};

// Path A; form F1 holding path B and form F2, which holds path C; path D.
std::string FormsPdf(PdfBuilder& pdf) {
    // The inner form has to be added first: its object number goes into the resources of F1, just
    // as the number of F1 goes into those of the page.
    const int inner = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 400 400]", "0 g 30 30 5 5 re f\n");
    pdf.AddPage("/MediaBox [0 0 400 400] /Resources << /XObject << /F1 " +
                    std::to_string(pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 400 400] /Resources << "
                                                 "/XObject << /F2 " +
                                                     std::to_string(inner) + " 0 R >> >>",
                                                 "0 g 20 20 5 5 re f /F2 Do\n")) +
                    " 0 R >> >>",
                "0 g 10 10 5 5 re f /F1 Do 40 40 5 5 re f\n");
    return "forms.pdf";
}

// The page gives six objects to select: paths A, B, C and D and forms F1 and F2. The cases push
// and combine sets on the selection stack, and the number of logged objects shows what was left on
// top.
TEST_F(RenderingTransparencyVisitors, FormsAndTheirContentsSelectEachOther) {
    const std::string input = WriteBuilt(FormsPdf);
    // Both path classes are joined into one type, so a drawn path is selected whichever of the two
    // it is held as. The counts below take one object for each drawn path.
    GOObjectType paths = GOPath::GetClassType();
    paths |= GOSubPath::GetClassType();
    struct Case {
        const char* name;
        std::function<void(GOVTable&)> select;
        size_t logged;
    } cases[] = {
        {"forms with their contents",
         [](GOVTable& t) {
             // F1 and F2 stay selected and B and C join them, which makes 4. F2 is also content of
             // F1 but counts once.
             t.Append(new GOVSelectType(GOForm::GetClassType()));
             t.Append(new GOVSelectContentsFromForm(GOVSelectContentsFromForm::kAddContents));
         },
         4},
        {"the contents of the forms alone",
         [](GOVTable& t) {
             // F2 is still logged here although the forms themselves are dropped, because it is
             // content of F1: B, F2 and C make 3.
             t.Append(new GOVSelectType(GOForm::GetClassType()));
             t.Append(new GOVSelectContentsFromForm(GOVSelectContentsFromForm::kContentsOnly));
         },
         3},
        {"the contents of the innermost forms of the paths",
         [&](GOVTable& t) {
             // The forms remain on the stack beneath the paths, so the intersection has two sets
             // to work on. B leads to F1 and C to F2, while A and D lie in no form; the contents
             // of F1 and F2 are again B, F2 and C.
             t.Append(new GOVSelectType(GOForm::GetClassType()));
             t.Append(new GOVSelectType(paths));
             t.Append(new GOVSelectFormFromContents(true));
             t.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
             t.Append(new GOVSelectContentsFromForm(GOVSelectContentsFromForm::kContentsOnly));
         },
         3},
        {"paths with the forms that hold them (duplicate, forms, union)",
         [&](GOVTable& t) {
             t.Append(new GOVSelectType(paths));
             // Going from paths to forms uses up the set it starts from, so a copy is needed for
             // the union to find the paths again: 4 paths and 2 forms make 6.
             t.Append(new GOVSelectOperator(GOVSelectOperator::kDuplicate));
             t.Append(new GOVSelectFormFromContents(false));
             t.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
         },
         6},
        {"the forms around the paths",
         [&](GOVTable& t) {
             // Without the copy only the forms are left. A and D add nothing, and F1 and F2 count
             // once each.
             t.Append(new GOVSelectType(paths));
             t.Append(new GOVSelectFormFromContents(false));
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        c.select(table);
        table.Append(new GOVCheckLogSelection(GString("label")));
        std::vector<int32_t> ids;
        const auto logs = Run(input, table, "", &ids);
        EXPECT_EQ(size_t(std::count(ids.begin(), ids.end(), kStrSelectedObject)), c.logged);
        for (const GrLoggedValues* values : logs)
            if (const GrValue* label = values->GetValue(GName("Label"))) {
                EXPECT_EQ(label->GetString(), GString("label"));
            }
    }
    // The derived selections replace the set they start from: the stack keeps its depth.
    EXPECT_EQ(GOVSelectContentsFromForm().GetRemovedPreviousSelections(), 1);
    EXPECT_EQ(GOVSelectFormFromContents().GetRemovedPreviousSelections(), 1);
}

// One page carries four transparent things of three kinds, next to two graphics states that look
// like transparency but change nothing. The flags of the check are then switched on in turn to see
// which kind each one excuses.
TEST_F(RenderingTransparencyVisitors, WhatCountsAsTransparent) {
    PdfBuilder pdf;
    const int mask = pdf.AddStream(ImageEntries(1, 1, "/DeviceGray", 8), std::string("\x80", 1));
    // The length is given because the sample is a zero byte: as a plain C string it would end at
    // once and leave the image without data.
    const int image = pdf.AddStream(ImageEntries(1, 1, "/DeviceGray", 8) + " /SMask " + std::to_string(mask) + " 0 R",
                                    std::string("\x00", 1));
    // The appearance itself is opaque, so the annotation counts through its /CA 0.5 alone.
    const int appearance = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 g 0 0 10 10 re f\n");
    // Each graphics state is set between q and Q, so that it does not carry over to the next
    // object and change the counts. /CA governs stroking, which is why the /Stroke path is painted
    // with S and not with f.
    pdf.AddPage(
        "/MediaBox [0 0 400 400] /Annots [<< /Type /Annot /Subtype /Square /Rect [300 300 310 310] /F 4 /CA "
        "0.5 /AP << /N " +
            std::to_string(appearance) + " 0 R >> >>] /Resources << /XObject << /Im " + std::to_string(image) +
            " 0 R >> /ExtGState << /Compat << /BM /Compatible >> /Screen << /BM [/Screen /Normal] >> /One << "
            "/ca 1 /CA 1 /SMask /None >> /Stroke << /CA 0.9 >> >> >>",
        "q /Compat gs 0 g 0 0 5 5 re f Q\n"   // not transparent
        "q /One gs 0 g 10 0 5 5 re f Q\n"     // not transparent
        "q /Screen gs 0 g 20 0 5 5 re f Q\n"  // blend mode
        "q /Stroke gs 0 G 30 0 5 5 re S Q\n"  // constant alpha
        "q 5 0 0 5 40 0 cm /Im Do Q\n");      // soft mask; and the annotation's opacity
    const std::string input = Write(pdf, "kinds.pdf");
    // A flag set to true lets that kind pass. Of the 4 findings, soft masks take away the image (3
    // left), alpha takes away the stroke and the annotation (2 left), and blend takes away the
    // /Screen path (3 left).
    struct Case {
        bool softMasks, alpha, blend;
        size_t found;
    } cases[] = {{false, false, false, 4},
                 {true, false, false, 3},
                 {false, true, false, 2},
                 {false, false, true, 3},
                 {true, true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.softMasks) + std::to_string(c.alpha) + std::to_string(c.blend));
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVCheckTransparency(c.softMasks, c.alpha, c.blend));
        EXPECT_EQ(Count(input, table, kStrTransparency), c.found);
    }
}

// Five pages: the first two have blending spaces that are accepted, the third has Lab, the fourth
// has no group and the fifth nothing transparent. Two logs are therefore expected.
TEST_F(RenderingTransparencyVisitors, BlendingColourSpaceOfPagesWithTransparency) {
    PdfBuilder pdf;
    const std::string content = "q /A gs 0 g 0 0 5 5 re f Q\n";
    const std::string resources = "/Resources << /ExtGState << /A << /ca 0.5 >> >> >>";
    const int icc = pdf.AddStream("/N 1", "not read here");
    pdf.AddPage("/MediaBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceRGB >> " + resources, content);
    pdf.AddPage("/MediaBox [0 0 100 100] /Group << /S /Transparency /CS [/ICCBased " + std::to_string(icc) +
                    " 0 R] >> " + resources,
                content);
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Group << /S /Transparency /CS [/Lab << /WhitePoint [1 1 1] >>] >> " + resources,
        content);
    pdf.AddPage("/MediaBox [0 0 100 100] " + resources, content);                                // no group
    pdf.AddPage("/MediaBox [0 0 100 100] /Group << /S /Transparency >>", "0 g 0 0 5 5 re f\n");  // opaque
    const std::string input = Write(pdf, "blending.pdf");
    GOVTable table;
    // This selection has to come before the check: it keeps out the opaque fifth page, whose group
    // names no colour space either.
    table.Append(new GOVSelectTransparentPages);
    table.Append(new GOVCheckBlendingColorSpace);
    std::vector<int32_t> ids;
    const auto logs = Run(input, table, "", &ids);
    // An ASSERT, because the lines below index both logs. They come in page order, Lab from the
    // third page and none from the fourth.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0]->GetValue(GName("BlendingColorSpace"))->GetString(), GString("Lab"));
    EXPECT_EQ(logs[1]->GetValue(GName("BlendingColorSpace"))->GetString(), GString("none"));
}

TEST_F(RenderingTransparencyVisitors, TransferFunctionsGoIntoColourValues) {
    // A type 2 function gives C0 + x^N * (C1 - C0), here the square root of x: 0.25 becomes 0.5.
    const QPDFObjectHandle gamma =
        QPDFObjectHandle::parse("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 0.5 >>");
    // With C0 and C1 swapped and N 1 this is 1 - x, so 0.2 becomes 0.8.
    const QPDFObjectHandle invert = QPDFObjectHandle::parse("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
    // The order matters: the first three functions serve red, green and blue, the fourth gray. On
    // rgb only the red value changes, and gray 0.25 goes through gamma to 0.5.
    QPDFObjectHandle four = QPDFObjectHandle::newArray();
    four.appendItem(invert);
    four.appendItem(QPDFObjectHandle::newName("/Identity"));
    four.appendItem(QPDFObjectHandle::newName("/Identity"));
    four.appendItem(gamma);
    const auto spot = GOColorSpaceResource::CreateSeparation("Spot", 0, 1, 0, 0);
    const auto lab = GOColorSpaceResource::Create(QPDFObjectHandle::parse("[/Lab << /WhitePoint [1 1 1] >>]"));
    const auto gray = GOColorSpaceResource::GetDeviceGray();
    const auto rgb = GOColorSpaceResource::GetDeviceRGB();
    const auto cmyk = GOColorSpaceResource::GetDeviceCMYK();
    const auto spec = [](const auto& space, std::vector<double> values) { return GOColorSpec(space, values); };
    const long through = GOVPrepressSupport::kSpotThroughGray, unchanged = GOVPrepressSupport::kSpotUnchanged;
    // The spot behaviour matters to the two spot rows; the others pass 0. Through gray, a tint of
    // 0.75 is treated as 0.25 light, which gamma raises to 0.5, and the complement gives a tint of
    // 0.5. Rows with ok false leave out empty, as no colour is compared for them.
    struct Case {
        const char* name;
        QPDFObjectHandle transfer;
        long spotBehaviour;
        GOColorSpec in;
        bool ok;
        std::vector<double> out;
    } cases[] = {
        {"gray", gamma, 0, spec(gray, {0.25}), true, {0.5}},
        {"rgb", gamma, 0, spec(rgb, {0.25, 1, 0}), true, {0.5, 1, 0}},
        // Inks go through the function as their additive complement: 0.75 ink is 0.25 light.
        {"cmyk", gamma, 0, spec(cmyk, {0.75, 0, 1, 0}), true, {0.5, 0, 1, 0}},
        {"four functions on rgb", four, 0, spec(rgb, {0.2, 0.3, 0.4}), true, {0.8, 0.3, 0.4}},
        {"four functions on gray use the fourth", four, 0, spec(gray, {0.25}), true, {0.5}},
        {"spot through gray", gamma, through, spec(spot, {0.75}), true, {0.5}},
        {"spot unchanged", gamma, unchanged, spec(spot, {0.75}), true, {0.75}},
        {"lab cannot", gamma, 0, spec(lab, {50, 0, 0}), false, {}},
        {"not a function", QPDFObjectHandle::newInteger(3), 0, spec(gray, {0.25}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GOColorSpec out;
        std::string reason;
        // A wrong result ends the whole test here, since the colour in out is worth comparing only
        // after a success.
        ASSERT_EQ(GOVChangeApplyTR::ApplyToColor(c.transfer, c.spotBehaviour, c.in, out, reason), c.ok);
        if (!c.ok) {
            // A refusal has to say why, for a space such as Lab as well as for a transfer entry
            // that is no function.
            EXPECT_FALSE(reason.empty());
            continue;
        }
        // The sizes must agree before the loop, which indexes the result by the length of the
        // expected values.
        ASSERT_EQ(out.GetValues().size(), c.out.size());
        // The tolerance absorbs rounding in the power and in the complements.
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_NEAR(out.GetValues()[i], c.out[i], 1e-6) << i;
        // The values change but the space does not: inks and spots come back in their own space
        // even when they passed through the function as light.
        EXPECT_EQ(out.GetColorSpace(), c.in.GetColorSpace());
    }
}

}  // namespace
