/*
 * Sets up the environment the output intent tests run in and turns visitors into short strings
 * that a test can compare with expected rows. The list function walks a visitor list in order and
 * passes each visitor to the describing function, which probes its concrete type by dynamic_cast
 * and prints the settings read through its getters. Profile bytes and colour spaces are reduced to
 * present or absent, so a row does not show which profile or space is held.
 */
#pragma once
// Shared by the output intent tests: the fixture (action registry, actor, registered items
// and the resources folder with the default profiles) and the visitor rows spelt out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GCColorManipulation.h"
#include "GFileSystemBase.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVSelectOperators.h"
#include "GpetDocumentItems.h"
#include "GpetStandardsItems.h"
#include "GpetVisitorList.h"

class OutputIntentTest : public ::testing::Test {
protected:
    // GoogleTest runs this before each test, so the path and both registrations are repeated every
    // time; TearDown does not undo them.
    void SetUp() override {
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder,
                                        GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        GpetRegisterDocumentItems();
        GpetRegisterStandardsItems();
        GCColorManipulation::GetInstance().PushLevel();
    }
    // Undoes SetUp in reverse: the colour level goes first, then the actor, and the actions layer
    // last.
    void TearDown() override {
        GCColorManipulation::GetInstance().PopLevel();
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
    }
};

// A default-constructed handle is uninitialized, which differs from holding a PDF null; both count
// as no space.
inline bool HasSpace(QPDFObjectHandle space) {
    return space.isInitialized() && !space.isNull();
}

// A visitor in one word with its arguments: the output-intent visitors with version, flags,
// texts and whether a profile is held ("P" or "-"), the change with its last flag and
// logging; the device-colour change with the spaces given.
inline std::string DescribeOutputIntentVisitor(const GOVisitorBase& v) {
    // The separators stay when texts are empty, so three empty texts give "||" and the columns
    // keep their places.
    auto texts = [](const GString& a, const GString& b, const GString& c) {
        return a.GetUTF8() + "|" + b.GetUTF8() + "|" + c.GetUTF8();
    };
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    // Version 7 with both flags false, empty texts and no profile gives "selOI(7,0,0,||,-)".
    auto test = [&](const char* name, const GOVOutputIntentExpectation& x) {
        return std::string(name) + "(" + std::to_string(x.version) + "," + flag(x.conditionFlag) + "," +
               flag(x.iccFlag) + "," + texts(x.identifier, x.registry, x.colorSpace) + "," +
               (x.profileData.IsEmpty() ? "-" : "P") + ")";
    };
    // The first cast that succeeds decides the row. As dynamic_cast also accepts derived classes,
    // a new subclass of a type tested here needs its branch before that type's.
    if (auto* s = dynamic_cast<const GOVSelectPDFXOutputIntent*>(&v)) return test("selOI", s->GetExpectation());
    if (auto* c = dynamic_cast<const GOVCheckPDFXOutputIntent*>(&v))
        return test("checkOI", c->GetExpectation()) + " W" + std::to_string(int(c->GetWarningLevel()));
    if (auto* c = dynamic_cast<const GOVChangePDFXOutputIntent*>(&v))
        return "changeOI(" + std::to_string(c->GetPDFXVersion()) + "," + flag(c->GetUseCondition()) + "," +
               flag(c->GetUseICC()) + "," + texts(c->GetIdentifier(), c->GetRegistry(), c->GetColorSpace()) + "," +
               (c->GetProfileData().IsEmpty() ? "-" : "P") + "," + flag(c->GetLastFlag()) + ")" +
               (c->GetLogging() ? " L" : "");
    if (auto* c = dynamic_cast<const GOVChangePDFX3DeviceColors*>(&v)) {
        std::string out = "devcolors(";
        // Spaces at indexes 0 and 2, version 6 and logging on give "devcolors(S-S,6) L".
        for (int i = 0; i < 3; ++i) out += HasSpace(c->GetSpace(i)) ? "S" : "-";
        return out + "," + std::to_string(c->GetPDFXVersion()) + ")" + (c->GetLogging() ? " L" : "");
    }
    if (auto* c = dynamic_cast<const GOVChangeDefaultColors*>(&v)) {
        std::string out = "cdefaults(";
        for (int i = 0; i < 3; ++i) out += HasSpace(c->GetSpace(i)) ? "S" : "-";
        return out + ")" + (c->GetLogging() ? " L" : "");
    }
    if (auto* s = dynamic_cast<const GOVSelectDefaultColors*>(&v))
        return "seldefaults(" + std::to_string(s->GetPDFXVersion()) + ")";
    if (auto* c = dynamic_cast<const GOVCheckDefaultColors*>(&v))
        return "defaults(" + std::to_string(c->GetPDFXVersion()) + ") W" + std::to_string(int(c->GetWarningLevel()));
    if (auto* o = dynamic_cast<const GOVSelectOperator*>(&v))
        return "op(" + std::to_string(long(o->GetOperation())) + ")";
    // Types without a branch show only their ID, so differences in their settings stay invisible
    // to a comparison.
    return "other:" + std::to_string(v.GetID());
}

// Keeps list order, one row per visitor, so tests can also check the sequence.
inline std::vector<std::string> DescribeOutputIntentList(GpetVisitorList& list) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(DescribeOutputIntentVisitor(*v));
    return out;
}
