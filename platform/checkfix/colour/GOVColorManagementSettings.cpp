/*
 * Drives the colour library's shared stack of setting levels: one visitor pushes a level, one pops
 * it, and one changes the top level in between. The changing visitor does not touch the library
 * when its setters are called; it keeps a list of calls, which Apply replays in order before it
 * copies settings between the sets. SaveSelf and LoadSelf turn the same list into plain arrays and
 * back, so a loaded visitor replays what the saved one recorded.
 */
#include "GOVColorManagementSettings.h"

#include <algorithm>
#include <string>

#include "GAArray.h"
#include "GAStream.h"
#include "GException.h"
#include "GCColorManipulation.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVICCProfileData.h"
#include "GOVisitorSettings.h"

GOVPushCMMLevel::GOVPushCMMLevel() : GOVSettings(kGOVActionPushCMMLevel, 1, kStrTitlePushCMMLevel) {}

void GOVPushCMMLevel::Apply(GOVRunScope&) {
    GCColorManipulation::GetInstance().PushLevel();
}

GOVPopCMMLevel::GOVPopCMMLevel() : GOVSettings(kGOVActionPopCMMLevel, 1, kStrTitlePopCMMLevel) {}

void GOVPopCMMLevel::Apply(GOVRunScope&) {
    GCColorManipulation::GetInstance().PopLevel();
}

GOVChangeColorManagement::GOVChangeColorManagement()
    : GOVSettings(kGOVActionChangeColorManagement, 1, kStrTitleChangeColorManagement) {}

namespace {
using E = GCColorManipulationEnums;

// Settings keys of the stored form: the calls as an array of (op, value, category) triples;
// the profiles of the profile calls as an array of streams, in call order.
enum ManagementSettingsKey : long { kKeyCalls = 2, kKeyProfiles = 3, kKeyMembers = 4 };

// Apply walks this list whenever it copies profiles from one direction or set to another; a colour
// type left out here would keep its old profile.
constexpr int32_t kColorTypes[] = {E::kColorGray, E::kColorRGB, E::kColorCMYK, E::kColorLab};

GAObject ProfileStream(const GADoc& doc, const GCICCProfileRef& profile) {
    return GAStream(doc, GOVICCProfileBytes(profile));
}

// Null stands for a profile that could not be read. LoadSelf keeps the call in that case.
GCICCProfileRef ProfileOfStream(const GAObject& object) {
    if (!object.IsStream()) return nullptr;
    try {
        return GOVICCProfileFromBytes(GAStream(object).GetDecodedData(GAStream::kDecodeGeneralized));
    } catch (const GException&) {
        return nullptr;
    }
}

// Recorded values are plain numbers and may come from stored settings, so Apply checks them here
// before it narrows them to the library's type. A call that fails is skipped.
bool IsState(long state) {
    return state == E::kStateOn || state == E::kStateOff;
}
}  // namespace

std::vector<GOVChangeColorManagement::CMMSetting> GOVChangeColorManagement::GetCMMSettings() const {
    std::vector<CMMSetting> out;
    for (const Call& c : fCalls)
        if (c.op == kOpCMM) out.push_back({c.value, c.category});
    return out;
}

// The two numberings have 0 and 1 the other way round, so a set number passed on unmapped would
// change the wrong objects. Apply skips a call that needs a set when this gives -1.
int32_t GOVChangeColorManagement::LibraryCategory(long setCategory) {
    switch (setCategory) {
        case 1:
            return GCColorManipulationEnums::kCategoryContent;
        case 0:
            return GCColorManipulationEnums::kCategoryImages;
        case 2:
            return GCColorManipulationEnums::kCategoryBoth;
        default:
            return -1;
    }
}

void GOVChangeColorManagement::Apply(GOVRunScope&) {
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    if (colour.GetLevelCount() == 0) return;
    for (const Call& c : fCalls) {
        // Used only by the first four operations. Engine and black point calls carry a category of
        // 0 that means nothing, and profile calls already hold the library's own number.
        const int32_t set = LibraryCategory(c.category);
        switch (c.op) {
            case kOpCMM:
                if (IsState(c.value) && set >= 0) colour.SetLevelCMMEnabled(int32_t(c.value), set);
                break;
            case kOpIntent:
                if (c.value >= E::kIntentObject && c.value <= E::kIntentAbsoluteColorimetric && set >= 0)
                    colour.SetLevelRenderingIntent(int32_t(c.value), set);
                break;
            case kOpOverrideSource:
                if (IsState(c.value) && set >= 0) colour.SetLevelOverrideSourceProfiles(int32_t(c.value), set);
                break;
            case kOpOverrideTarget:
                if (IsState(c.value) && set >= 0) colour.SetLevelOverrideTargetProfiles(int32_t(c.value), set);
                break;
            // Unlike the cases above, a value that does not fit is not skipped: the default engine
            // is set, which also replaces an engine chosen by an earlier call.
            case kOpEngine: {
                const std::vector<int32_t> engines = colour.GetAvailableEngineTypes();
                const bool offered = std::find(engines.begin(), engines.end(), int32_t(c.value)) != engines.end();
                colour.SetLevelEngineType(offered ? int32_t(c.value) : int32_t(E::kEngineDefault));
                break;
            }
            case kOpBlackPoint:
                colour.SetLevelBlackPointCompensation(c.value != 0);
                break;
            case kOpSourceProfile:
            case kOpTargetProfile: {
                // Profiles are set for one set at a time, so the number for both sets is refused
                // here.
                if (c.category != kTextAndLineArt && c.category != kImages) break;
                const bool source = c.op == kOpSourceProfile;
                colour.SetLevelICCProfile(int32_t(c.value), c.profile, source, int32_t(c.category));
                colour.SetLevelICCProfileState(int32_t(c.value), source, E::kStateOn, int32_t(c.category));
                break;
            }
            default:
                break;
        }
    }
    // Runs after all calls, so it copies the final sources whatever the call order was. If a call
    // set an RGB target for text and the flag for that set is on, the RGB source still ends up as
    // target.
    for (const auto& [category, targetsAreSources] :
         {std::make_pair(int32_t(E::kCategoryContent), fTextTargetsAreSources),
          std::make_pair(int32_t(E::kCategoryImages), fImageTargetsAreSources)}) {
        if (!targetsAreSources) continue;
        for (int32_t type : kColorTypes) {
            colour.SetLevelICCProfile(type, colour.GetLevelICCProfile(type, true, category), false, category);
            // The state goes along with the profile, so a source that is switched off gives a
            // target that is switched off.
            colour.SetLevelICCProfileState(type, false, colour.GetLevelICCProfileState(type, true, category), category);
        }
        colour.SetLevelOverrideTargetProfiles(colour.GetLevelOverrideSourceProfiles(category), category);
    }
    // Must come last, so that the images also receive targets that were just derived from the text
    // sources. With all three flags on, the targets derived for images above are overwritten here.
    // Engine and black point need no copy because they are set without a category.
    if (fImagesFollowTextAndLineArt) {
        const int32_t from = E::kCategoryContent, to = E::kCategoryImages;
        colour.SetLevelCMMEnabled(colour.GetLevelCMMEnabled(from), to);
        colour.SetLevelRenderingIntent(colour.GetLevelRenderingIntent(from), to);
        colour.SetLevelOverrideSourceProfiles(colour.GetLevelOverrideSourceProfiles(from), to);
        colour.SetLevelOverrideTargetProfiles(colour.GetLevelOverrideTargetProfiles(from), to);
        for (int32_t type : kColorTypes)
            for (bool source : {true, false}) {
                colour.SetLevelICCProfile(type, colour.GetLevelICCProfile(type, source, from), source, to);
                colour.SetLevelICCProfileState(type, source, colour.GetLevelICCProfileState(type, source, from), to);
            }
    }
}

void GOVChangeColorManagement::SaveSelf(GOVisitorSettings& settings) const {
    GAArray calls(settings.GetDoc());
    GAArray profiles(settings.GetDoc());
    // Each call gives three integers, and only profile calls add a stream. A CMM call, an RGB
    // source and an engine call are stored as nine integers and one stream.
    for (const Call& c : fCalls) {
        calls.AppendInteger(c.op);
        calls.AppendInteger(c.value);
        calls.AppendInteger(c.category);
        if (c.op == kOpSourceProfile || c.op == kOpTargetProfile)
            profiles.Append(ProfileStream(settings.GetDoc(), c.profile));
    }
    settings.GetDict().Put(kKeyCalls, calls);
    settings.GetDict().Put(kKeyProfiles, profiles);
    GAArray members(settings.GetDoc());
    // These flags are stored by position, so the order must match the pointer list in LoadSelf.
    for (bool member : {fImagesFollowTextAndLineArt, fTextTargetsAreSources, fImageTargetsAreSources})
        members.AppendInteger(member ? 1 : 0);
    settings.GetDict().Put(kKeyMembers, members);
}

void GOVChangeColorManagement::LoadSelf(const GOVisitorSettings& settings) {
    GAArray calls, profiles, members;
    // Without stored calls the visitor stays as it is, its three flags included.
    if (!settings.GetDict().GetArray(kKeyCalls, calls)) return;
    settings.GetDict().GetArray(kKeyProfiles, profiles);
    fCalls.clear();
    size_t nextProfile = 0;
    // The bound drops an incomplete triple at the end of the array.
    for (size_t i = 0; i + 2 < calls.GetSize(); i += 3) {
        Call c{0, 0, 0, nullptr};
        if (!calls.GetInteger(i, c.op) || !calls.GetInteger(i + 1, c.value) || !calls.GetInteger(i + 2, c.category))
            continue;
        if (c.op == kOpSourceProfile || c.op == kOpTargetProfile) {
            if (nextProfile < profiles.GetSize()) c.profile = ProfileOfStream(profiles.Get(nextProfile));
            // Advances even when the stream is unreadable, so later calls keep their own profiles:
            // if the second of three is broken, the second call gets null and the third still gets
            // the third stream.
            ++nextProfile;
        }
        fCalls.push_back(c);
    }
    if (settings.GetDict().GetArray(kKeyMembers, members)) {
        bool* flags[] = {&fImagesFollowTextAndLineArt, &fTextTargetsAreSources, &fImageTargetsAreSources};
        // A shorter array leaves the remaining flags unchanged.
        for (size_t i = 0; i < 3 && i < members.GetSize(); ++i) {
            long v = 0;
            if (members.GetInteger(i, v)) *flags[i] = v != 0;
        }
    }
}
