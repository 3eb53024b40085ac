// Names the text engine reads from action attributes.
#pragma once

#include "GBuffer.h"

// Attributes of the find-text select action: the text searched for and whether case matters.
extern const GBuffer kGtxTextToFindKey;
extern const GBuffer kGtxCaseSensitiveKey;
