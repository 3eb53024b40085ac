#pragma once
#include <vector>

#include "QX_TString.h"
#include "TName.h"

// The Runenames of each task's template, as the host publishes them.
void TW_SetTaskTemplateNames(const QX_TString& taskName, const std::vector<TN_TNameInfo>& names,
                             const QX_TString& localizationFile);
// Fills a name resolver with the Runenames of a task's template (none when the host
// published none) and its default localisation database.
void PopulateTaskTemplateNames(const char* taskName, TName& names);
