#pragma once
// Short names of the spot-colour naming and rendering-intent item classes, as their tests use them.
#include "GpetRenderingIntentItems.h"
#include "GpetSpotColorItems.h"

namespace spot_intent_items {
using Suffix = GpetSpotColorBadSuffix;
using Alternate = GpetSpotColorAlternate;
using Intent = GpetRenderingIntent;
using TextRule = GpetRenderingWrongIntentText;
using ImageRule = GpetRenderingWrongIntentImages;
}  // namespace spot_intent_items
