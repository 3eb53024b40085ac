#pragma once
#include <cstddef>
#include <optional>

#include "GGeometry.h"

class GOPage;

// The page boxes of a page as a set: the boxes the page defines (art, bleed, crop, media,
// trim), its rotation and its page scaling factor (/UserUnit). Pages with equal sets share
// one entry of a report's page-box chapter.
class GotPageBoxInfo {
public:
    enum tPageBox { kArtBox = 0, kBleedBox = 1, kCropBox = 2, kMediaBox = 3, kTrimBox = 4 };
    static constexpr int kNumPageBoxes = 5;

    GotPageBoxInfo() = default;
    // The boxes a page states (media and crop box also through the page tree), unclipped, its
    // rotation and its scaling factor.
    static GotPageBoxInfo FromPage(const GOPage& page);

    void SetPageBox(tPageBox kind, const GRect& box) { fBoxes[kind] = box; }
    void RemovePageBox(tPageBox kind) { fBoxes[kind].reset(); }
    // The box as defined; false (box untouched) when the set does not define it.
    bool GetPageBoxDefined(tPageBox kind, GRect& box) const;
    bool IsPageBoxDefined(tPageBox kind) const { return fBoxes[kind].has_value(); }
    // The box in effect: a missing crop box is the media box, a missing bleed, trim or art
    // box the crop box; every box is clipped to the media box. Without a media box the
    // defined boxes stand as they are (an empty rectangle when none is defined).
    GRect GetEffectivePageBox(tPageBox kind) const;

    // Rotation in degrees, kept as a quarter turn 0, 90, 180 or 270 (clockwise, as /Rotate).
    void SetRotation(long degrees);
    long GetRotation() const { return fRotation; }
    void SetPageScalingFactor(double factor) { fScaling = factor > 0 ? factor : 1.0; }
    double GetPageScalingFactor() const { return fScaling; }
    // From default user space to the page as shown: turned by the rotation (clockwise) and
    // scaled by the scaling factor, about the origin.
    GMatrix GetDisplayMatrix() const;

    // The one-letter label of a kind: "A", "B", "C", "M", "T".
    static const char* GetLabel(tPageBox kind);

    bool operator==(const GotPageBoxInfo& o) const;
    bool operator!=(const GotPageBoxInfo& o) const { return !(*this == o); }
    size_t Hash() const;

private:
    std::optional<GRect> fBoxes[kNumPageBoxes];
    long fRotation = 0;
    double fScaling = 1.0;
};

struct GotPageBoxInfoHash {
    size_t operator()(const GotPageBoxInfo& info) const { return info.Hash(); }
};
