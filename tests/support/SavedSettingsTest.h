#pragma once
// A test fixture with an open scratch document to save visitor or profile-item settings
// into. Header only.
#include <gtest/gtest.h>

#include "GADoc.h"
#include "GOVisitorSettings.h"

class SavedSettingsTest : public ::testing::Test {
protected:
    SavedSettingsTest() { fDoc.Open(); }
    // The settings the object writes when saved into a fresh dictionary of the document.
    template <class Saver>
    GOVisitorSettings Saved(const Saver& saver) {
        GOVisitorSettings settings{GOPDFDict(fDoc)};
        saver.Save(settings);
        return settings;
    }
    GADoc fDoc;
};
