#pragma once
#include <memory>

#include "GvLocalizedStrings.h"
#include "GvVariableSet.h"
#include "QX_TAny.h"
#include "TName.h"

// The languages in which generated variables are labelled and described.
extern const char* const kVariableSetLanguages[7];

// Writes the XML of a variable set that holds one Runename variable for each Runename of
// the name resolver into the answer (a QX_TDataBlock). With labels, the set and its
// variables carry names and descriptions in the languages above. When building or writing
// the set fails, a line goes to the standard error stream, the answer holds what was
// written so far and QXM_EException is raised, so that the caller never takes a broken
// set for a good one.
void GenerateVariableSetXml(const TName& names, QX_TAny& answer, bool withLabels);

// The variable set of the name resolver's Runenames (owned by the caller).
std::unique_ptr<GvVariableSet> BuildTaskVariableSet(const TName& names, bool withLabels);
// Adds the variable of one Runename: a Runename operator over a constant holding the
// Runename, source type "com.valtri.runename", result type Variant (4).
void AddRunenameVariable(const TName& names, const QX_TString& runename, GvVariableSet& set, bool withLabels);
// The label and description of a Runename in one language.
void AddLocalizedVariableTexts(GvLocalizedStrings& labels, GvLocalizedStrings& descriptions, const TName& names,
                               const QX_TString& runename, const QX_TString& language);
