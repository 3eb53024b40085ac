/*
 * Compares painted colours with a list of tints, reports the ones that break the list's rule and
 * can replace them. The check and the change share GOVColorSetData, which decides whether a colour
 * is off the list, finds its replacement and stores the list. Only DeviceCMYK and single-colorant
 * Separation colours are judged; others pass unreported and unchanged. The check logs one finding
 * for each element, while the change works out both replacements first and edits the element only
 * if there is one.
 */
#include "GOVColorSetVisitors.h"

#include <cmath>
#include <limits>

#include "GOColor.h"
#include "GOContent.h"
#include "GOObjectFactory.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GAArray.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
using T = GOColorSpaceResource;

// Names are stored from kKeyFirstName on, one key for each tint index, so this key must remain the
// highest.
enum ColorSetSettingsKey : long { kKeyColorSet = 1, kKeyChoice = 2, kKeyComponents = 3, kKeyFirstName = 100 };

// Half a percent: colours written with two decimals still match their tint.
constexpr double kTolerance = 0.005;

bool IsCMYK(const GOColorSpec& color) {
    // Exactly four values are required, which lets the code below index components 0 to 3 without
    // further checks.
    return color.GetColorSpace() && color.GetColorSpace()->GetType() == T::eDeviceCMYK && color.GetValues().size() == 4;
}

bool IsSeparation(const GOColorSpec& color) {
    // One colorant name is assured here, so callers may read name 0. The number of values is not
    // checked.
    return color.GetColorSpace() && color.GetColorSpace()->GetType() == T::eSeparation &&
           color.GetColorSpace()->GetColorantNames().size() == 1;
}

GOColorSpec TintColor(const XASnapColor& tint, double value = 1.0) {
    if (tint.HasColorantName())
        return GOColorSpec(GOColorSpaceResource::CreateSeparation(tint.GetColorantString(), tint.GetCyan(),
                                                                  tint.GetMagenta(), tint.GetYellow(), tint.GetBlack()),
                           std::vector<double>{value});
    // A tint without a name has no colorant to carry the value, so the value scales the inks: C
    // 0.8 at 0.5 becomes C 0.4.
    return GOColorSpec(GOObjectFactory::GetDeviceCMYKSpace(),
                       GOCMYKValue(tint.GetCyan() * value, tint.GetMagenta() * value, tint.GetYellow() * value,
                                   tint.GetBlack() * value));
}

GString Percent(double v) {
    char text[32];
    // Rounds to a tenth of a percent: 0.12345 becomes 123 and then 12.3. %g drops trailing zeros,
    // so 0.5 reads 50.
    std::snprintf(text, sizeof text, "%g", std::round(v * 1000) / 10);
    return GString(text);
}
}  // namespace

// Returns the first matching entry or -1. Separation colours match by name alone, whatever their
// tint value; CMYK colours match unnamed entries in which each component is within kTolerance, so
// 0.333 matches 0.33 but 0.34 does not.
long GOVColorSetData::MatchingTint(const GOColorSpec& color) const {
    for (size_t i = 0; i < fColors.GetSize(); ++i) {
        const XASnapColor& tint = fColors[i];
        if (IsSeparation(color)) {
            if (tint.HasColorantName() && tint.GetColorantString() == color.GetColorSpace()->GetColorantNames()[0])
                return long(i);
        } else if (IsCMYK(color) && !tint.HasColorantName()) {
            bool equal = true;
            for (int c = 0; c < 4; ++c)
                if (std::fabs(color.GetValues()[c] - tint.GetComponent(c)) > kTolerance) equal = false;
            if (equal) return long(i);
        }
    }
    return -1;
}

bool GOVColorSetData::IsOffList(const GOColorSpec& color) const {
    if (!IsCMYK(color) && !IsSeparation(color)) return false;
    const bool matches = MatchingTint(color) >= 0;
    // With fColorSet the list holds the permitted colours and a missing one is off the list;
    // without it the list holds the unwanted colours and a match is.
    return fColorSet ? !matches : matches;
}

// Counts only named tints, since n is lowered only after the name test succeeds. In a list of
// unnamed, Orange, unnamed, Green, n = 1 gives index 3.
long GOVColorSetData::NamedTintIndex(long n) const {
    for (size_t i = 0; i < fColors.GetSize(); ++i)
        if (fColors[i].HasColorantName() && n-- == 0) return long(i);
    return -1;
}

bool GOVColorSetData::Replacement(const GOColorSpec& color, GOColorSpec& out) const {
    if (!IsOffList(color)) return false;
    // The chosen named tint is applied at full strength; the value of the old colour is not
    // carried over. Whenever false is returned, out has not been written.
    if (fChoice >= 0) {
        const long index = NamedTintIndex(fChoice);
        if (index < 0) return false;
        out = TintColor(fColors[size_t(index)]);
        return true;
    }
    // Turns a Separation colour into the CMYK values of its own list entry. This takes effect only
    // when fColorSet is false, because otherwise a colour whose name is listed is not off the
    // list.
    if (fChoice == -2) {
        if (!IsSeparation(color)) return false;
        const std::string& colorant = color.GetColorSpace()->GetColorantNames()[0];
        for (size_t i = 0; i < fColors.GetSize(); ++i) {
            XASnapColor tint = fColors[i];
            if (!tint.HasColorantName() || tint.GetColorantString() != colorant) continue;
            const double value = color.GetValues().empty() ? 1.0 : color.GetValues()[0];
            // Rebuilding the tint without its name makes TintColor take the CMYK branch. An entry
            // of M 0.6 Y 1 used at 0.5 becomes M 0.3 Y 0.5.
            out = TintColor(XASnapColor(tint.GetCyan(), tint.GetMagenta(), tint.GetYellow(), tint.GetBlack()), value);
            return true;
        }
        return false;
    }
    // -1: the nearest tint; a Separation colour goes to the tint of its colorant only.
    if (!IsCMYK(color)) return false;
    // Looks for the smallest sum of squared differences: from C 0.5, an entry with C 0.4 is at
    // 0.01 and one with C 0.8 at 0.09. Named tints take part by their CMYK values, and on a tie
    // the earlier entry stays.
    long best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t i = 0; i < fColors.GetSize(); ++i) {
        double distance = 0;
        for (int c = 0; c < 4; ++c) distance += std::pow(color.GetValues()[c] - fColors[i].GetComponent(c), 2);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = long(i);
        }
    }
    // best is -1 for an empty list. The second test covers unwanted colours, which match an entry
    // themselves: if that entry is also the nearest, replacing it would change nothing that
    // matters.
    if (best < 0 || MatchingTint(color) == best) return false;
    out = TintColor(fColors[size_t(best)]);
    return true;
}

GString GOVColorSetData::Describe(const GOColorSpec& color) {
    if (IsSeparation(color))
        return GString("Separation ") + GString(color.GetColorSpace()->GetColorantNames()[0].c_str());
    if (IsCMYK(color)) {
        const std::vector<double>& v = color.GetValues();
        return GString("C ") + Percent(v[0]) + GString(" M ") + Percent(v[1]) + GString(" Y ") + Percent(v[2]) +
               GString(" K ") + Percent(v[3]);
    }
    return color.GetColorSpace() ? GOColorSpaceSupport::GetShortColorSpaceName(*color.GetColorSpace(), true)
                                 : GString();
}

void GOVColorSetData::Save(GOVisitorSettings& settings) const {
    GOPDFDict& d = settings.GetDict();
    d.PutBoolean(kKeyColorSet, fColorSet);
    d.PutInteger(kKeyChoice, fChoice);
    std::vector<double> components;
    for (size_t i = 0; i < fColors.GetSize(); ++i) {
        // Components are stored as one flat list, four for each tint, so tint 2 starts at position
        // 8 and its name, if any, is under key 102.
        for (int c = 0; c < 4; ++c) components.push_back(fColors[i].GetComponent(c));
        // A named tint keeps its name under its own key; the key is absent for tints without one.
        if (fColors[i].HasColorantName()) d.PutStringBytes(kKeyFirstName + long(i), fColors[i].GetColorantName());
    }
    d.Put(kKeyComponents, GAArray::FromReals(d.GetDoc(), components));
}

void GOVColorSetData::Load(const GOVisitorSettings& settings) {
    const GOPDFDict& d = settings.GetDict();
    d.GetBoolean(kKeyColorSet, fColorSet);
    d.GetInteger(kKeyChoice, fChoice);
    const std::vector<double> components = d.GetRealsValue(kKeyComponents);
    fColors = GTable<XASnapColor>();
    // The bound i + 3 leaves out an incomplete group of four at the end. The table is emptied
    // beforehand so that loading replaces the old tints instead of adding to them.
    for (size_t i = 0; i + 3 < components.size(); i += 4) {
        XASnapColor tint(components[i], components[i + 1], components[i + 2], components[i + 3]);
        GBuffer name;
        if (d.GetStringBytes(kKeyFirstName + long(i / 4), name)) tint.SetColorantName(name);
        fColors.Add(tint);
    }
}

// Check ---------------------------------------------------------------------------------

GOVCheckColorSet::GOVCheckColorSet()
    : GOVContentCheck(kGOVActionCheckColorSet, 1, kStrTitleCheckColorSet), fData(std::make_unique<GOVColorSetData>()) {
    SetReportCategory(GrReportCategory::eCheck);
}

// The data is held by a unique_ptr, which cannot be copied, so the copy gets its own
// GOVColorSetData and later changes to one check do not reach the other.
GOVCheckColorSet::GOVCheckColorSet(const GOVCheckColorSet& other)
    : GOVContentCheck(other), fData(std::make_unique<GOVColorSetData>(*other.fData)) {}

void GOVCheckColorSet::LogConfiguration() {
    GOVNewConfiguration(*this, kStrColorNotInSet, {"Color"});
}

void GOVCheckColorSet::Visit(GOContentObject& object) {
    auto* element = dynamic_cast<GOElement*>(&object);
    if (!element) return;
    GString found;
    for (const GOColorSpec* color : GOVPaintedColorSpecs(*element)) {
        if (!fData->IsOffList(*color)) continue;
        if (!found.IsEmpty()) found += GString(", ");
        found += GOVColorSetData::Describe(*color);
    }
    // Describe gives a non-empty text for both kinds of colour that can be off the list, so an
    // empty string here means that nothing was found.
    if (found.IsEmpty()) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Color", GrValue(found));
    LogCurrentObject(values);
}

// Change --------------------------------------------------------------------------------

GOVChangeColorSet::GOVChangeColorSet()
    : GOVDefaultChange(kGOVActionChangeColorSet, 1, kStrTitleChangeColorSet, kGOVFixFindings) {}

void GOVChangeColorSet::LogConfiguration() {
    GOVNewConfiguration(*this, kStrColorSetReplaced, {"Color", "NewColor"});
}

// Gathers the visitor's fields into the shared data type for saving, loading and replacing. A new
// setting has to be copied both here and in LoadSelf, or it is lost on the way.
GOVColorSetData GOVChangeColorSet::Data() const {
    GOVColorSetData data;
    data.fColorSet = fColorSet;
    data.fColors = fColors;
    data.fChoice = fChoice;
    return data;
}

void GOVChangeColorSet::SaveSelf(GOVisitorSettings& settings) const {
    Data().Save(settings);
}

void GOVChangeColorSet::LoadSelf(const GOVisitorSettings& settings) {
    GOVColorSetData data = Data();
    data.Load(settings);
    fColorSet = data.fColorSet;
    fColors = data.fColors;
    fChoice = data.fChoice;
}

void GOVChangeColorSet::Visit(GOContentObject& object) {
    auto* element = dynamic_cast<GOElement*>(&object);
    if (!element) return;
    const GOVColorSetData data = Data();
    bool fill = false, stroke = false;
    GOVPaintedColors(*element, fill, stroke);
    const GOGraphicState& state = element->GetGraphicState();
    GOColorSpec newFill, newStroke;
    // Fill and stroke are decided separately, so an element may have just one of them replaced.
    const bool fillChanged = fill && data.Replacement(state.GetFillColor(), newFill);
    const bool strokeChanged = stroke && data.Replacement(state.GetStrokeColor(), newStroke);
    if (!fillChanged && !strokeChanged) return;
    GString before, after;
    auto note = [&](const GOColorSpec& from, const GOColorSpec& to) {
        if (!before.IsEmpty()) before += GString(", "), after += GString(", ");
        before += GOVColorSetData::Describe(from);
        after += GOVColorSetData::Describe(to);
    };
    // The old colours must be described before the edit below, since state refers to the element's
    // graphic state and could show the new colours afterwards.
    if (fillChanged) note(state.GetFillColor(), newFill);
    if (strokeChanged) note(state.GetStrokeColor(), newStroke);
    GOGraphicState& edit = element->EditGraphicState();
    if (fillChanged) edit.SetFillColor(newFill);
    if (strokeChanged) edit.SetStrokeColor(newStroke);
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    GrNamedValues values;
    GrSetNamedValue(values, "Color", GrValue(before));
    GrSetNamedValue(values, "NewColor", GrValue(after));
    LogCurrentObject(values);
}
