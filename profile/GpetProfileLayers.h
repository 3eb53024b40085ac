#pragma once
#include <cstdint>

#include "GContainers.h"
#include "GString.h"

// The two counted layers below the profile framework. The profile-item module starts the
// action-tools layer, registers its texts and the preset client of stored profiles; its last
// stop deletes the item manager. The action-tools layer starts the libraries profiles and
// action lists rely on (preset tools, profile model, check and fix actions, variable engine,
// findings database), registers the preset client of action lists, the texts of the
// action-list tools and the editor tool manager. Only the first start does the work and only
// the last stop undoes it; a stop without a start does nothing.

bool InitializeProfileItemLayer();
void FinalizeProfileItemLayer();
void InitializeActionToolsLayer();
void FinalizeActionToolsLayer();
// The start counts (for diagnostics and tests).
long GetProfileItemLayerCount();
long GetActionToolsLayerCount();

// When set, the general item stores fixing and fix logging as off.
int32_t AreFixesDisabled();
void SetFixesDisabled(int32_t disabled);

void ReloadProfileItemTexts();
// Deletes the item manager; the next use makes a new one.
void ResetProfileItemManager();

// The pooled text of the id the table holds for the key; empty when the key is absent.
GString GetTableText(const GDict<long, long>& table, long key);
// Region relation modes 1..5 and indices 0..8 (filled while the action-tools layer runs).
GString GetRegionRelationTableText(long mode);
GString GetIndexTableText(long index);
