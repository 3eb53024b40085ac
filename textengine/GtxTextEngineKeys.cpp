/*
 * Defines the attribute names, spelled as in the find-text settings table.
 */
#include "GtxTextEngineKeys.h"

const GBuffer kGtxTextToFindKey("TextToFind");
const GBuffer kGtxCaseSensitiveKey("CaseSensitive");
