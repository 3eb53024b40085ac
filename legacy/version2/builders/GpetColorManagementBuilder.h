#pragma once
#include "GpetLegacyBuilderTypes.h"

// The colour-management settings of a version-2 profile: one colour-management settings
// visitor on the fix list (engine, black-point compensation, intents, overrides and the ICC
// profiles stored in the profile) and the check that the document brings ICC profiles of
// its own when colour management is on. Runs for every profile, also when fixes are off.
GpetLegacyCheckFixBuilder<GmProfile*> AddColorManagementVisitors;

// The key whose value a colour-management key really stands for: image keys follow the
// text-and-line-art keys when key 9295 is on; target keys follow their source keys when a
// group's targets are its sources (9399 for images, 9299 for text and line art).
long ResolveLegacyColorManagementKey(GmProfile* profile, long key);
