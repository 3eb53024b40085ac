// Runs of a profile whose embedded action list holds overprint and colour-range visitors with a
// setting bound to a variable of the job's variable set: the variable's value, not the stored
// setting, decides what the run reports and fixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "GODocument.h"
#include "GOVColorRangeVisitors.h"
#include "GOVOverprintVisitors.h"
#include "GOVariableAttributes.h"
#include "GOVisitorSettings.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrProcessInfo.h"
#include "GmActionList.h"
#include "GmProfileFile.h"
#include "GpetItemIdentities.h"
#include "GpetProfileUtilities.h"
#include "GpetProfileVariables.h"
#include "GrRDBChain.h"
#include "GvVariableSet.h"
#include "GvVariableTypes.h"
#include "PdfBuilder.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWhiteOverprints = 1835001;   // a white object overprints
constexpr int32_t kBlackKnocksOut = 1835002;    // a black object knocks out
constexpr int32_t kOverprintChanged = 1836001;  // the fix changed an object's overprint

// One visitor of the list, made with its stored settings, and the attribute bound to the
// variable "Bound".
struct Bound {
    std::function<std::unique_ptr<GOVisitorBase>()> make;
    const char* attribute;
};

struct Case {
    const char* name;
    std::vector<Bound> actions;  // in list order; at most one with an attribute
    long value;                  // the value of "Bound"
    int32_t message;             // the finding that counts
    size_t stored, bound;        // how often it is logged with the stored setting / with the variable
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

std::unique_ptr<GOVisitorBase> Check(long purpose, long type) {
    return std::make_unique<GOVCheckOverprint>(purpose, type, kGOVOverprintPaths);
}

// A page with one black filled square that knocks out (no overprint).
std::string KnockoutSquarePdf(const fs::path& where) {
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 200 200]", "0 g 10 10 50 50 re f");
    const std::string path = (where / "square.pdf").string();
    EXPECT_TRUE(pdf.WriteTo(path));
    return path;
}

class BoundOverprintSettings : public StartedEngineTest<::testing::TestWithParam<Case>> {
protected:
    // How often the run logs the message, with the list's bindings kept or left out.
    size_t Run(const Case& c, bool bind) {
        GString name("Bound");
        const fs::path setFile = scratch.Path() / "job-variables.xml";
        WriteConstantVariableSet(setFile, name, GvVariableTypes::kNumber, QVariant(QString::number(c.value)));

        GmAcquiredProfile acquired;
        GmProfile& profile = *acquired.GetProfile();
        profile.SetVersion(4, 0);
        AddDefaultProfileItems(&profile);
        GmActionList list;
        list.SetName(GString("Overprint"));
        for (const Bound& action : c.actions) {
            std::unique_ptr<GOVisitorBase> visitor = action.make();
            if (bind && action.attribute)
                visitor->GetOrCreateVariableAttributes()->SetAttribute(GName(action.attribute), name);
            GADict dict = list.NewDict();
            GOVisitorSettings settings{GOPDFDict(dict)};
            visitor->Save(settings);
            list.AddActionDict(dict);
        }
        profile.InsertActionList(1, 0, -1, list);
        profile.SetCategoryState(kGpetCategoryEmbeddedLists, true);
        EXPECT_EQ(ProfileUsesVariables(&profile), bind);

        GPrConfig* config = manager->CreateConfig();
        config->GetPreflight().SetProfile(profile);
        config->GetPreflight().SetVariableSetFile(GPathName(setFile));
        manager->SetCurrentConfig(config);
        GODocument document{GPathName(KnockoutSquarePdf(scratch.Path()))};
        GPrProcessInfo info;
        info.SetDocument(&document);
        EXPECT_NO_THROW(GPrInterface::GetInstance()->Process(info));
        std::unique_ptr<GrRDBChain> chain = info.TakeRDBChain();
        manager->DeleteConfig(config);
        if (!chain) return 0;
        const std::vector<int32_t> logged = LoggedMessageIDs(*chain, false);
        return size_t(std::count(logged.begin(), logged.end(), c.message));
    }
};

TEST_P(BoundOverprintSettings, TheVariableDecidesWhatTheRunFinds) {
    const Case& c = GetParam();
    EXPECT_EQ(Run(c, false), c.stored) << "stored settings";
    EXPECT_EQ(Run(c, true), c.bound) << "bound to a variable of value " << c.value;
}

using Op = GOVCheckOverprint;
const Case kCases[] = {
    // The square knocks out: a white-knockout check finds nothing, a black-overprint one finds it.
    {"CheckPurpose",
     {{[] { return Check(Op::kWhiteKnockout, Op::kFill); }, "Purpose"}},
     Op::kBlackOverprint,
     kBlackKnocksOut,
     0,
     1},
    // A stroke check does not see a square that is only filled.
    {"CheckOverprintType",
     {{[] { return Check(Op::kBlackOverprint, Op::kStroke); }, "OverprintType"}},
     Op::kFill,
     kBlackKnocksOut,
     0,
     1},
    // Selecting overprinting fill leaves nothing to check; selecting knockout fill leaves the square.
    {"SelectByOverprintFill",
     {{[] { return std::make_unique<GOVSelectByOverprint>(kOverprintOn, kOverprintAsIs); }, "Fill"},
      {[] { return Check(Op::kBlackOverprint, Op::kFill); }, nullptr}},
     kOverprintOff,
     kBlackKnocksOut,
     0,
     1},
    {"SelectByOverprintStroke",
     {{[] { return std::make_unique<GOVSelectByOverprint>(kOverprintAsIs, kOverprintAsIs); }, "Stroke"},
      {[] { return Check(Op::kBlackOverprint, Op::kFill); }, nullptr}},
     kOverprintOn,
     kBlackKnocksOut,
     1,
     0},
    // A change that leaves the fill as it is changes nothing; one that turns it on changes the square.
    {"ChangeOverprintFill",
     {{[] { return std::make_unique<GOVChangeOverprint>(kOverprintAsIs, kOverprintAsIs); }, "Fill"}},
     kOverprintOn,
     kOverprintChanged,
     0,
     1},
    {"ChangeOverprintStroke",
     {{[] { return std::make_unique<GOVChangeOverprint>(kOverprintAsIs, kOverprintAsIs); }, "Stroke"}},
     kOverprintOn,
     kOverprintChanged,
     0,
     1},
    // Black (grey 0) lies in a grey range of 0 to 0.1 for the fill, not for the stroke.
    {"ColorRangePaintKind",
     {{[] { return std::make_unique<GOVSelectColorRange>(0.0, 0.1, 2L, long(GOVSelectColorRange::kGray)); },
       "PaintKind"},
      {[] { return Check(Op::kBlackOverprint, Op::kFill); }, nullptr}},
     1,
     kBlackKnocksOut,
     0,
     1},
    // Read as CMYK ranges (all 0 to 0.1, then zeros), grey is not DeviceCMYK colour.
    {"ColorRangeForm",
     {{[] { return std::make_unique<GOVSelectColorRange>(0.0, 0.1, 1L, long(GOVSelectColorRange::kGray)); }, "Form"},
      {[] { return Check(Op::kBlackOverprint, Op::kFill); }, nullptr}},
     GOVSelectColorRange::kFormCMYK,
     kBlackKnocksOut,
     1,
     0},
};

INSTANTIATE_TEST_SUITE_P(Visitors, BoundOverprintSettings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
