#pragma once
#include <string>
#include <vector>

class GOColorSpaceResource;
class GOContentObject;

// The inks (printing plates) that colours need: the process inks Cyan, Magenta, Yellow
// and Black, then the spot colorants in the order they first appear. Separation and DeviceN
// colorants named like a process ink count as that ink; "All" and "None" are no ink.
// Indexed colour needs the inks of its base space.
class GOVUsedInks {
public:
    struct Options {
        // DeviceCMYK and DeviceGray need all their inks whenever used; otherwise only the
        // inks with a value above 0 (images and shadings, whose values are not looked at,
        // still need all).
        bool processWhenUsed = true;
        // Spot colorants whose names differ only in case are one ink.
        bool ignoreCase = false;
    };

    GOVUsedInks() = default;
    explicit GOVUsedInks(const Options& options) : fOptions(options) {}

    void Clear();
    // Notes the inks of a space (values: the colour's values, or null when unknown).
    void NoteSpace(const GOColorSpaceResource* space, const std::vector<double>* values = nullptr);
    // The inks of a content object: the colour spaces of images and shadings, and the fill
    // and stroke colours of its graphic state (forms themselves need none).
    void NoteObject(GOContentObject& object);

    bool UsesProcess(int ink) const { return fProcess[ink]; }
    const std::vector<std::string>& GetSpots() const { return fSpots; }
    // The process inks used, in plate order, then the spots.
    std::vector<std::string> GetInkNames(bool withProcess = true) const;

    static const char* const kProcessNames[4];
    // A colorant name in lower case (ASCII), for names compared without regard to case.
    static std::string Folded(const std::string& name);
    // Whether a colorant is a process ink or "All" or "None" (no spot colour).
    static bool IsProcessOrSpecial(const std::string& name);

private:
    void NoteColorant(const std::string& name);

    Options fOptions;
    bool fProcess[4] = {};
    std::vector<std::string> fSpots;
};
