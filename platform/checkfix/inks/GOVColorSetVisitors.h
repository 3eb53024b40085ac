#pragma once
#include <memory>

#include "GContainers.h"
#include "GOVFamilies.h"
#include "XASnapColor.h"

class GOColorSpec;
class GOElement;
class GOVisitorSettings;

// What the colour-set check and change compare colours with: a list of CMYK tints, some of
// them bound to a spot colour name.
//
// A painted colour (fill of filled paths and text, stroke of stroked ones) matches a tint
// when it is a DeviceCMYK colour with the tint's four components (within half a percent)
// and the tint has no name, or when it is a Separation colour of the tint's colorant.
// With the colour-set flag on, the list holds the only colours allowed: a DeviceCMYK or
// Separation colour that matches no tint is off the list. With the flag off, the list holds
// forbidden colours: a colour that matches a tint is off the list. Other colour spaces are
// not looked at.
struct GOVColorSetData {
    bool fColorSet = false;
    GTable<XASnapColor> fColors;
    // For the change: -2 makes off-list Separation colours process colours (the CMYK of the
    // tint of their colorant, scaled by their tint value); -1 moves off-list colours to the
    // nearest tint of the list; an index n >= 0 moves them to the n-th named tint.
    long fChoice = -1;

    // Whether a colour is off the list (see above); false for colours not looked at.
    bool IsOffList(const GOColorSpec& color) const;
    // The tint that matches a colour, or -1.
    long MatchingTint(const GOColorSpec& color) const;
    // The index into fColors of the n-th named tint, or -1.
    long NamedTintIndex(long n) const;
    // The colour an off-list colour becomes under the choice; false when it stays.
    bool Replacement(const GOColorSpec& color, GOColorSpec& out) const;
    // A short text for a colour ("C 20 M 0 Y 0 K 0", "Separation PANTONE 123 C").
    static GString Describe(const GOColorSpec& color);

    // The settings in a visitor's own dictionary keys.
    void Save(GOVisitorSettings& settings) const;
    void Load(const GOVisitorSettings& settings);
};

// Reports the content objects that paint with a colour off the list, logging "Color".
class GOVCheckColorSet : public GOVContentCheck {
public:
    GOVCheckColorSet();
    GOVCheckColorSet(const GOVCheckColorSet& other);
    GOVCheckColorSet& operator=(const GOVCheckColorSet&) = delete;
    GOV_DECLARE_CLONE(GOVCheckColorSet)

    void LogConfiguration() override;
    void Visit(GOContentObject& object) override;

    // The settings the profile item fills in directly.
    std::unique_ptr<GOVColorSetData> fData;

protected:
    void SaveSelf(GOVisitorSettings& settings) const override { fData->Save(settings); }
    void LoadSelf(const GOVisitorSettings& settings) override { fData->Load(settings); }
};

// Replaces the colours off the list of the selected content objects as the choice says,
// logging "Color" (before) and "NewColor".
class GOVChangeColorSet : public GOVDefaultChange {
public:
    GOVChangeColorSet();
    GOV_DECLARE_CLONE(GOVChangeColorSet)

    void LogConfiguration() override;
    void Visit(GOContentObject& object) override;

    // The settings the profile item fills in directly.
    bool fColorSet = false;
    GTable<XASnapColor> fColors;
    long fChoice = -1;

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    GOVColorSetData Data() const;
};
