#pragma once
#include <gtest/gtest.h>

#include "GCColorManipulation.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"

// Tests that compile profiles of colour items and run them: the action registry, an actor,
// the registered items and the run's own colour-settings level, as the engine makes it.
class ColourItemRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        GpetRegisterDocumentItems();
        GpetRegisterColourItems();
        GCColorManipulation::GetInstance().PushLevel();
    }
    void TearDown() override {
        GCColorManipulation::GetInstance().PopLevel();
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
    }
};
