// Steps that may change the document but find nothing to change in it: a removal of rendering
// parameters tells so from the document's dictionaries, and a removal that changes only the
// content of the pages it works on changes nothing until a page is written back. The run then
// counts their segments as no change, so it must see every change they do make.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "FixRunSupport.h"
#include "GOContent.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVExternalContentVisitors.h"
#include "GOVFamilies.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVRunScope.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"

namespace {

class QuietSegments : public FolderFixRunTest {
protected:
    QuietSegments() : FolderFixRunTest("quiet_segments") {}
};

// Every removal of a rendering parameter, and the application of transfer functions, says it
// changes nothing exactly when no dictionary of the document holds one of its entries: in a
// graphic-state dictionary of the page, of a form's resources or of an annotation's
// appearance, direct or an object of its own.
TEST_F(QuietSegments, RenderingParameterFixesTellFromEveryDictionaryOfTheDocument) {
    struct Fix {
        const char* name;
        std::function<GOVisitorBase*()> make;
        std::vector<std::string> keys;
    };
    const std::vector<Fix> fixes = {
        {"remove transfer", [] { return new GOVChangeRemoveTR(); }, {"/TR", "/TR2"}},
        {"apply transfer", [] { return new GOVChangeApplyTR(); }, {"/TR", "/TR2"}},
        {"remove halftone", [] { return new GOVChangeRemoveHT(); }, {"/HT"}},
        {"remove halftone origin", [] { return new GOVChangeRemoveHTP(); }, {"/HTP", "/HTO"}},
        {"remove black generation", [] { return new GOVChangeRemoveBG(); }, {"/BG", "/BG2"}},
        {"remove under-colour removal", [] { return new GOVChangeRemoveUCR(); }, {"/UCR", "/UCR2"}},
    };
    // Where an entry stands: "" none, else one of the places below.
    enum Place { kNone, kPage, kFormObject, kAppearance };
    auto build = [&](Place place, const std::string& key) {
        PdfBuilder pdf;
        const std::string entry = place == kNone ? "" : " " + key + " /Default";
        const std::string state = "<< /Type /ExtGState /LW 2" + (place == kPage ? entry : std::string()) + " >>";
        const int formState =
            pdf.AddObject("<< /Type /ExtGState /CA 1" + (place == kFormObject ? entry : std::string()) + " >>");
        const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /ExtGState << "
                                       "/G1 " +
                                           std::to_string(formState) + " 0 R >> >>",
                                       "/G1 gs 0 0 5 5 re f");
        const int appearance = pdf.AddStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /ExtGState << /G1 << /LW 1" +
                (place == kAppearance ? entry : std::string()) + " >> >> >>",
            "/G1 gs 0 0 5 5 re S");
        const int annotation = pdf.AddObject("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /F 4 /AP << /N " +
                                             std::to_string(appearance) + " 0 R >> >>");
        pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /ExtGState << /G0 " + state + " >> /XObject << /Fm " +
                        std::to_string(form) + " 0 R >> >> /Annots [" + std::to_string(annotation) + " 0 R]",
                    "/G0 gs /Fm Do");
        return Write(pdf, "rendering.pdf");
    };
    const std::vector<std::string> allKeys = {"/TR", "/TR2", "/HT", "/HTP", "/HTO", "/BG", "/BG2", "/UCR", "/UCR2"};
    for (Place place : {kNone, kPage, kFormObject, kAppearance}) {
        for (const std::string& key : allKeys) {
            if (place == kNone && key != allKeys.front()) continue;
            GODocument doc{GPathName(build(place, key))};
            for (const Fix& fix : fixes) {
                SCOPED_TRACE(std::string(fix.name) + ", place " + std::to_string(int(place)) + ", " + key);
                std::unique_ptr<GOVisitorBase> visitor(fix.make());
                const bool holds = place != kNone && std::find(fix.keys.begin(), fix.keys.end(), key) != fix.keys.end();
                EXPECT_EQ(visitor->ChangesNothingIn(doc), !holds);
            }
        }
    }
}

// The classes of the content objects of each page, as a content step is given them.
class RecordClasses : public GOVContentCheck {
public:
    explicit RecordClasses(std::shared_ptr<std::vector<std::string>> out)
        : GOVContentCheck(900401), fOut(std::move(out)) {}
    GOV_DECLARE_CLONE(RecordClasses)
    void RunPage(GOVRunScope& scope) override {
        std::string line = "page " + std::to_string(scope.GetPageIndex()) + ":";
        const GOVScopeObjects& objects = scope.GetObjects();
        for (long i = 0; i < objects.GetExtent().numContents; ++i)
            line += std::string(" ") + typeid(*objects.GetContentObject(i)).name();
        fOut->push_back(line);
    }

private:
    std::shared_ptr<std::vector<std::string>> fOut;
};

// A step of the whole document that changes nothing: a barrier between the segments.
class Barrier : public GOVCheck {
public:
    Barrier() : GOVCheck(900402) {}
    GOV_DECLARE_CLONE(Barrier)
    RunKind GetRunKind() const override { return kWholeDocument; }
};

// The removal of PostScript changes only the content of the pages it works on. Two pages draw
// one form that draws a PostScript XObject: the removal on the first of them writes the form
// anew, and the second, whose content the run kept from an earlier segment, is read again
// after that. The PostScript goes once, and no later segment sees it.
TEST_F(QuietSegments, APageWrittenBackByARemovalIsSeenByThePagesAfterIt) {
    PdfBuilder pdf;
    const int ps = pdf.AddStream("/Type /XObject /Subtype /PS", "% PostScript for the printer\n");
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /PS1 " +
                                       std::to_string(ps) + " 0 R >> >>",
                                   "0 0 5 5 re f /PS1 Do");
    const std::string resources = "/MediaBox [0 0 100 100] /Resources << /XObject << /Fm " + std::to_string(form) + " 0 R >> >>";
    pdf.AddPage("/MediaBox [0 0 100 100]", "0 0 10 10 re f");
    pdf.AddPage(resources, "/Fm Do");
    pdf.AddPage(resources, "q /Fm Do Q");
    const std::string path = Write(pdf, "postscript.pdf");

    auto before = std::make_shared<std::vector<std::string>>();
    auto after = std::make_shared<std::vector<std::string>>();
    GOVTable table;
    table.Append(new RecordClasses(before));
    table.Append(new Barrier());
    table.Append(Logging(new GOVRemovePSX()));
    table.Append(new Barrier());
    table.Append(new RecordClasses(after));
    GODocument doc{GPathName(path)};
    fDatabase = std::make_unique<GrReportDatabase>();
    {
        GOVDocModelAccess access(doc);
        GOVRun run(table, access, GOVScope(), fDatabase.get());
        run.Execute();
    }
    // One removal: the form of the second page; the third page's form is that form.
    EXPECT_EQ(fDatabase->GetNumLogs(), 1u);
    ASSERT_EQ(before->size(), 3u);
    ASSERT_EQ(after->size(), 3u);
    EXPECT_NE((*before)[2].find("PSXObject"), std::string::npos) << (*before)[2];
    for (const std::string& line : *after) EXPECT_EQ(line.find("PSXObject"), std::string::npos) << line;
}

}  // namespace
