#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GBuffer.h"
#include "GGeometry.h"
#include "GOColor.h"
#include "GPathName.h"
#include "GPreferences.h"
#include "GString.h"

class GOContentObject;
class GODocument;
class GOPage;

// Typed values of report layout files. Every key K is looked up under four forms, first
// present wins: "Win32" + K + language, "Win32" + K, K + language, K (the language is the
// string pool's current one, fetched on every lookup). Every setter writes a default: it
// does nothing when any form of the key is present, and otherwise writes the plain key.
//
// Value texts: booleans are "true"/"false"; reals are written with 15 significant digits;
// lists are numbers joined by one space; colours are lists of percentages (1 number gray,
// 3 RGB, 4 CMYK); alignments are "left", "center", "right".

// The first present form of the key; false (and foundKey empty) when none is.
bool LayoutPrefFindKey(const GPrefModule& module, const GBuffer& section, const GBuffer& key, GBuffer& foundKey);
// The value under the found form, else the empty text.
GString LayoutPrefGetString(const GPrefModule& module, const GBuffer& section, const GBuffer& key);

int32_t LayoutPrefGetInt(const GPrefModule& module, const GBuffer& section, const GBuffer& key, int32_t fallback);
double LayoutPrefGetReal(const GPrefModule& module, const GBuffer& section, const GBuffer& key);
bool LayoutPrefGetBool(const GPrefModule& module, const GBuffer& section, const GBuffer& key);
// 0 left, 1 center, 2 right; anything else is left.
int32_t LayoutPrefGetAlignment(const GPrefModule& module, const GBuffer& section, const GBuffer& key);
void LayoutPrefGetReals(const GPrefModule& module, const GBuffer& section, const GBuffer& key,
                        std::vector<double>& values);
// The first two numbers; a missing coordinate reads as 0.
GPointBase<double> LayoutPrefGetPoint(const GPrefModule& module, const GBuffer& section, const GBuffer& key);
GOColorSpec LayoutPrefGetColor(const GPrefModule& module, const GBuffer& section, const GBuffer& key);
void LayoutPrefGetPath(const GPrefModule& module, const GBuffer& section, const GBuffer& key, GPathName& path);
// Leave the value unchanged when the key is absent or empty.
void LayoutPrefReadInt(const GPrefModule& module, const GBuffer& section, const GBuffer& key, int32_t& value);
void LayoutPrefReadReal(const GPrefModule& module, const GBuffer& section, const GBuffer& key, double& value);

void LayoutPrefSetString(GPrefModule& module, const GBuffer& section, const GBuffer& key, const GString& value);
void LayoutPrefSetInt(GPrefModule& module, const GBuffer& section, const GBuffer& key, int32_t value);
void LayoutPrefSetReal(GPrefModule& module, const GBuffer& section, const GBuffer& key, double value);
void LayoutPrefSetBool(GPrefModule& module, const GBuffer& section, const GBuffer& key, bool value);
// Other numbers than 0, 1, 2 write the empty text.
void LayoutPrefSetAlignment(GPrefModule& module, const GBuffer& section, const GBuffer& key, int32_t value);
void LayoutPrefSetReals(GPrefModule& module, const GBuffer& section, const GBuffer& key,
                        const std::vector<double>& values);
void LayoutPrefSetPoint(GPrefModule& module, const GBuffer& section, const GBuffer& key,
                        const GPointBase<double>& point);
// Writes the colour's components as percentages, the unit LayoutPrefGetColor reads.
void LayoutPrefSetColor(GPrefModule& module, const GBuffer& section, const GBuffer& key, const GOColorSpec& color);
// Writes one chosen form of the key ("Win32" prefix and/or language suffix) when no form
// of the key is present.
void LayoutPrefSetVariantDefault(GPrefModule& module, const GBuffer& section, const GBuffer& key, const GString& value,
                                 bool withPlatformPrefix, bool withLanguage);

// A percentage text as a tint 0..1 (clamped).
double PercentToTint(const GString& text);

// The first element (path, form, text, image ..) of a template page given by its index from
// 0, as it stands in the template document; null when there is no such page or element. The
// element belongs to the page, which is handed out in page: keep it while using the element.
GOContentObject* LayoutTemplateElement(GODocument& document, long pageIndex, std::shared_ptr<GOPage>& page);
