#pragma once
#include <memory>

#include "GContainers.h"

class GOVColorRemapData;
class GpetVisitorList;

// Selections and small list operations that several version-2 builders share. Each appends
// its visitors at the end of the list it is given, in a fixed order; none reads the profile.
// A list that still owns its visitors deletes them when it is destroyed, also when an
// exception unwinds a builder, so a builder may fill a scratch list and only then copy it.

// Colour-range modes (the paint kind of the colour-range selections): 1 the fill, 2 the
// stroke, any other value either.

// The black objects: the 19-visitor black colour-range programme with the tolerance 0.97,
// intersected with the selection before it (20 visitors).
void AddBlackSelection(GpetVisitorList& list, long mode);
// The white texts: a selection of texts, the white colour-range programme with the tolerance
// 0.03, their intersection, intersected with the selection before it (21 visitors).
void AddWhiteTextSelection(GpetVisitorList& list, long mode);

// The colour-range programmes, 19 visitors each, leaving one selection: DeviceCMYK, grey, RGB,
// tint, special-colour CMYK, the colour-space kinds, and colour of any space judged as RGB.
// Black takes colour at least x dark; white colour at most 1 - x dark.
void AddBlackColorRangeSelection(GpetVisitorList& list, long mode, double x);
void AddWhiteColorRangeSelection(GpetVisitorList& list, long mode, double x);

// The overprint check of texts, bracketed by a report context: set context, check, reset.
void AddOverprintCheck(GpetVisitorList& list, long purpose, long overprintType, long warningLevel, bool signOff,
                       long contextID);

// A selection of paths (with their subpaths) and texts.
void AddVectorObjectSelection(GpetVisitorList& list);
// The 1-bit images; with vector objects, united with the paths and texts.
void AddImageTypeSelection(GpetVisitorList& list, bool withVectorObjects);
// The images that are not 1-bit images; with vector objects, united with the paths and texts.
void AddImageClassSelection(GpetVisitorList& list, bool withVectorObjects);

// Narrows the selection before it to the page's own content together with the appearance
// contents of the annotation types that a PDF/X version (0 to 5) has looked at: the
// annotations of the version's type mask, their complement, the appearance contents chosen
// from them (mode 1), and two intersections (five visitors). Any other version appends
// nothing.
void AddPDFXAnnotationSelection(GpetVisitorList& list, long pdfxVersion);
// The same for the versions 4 and 5 only.
void AddNewerPDFXAnnotationSelection(GpetVisitorList& list, long pdfxVersion);
// The annotation-type mask of a PDF/X version (0 for a version outside 0 to 5).
long GetLegacyPDFXAnnotationMask(long pdfxVersion);

// The colour remap of a builder's remap entries: a new selection of everything, then a
// GOVChangeColorRemap over the entries with an end entry (source 1004) added, converting
// images as well, logging as asked. The entries are deleted afterwards (also on an
// exception); the caller keeps the empty table. An empty table appends nothing.
void AddLegacyColorRemapFix(GTable<GOVColorRemapData*>& remapTable, GpetVisitorList& list, bool logging);

// Page boxes. A version-2 key naming a page box holds 0 to 4 (media, crop, trim, art, bleed
// box), standing for the page-box types 1, 2, 4, 5 and 3 (GOPage::PageBoxType).
// 1-based code: 2 gives 2, 3 gives 4, 4 gives 5, 5 gives 3, any other value 1.
long MapLegacyPageBoxType(long code);
// 0-based choice into `type`; any other choice marks the profile invalid and leaves `type`.
void MapLegacyPageBoxChoice(long choice, long& type);
// The page-box type of a key value as the builders read it: the 0-based choice, and 1 for
// any other value, which marks the profile invalid unless markInvalid is false (the
// page-box layout fix).
long GetLegacyPageBoxType(long choice, bool markInvalid = true);

// 1 gives 3, 2 gives 4, 3 gives 2, 4 gives 1, any other value 0.
long MapLegacyChoiceCode(long code);
// 2 gives 2, 3 gives 3, any other value 1.
long MapLegacyCheckLevel(long value);
// True when a is set and, if b is set, c is set too.
bool CombineLegacyConditions(bool a, bool b, bool c);
// True for the value type codes of plain values: 0 boolean, 2 bytes, 6 range, 7 text,
// 12 integer and 14 real.
bool IsPlainValueType(long code);

// A shared owner of a pointer (empty for a null pointer).
template <class T>
std::shared_ptr<T> MakeSharedPointer(T* pointer) {
    return pointer ? std::shared_ptr<T>(pointer) : std::shared_ptr<T>();
}
