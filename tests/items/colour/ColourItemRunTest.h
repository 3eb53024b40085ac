#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../document/DocumentItemRun.h"
#include "ColourItemVisitors.h"
#include "GCColorManipulation.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GPathName.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"

// Tests of single colour items (no run): the action registry and the registered items, with
// the texts of the visitors an item builds and its stored form.
class ColourItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        GOVActionsLayer::Initialize();
        GpetRegisterDocumentItems();
        GpetRegisterColourItems();
    }
    void TearDown() override { GOVActionsLayer::Finalize(); }

    static std::vector<std::string> Checks(GpetProfileItem& item) { return ItemCheckTexts(item); }
    static std::vector<std::string> Fixes(GpetProfileItem& item, bool logging = true) {
        return ItemFixTexts(item, logging);
    }
    static std::unique_ptr<GpetProfileItem> RoundTrip(GpetProfileItem& item, GmProfile& store,
                                                      GOPDFDict* dictOut = nullptr) {
        return ItemRoundTrip(item, store, dictOut);
    }
};

// Tests that compile profiles of colour items and run them: the action registry, an actor,
// the registered items and the run's own colour-settings level, as the engine makes it.
class ColourItemRunTest : public WithDefaultActor<ColourItemTest> {
protected:
    void SetUp() override {
        WithDefaultActor::SetUp();
        GCColorManipulation::GetInstance().PushLevel();
    }
    void TearDown() override {
        GCColorManipulation::GetInstance().PopLevel();
        WithDefaultActor::TearDown();
    }
};

// The fill colour of each filled path of the first page, in content order: its space's
// short name ("CMYK", "Separation (Gold)") and its values.
inline std::vector<std::pair<std::string, std::vector<double>>> PageFills(const std::string& path) {
    std::vector<std::pair<std::string, std::vector<double>>> out;
    GODocument doc{GPathName(path)};
    doc.GetPage(0)->Accept([&](GOContentObject& object) {
        if (auto* p = dynamic_cast<GOPath*>(&object))
            if (p->IsFilled()) {
                const GOColorSpec& fill = p->GetGraphicState().GetFillColor();
                out.emplace_back(GOColorSpaceSupport::GetShortColorSpaceName(*fill.GetColorSpace(), true).GetUTF8(),
                                 fill.GetValues());
            }
        return true;
    });
    return out;
}
