/*
 * Collects the inks that colours need into four process flags and an ordered list of spot names.
 * NoteObject takes the colour spaces out of a content object and hands them to NoteSpace, which
 * sets flags directly for device spaces and sends Separation and DeviceN names through
 * NoteColorant. Notes add up over calls until Clear, which keeps the options.
 */
#include "GOVUsedInks.h"

#include <algorithm>
#include <cctype>

#include "GOColor.h"
#include "GOForm.h"
#include "GOImage.h"

const char* const GOVUsedInks::kProcessNames[4] = {"Cyan", "Magenta", "Yellow", "Black"};

namespace {
// A component whose value is unknown, because the list is null or too short, counts as above 0, so
// an ink is never dropped for lack of data.
bool Above0(const std::vector<double>* values, size_t i) {
    return !values || i >= values->size() || (*values)[i] > 0;
}
}  // namespace

std::string GOVUsedInks::Folded(const std::string& name) {
    std::string out = name;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool GOVUsedInks::IsProcessOrSpecial(const std::string& name) {
    for (const char* process : kProcessNames)
        if (name == process) return true;
    return name == "All" || name == "None";
}

void GOVUsedInks::Clear() {
    for (bool& used : fProcess) used = false;
    fSpots.clear();
}

void GOVUsedInks::NoteColorant(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == kProcessNames[i]) {
            fProcess[i] = true;
            return;
        }
    if (name == "None" || name == "All") return;
    // The key serves only the comparison; the list keeps the first spelling. With ignoreCase,
    // "Gold" followed by "GOLD" leaves just "Gold".
    const std::string key = fOptions.ignoreCase ? Folded(name) : name;
    for (const std::string& spot : fSpots)
        if ((fOptions.ignoreCase ? Folded(spot) : spot) == key) return;
    fSpots.push_back(name);
}

void GOVUsedInks::NoteSpace(const GOColorSpaceResource* space, const std::vector<double>* values) {
    if (!space) return;
    const bool all = fOptions.processWhenUsed;
    switch (space->GetType()) {
        case GOColorSpaceResource::eDeviceCMYK:
            for (size_t i = 0; i < 4; ++i) fProcess[i] = fProcess[i] || all || Above0(values, i);
            return;
        // Grey runs opposite to ink, so Above0 does not fit here: 0.3 needs black and 1 does not.
        case GOColorSpaceResource::eDeviceGray:
            // Grey 1 is white: no black ink.
            fProcess[3] = fProcess[3] || all || !values || values->empty() || (*values)[0] < 1;
            return;
        case GOColorSpaceResource::eSeparation:
        case GOColorSpaceResource::eDeviceN: {
            const std::vector<std::string>& names = space->GetColorantNames();
            for (size_t i = 0; i < names.size(); ++i)
                if (all || Above0(values, i)) NoteColorant(names[i]);
            return;
        }
        case GOColorSpaceResource::eIndexed:
            // The values of an indexed colour are palette positions, not ink amounts, so they are
            // not passed on and the base space is noted as if its values were unknown.
            NoteSpace(space->GetBaseSpace().get());
            return;
        default:
            return;
    }
}

void GOVUsedInks::NoteObject(GOContentObject& object) {
    // An image mask has no colours of its own and is painted with the fill colour, so it falls
    // through to the element branch.
    if (auto* image = dynamic_cast<GOImageInterface*>(&object)) {
        if (!image->IsImageMask()) {
            NoteSpace(image->GetColorSpace().get());
            return;
        }
    }
    if (auto* shading = dynamic_cast<GOShading*>(&object)) {
        NoteSpace(shading->GetColorSpace().get());
        return;
    }
    if (dynamic_cast<GOForm*>(&object)) return;
    if (auto* element = dynamic_cast<GOElement*>(&object)) {
        const GOGraphicState& state = element->GetGraphicState();
        // Both colours are noted without asking whether the object really fills or strokes.
        for (const GOColorSpec* color : {&state.GetFillColor(), &state.GetStrokeColor()})
            NoteSpace(color->GetColorSpace().get(), &color->GetValues());
    }
}

std::vector<std::string> GOVUsedInks::GetInkNames(bool withProcess) const {
    std::vector<std::string> out;
    if (withProcess)
        for (int i = 0; i < 4; ++i)
            if (fProcess[i]) out.push_back(kProcessNames[i]);
    out.insert(out.end(), fSpots.begin(), fSpots.end());
    return out;
}
