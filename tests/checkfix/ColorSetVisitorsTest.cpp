// The colour-set visitors: which colours lie off a tint list, what the change makes of them,
// and their settings kept through save and load.
#include <gtest/gtest.h>

#include <memory>

#include "GADoc.h"
#include "GOColor.h"
#include "GOObjectFactory.h"
#include "GOVColorSetVisitors.h"
#include "GOVisitorSettings.h"

namespace {

GOColorSpec CMYK(double c, double m, double y, double k) {
    return GOColorSpec(GOObjectFactory::GetDeviceCMYKSpace(), GOCMYKValue(c, m, y, k));
}

// The separation's own CMYK equivalent is pure black whatever the name, so a result that carries
// gold's values can only have come from the tint list.
GOColorSpec Spot(const char* name, double tint) {
    return GOColorSpec(GOColorSpaceResource::CreateSeparation(name, 0, 0, 0, 1), std::vector<double>{tint});
}

// Builds the two-entry list used throughout: an unnamed process tint at index 0 and the named tint
// Gold at index 1. The flag selects whether the list holds the allowed colours (true) or the
// forbidden ones (false).
GOVColorSetData List(bool colorSet, long choice) {
    GOVColorSetData data;
    data.fColorSet = colorSet;
    data.fChoice = choice;
    data.fColors.Add(XASnapColor(0.25, 0, 0, 0));
    XASnapColor gold(0, 0.4, 1, 0);
    gold.SetColorantName(GBuffer("Gold"));
    data.fColors.Add(gold);
    return data;
}

TEST(ColorSetData, ColoursOffTheList) {
    struct Case {
        const char* name;
        GOColorSpec color;
        // Two separate expectations, because one is not always the negation of the other: RGB is
        // reported in neither mode. The tolerance is bracketed per component, as 0.254 still
        // matches 0.25 while 0.256 does not.
        bool offWhenAllowed, offWhenForbidden;
    } cases[] = {
        {"listed CMYK", CMYK(0.25, 0, 0, 0), false, true},
        {"within half a percent", CMYK(0.254, 0.004, 0, 0), false, true},
        {"just outside", CMYK(0.256, 0, 0, 0), true, false},
        {"other CMYK", CMYK(0, 0, 0, 1), true, false},
        {"CMYK of the named tint", CMYK(0, 0.4, 1, 0), true, false},  // a named tint is a spot colour
        {"listed spot at any tint", Spot("Gold", 0.3), false, true},
        {"other spot", Spot("Silver", 1), true, false},
        {"RGB is not looked at", GOColorSpec(GOObjectFactory::GetDeviceRGBSpace(), std::vector<double>{1, 0, 0}), false,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(List(true, -1).IsOffList(c.color), c.offWhenAllowed) << c.name;
        EXPECT_EQ(List(false, -1).IsOffList(c.color), c.offWhenForbidden) << c.name;
    }
}

TEST(ColorSetData, ReplacementFollowsTheChoice) {
    struct Case {
        const char* name;
        bool colorSet;
        // From 0 up, the choice counts named tints only: 0 gives Gold although it sits at index 1
        // of the list, and 1 is already past the end. -1 picks the nearest entry, so (0, 0.5, 0.9,
        // 0) goes to Gold, 0.1 away in two components. -2 turns a spot into process colour by
        // scaling the listed tint: 0.5 × (0, 0.4, 1, 0) = (0, 0.2, 0.5, 0).
        long choice;
        GOColorSpec color;
        bool replaced;
        std::string space;
        std::vector<double> values;
    } cases[] = {
        {"to the first named tint", true, 0, CMYK(0, 0, 0, 1), true, "Separation (Gold)", {1}},
        {"named index past the list", true, 1, CMYK(0, 0, 0, 1), false, "", {}},
        {"nearest tint", true, -1, CMYK(0.3, 0.05, 0, 0), true, "CMYK", {0.25, 0, 0, 0}},
        {"nearest is named", true, -1, CMYK(0, 0.5, 0.9, 0), true, "Separation (Gold)", {1}},
        {"on the list stays", true, 0, CMYK(0.25, 0, 0, 0), false, "", {}},
        {"forbidden spot to process", false, -2, Spot("Gold", 0.5), true, "CMYK", {0, 0.2, 0.5, 0}},
        {"process has nothing to become", false, -2, CMYK(0.25, 0, 0, 0), false, "", {}},
    };
    for (const Case& c : cases) {
        GOColorSpec out;
        // A failed ASSERT leaves the whole test, so the remaining cases do not run.
        ASSERT_EQ(List(c.colorSet, c.choice).Replacement(c.color, out), c.replaced) << c.name;
        if (!c.replaced) continue;
        EXPECT_EQ(GOColorSpaceSupport::GetShortColorSpaceName(*out.GetColorSpace(), true).GetUTF8(), c.space) << c.name;
        // The sizes must agree before the loop below indexes both vectors.
        ASSERT_EQ(out.GetValues().size(), c.values.size()) << c.name;
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(out.GetValues()[i], c.values[i], 1e-9) << c.name;
    }
}

TEST(ColorSetVisitors, SettingsSurviveSaveLoadAndClone) {
    GADoc doc;
    doc.Open();
    GOVCheckColorSet check;
    *check.fData = List(true, 0);
    check.fData->fColors[0].SetColorantName(GBuffer(""));  // an empty name is still a name
    GOVisitorSettings settings{GOPDFDict(doc)};
    check.Save(settings);
    GOVCheckColorSet loaded;
    loaded.Load(settings);
    std::unique_ptr<GOVisitorBase> clone(check.CreateClone());
    // The loaded and the cloned visitor must both reproduce the settings, so they go through the
    // same checks. The cast relies on the clone having the concrete type of its source.
    for (const GOVColorSetData* data : {loaded.fData.get(), static_cast<GOVCheckColorSet&>(*clone).fData.get()}) {
        EXPECT_TRUE(data->fColorSet);
        EXPECT_EQ(data->fChoice, 0);
        ASSERT_EQ(data->fColors.GetSize(), 2u);
        EXPECT_TRUE(data->fColors[0].HasColorantName());
        EXPECT_EQ(data->fColors[0].GetColorantString(), "");
        EXPECT_DOUBLE_EQ(data->fColors[0].GetCyan(), 0.25);
        EXPECT_EQ(data->fColors[1].GetColorantString(), "Gold");
        EXPECT_DOUBLE_EQ(data->fColors[1].GetYellow(), 1);
    }
    // Loading must fill the visitor's own data object; sharing the pointer would let an edit to
    // one visitor alter the other.
    EXPECT_NE(loaded.fData.get(), check.fData.get());

    // This visitor holds the settings as direct members instead of behind fData, so its round trip
    // is tested separately, with the opposite flag and a negative choice.
    GOVChangeColorSet change;
    change.fColorSet = false;
    change.fChoice = -2;
    change.fColors = List(false, -2).fColors;
    GOVisitorSettings changeSettings{GOPDFDict(doc)};
    change.Save(changeSettings);
    GOVChangeColorSet back;
    back.Load(changeSettings);
    EXPECT_FALSE(back.fColorSet);
    EXPECT_EQ(back.fChoice, -2);
    ASSERT_EQ(back.fColors.GetSize(), 2u);
    // The counterpart of the named first colour above: a tint saved without a name must not gain
    // one on loading, since a name would make it a spot colour.
    EXPECT_FALSE(back.fColors[0].HasColorantName());
    EXPECT_EQ(back.fColors[1].GetColorantString(), "Gold");
}

}  // namespace
