#pragma once
// A visitor's settings saved in their stored form (in the scratch document) and loaded into
// another visitor of the same class: what a compiled profile keeps must come back.
#include "GADoc.h"
#include "GOVisitorSettings.h"

inline void SettingsRoundTrip(const GOVisitorBase& visitor, GOVisitorBase& into) {
    GADoc doc = GAScratchDoc::GetInstance();
    GOVisitorSettings settings{GOPDFDict(doc)};
    visitor.Save(settings);
    into.Load(settings);
}
