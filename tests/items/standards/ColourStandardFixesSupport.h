#pragma once
// Shared by the tests of the colour and image fix kinds: a PDF/X or PDF/A item reduced to
// holding fixes, and the environment their runs need.
#include <gtest/gtest.h>

#include "GCColorManipulation.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GpetDocumentItems.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileItemManager.h"
#include "GpetStandardsItems.h"
#include "GpetVisitorList.h"

// Where the test holders keep their standard version.
constexpr long kTestHolderVersionKey = 4700;

// A PDF/X (47) or PDF/A (48) item reduced to holding fixes: its version is a parameter, its
// fix visitors are those of its held fixes in held order, its summary their lines, and its
// version-2 import takes every fix that accepts.
class TestFixHolder : public GpetPDFStandardsProblemItem {
public:
    explicit TestFixHolder(bool isPDFX) : GpetPDFStandardsProblemItem(isPDFX ? 47 : 48, 0, 0, isPDFX, true, true) {}
    long GetStandardVersion() const override { return GetLongParameter(kTestHolderVersionKey, 0); }
    void AddDefaultFixes() override {}
    long ImportLegacyStandardSettings(GmProfile&) override { return 1; }
    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    void CreateCheckVisitors(GmProfile*, GpetVisitorList&) override {}
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override {
        for (GpetPDFStandardsFixesItem* fix : GetFixes()) fix->CreateFixVisitors(profile, logging, list);
    }
    void WriteParameters(GOPDFDict& dict) override { dict.PutInteger(kTestHolderVersionKey, GetStandardVersion()); }
    void ReadParameters(const GOPDFDict& dict) override {
        long version = 0;
        if (dict.GetInteger(kTestHolderVersionKey, version)) SetParameter(kTestHolderVersionKey, GValue(version));
    }
    void DescribeSettings(GpetItemSummary& summary) override { DescribeFixes(summary); }
};

// The action registry, an actor, the general item with the fixing switches, the standards
// fix kinds with the test holders as items 47 and 48, and the run's own colour-settings level.
class ColourStandardFixTest : public ::testing::Test {
protected:
    void SetUp() override {
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        GpetRegisterDocumentItems();
        GpetRegisterStandardsItems();
        GpetProfileItemManager* manager = GetProfileItemManager();
        manager->RegisterItemClass(47, []() -> GpetProfileItem* { return new TestFixHolder(true); });
        manager->RegisterItemClass(48, []() -> GpetProfileItem* { return new TestFixHolder(false); });
        GCColorManipulation::GetInstance().PushLevel();
    }
    void TearDown() override {
        GCColorManipulation::GetInstance().PopLevel();
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
    }
};
