/*
 * Rates a document's profile against a list of configured profiles and condenses the ratings into
 * one code. EvaluateProfileStatuses builds one working entry per request and compares each one.
 * PoolNamesakes then shares the questions among profiles of one name, MarkConflicts flags the
 * answers on which such profiles disagree, and ResultStatus picks the status to report. The later
 * steps rely on the read flags and names that come from EvaluateEntry, so the order is fixed.
 */
#include "GsmProfileStatuses.h"

#include "GProgress.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "GsmProfileComparison.h"

namespace {

constexpr int32_t kStatusEqual = 0;
constexpr int32_t kStatusNotMet = 1;
constexpr int32_t kStatusStricter = 2;
constexpr int32_t kStatusEqualAmbiguous = 3;
constexpr int32_t kStatusStricterAmbiguous = 4;
constexpr int32_t kStatusNotEvaluated = 5;
constexpr int32_t kStatusInvalidDocumentProfile = 6;

// The working entry of a request: firstFlag wants equality, secondFlag wants strictness,
// thirdFlag has a namesake; status1 is the equality status, status2 the strictness status,
// text the profile's name.
bool WantsSomething(const ProfileStatusEntry& entry) {
    return entry.firstFlag || entry.secondFlag;
}

bool IsValidProfile(GmProfile* profile) {
    return profile && profile->IsValid();
}

// Fills both statuses alike when no comparison took place, so neither keeps a value from an
// earlier evaluation.
void SetStatuses(ProfileStatusEntry& entry, long status) {
    entry.status1 = entry.status2 = status;
}

// Compares the document profile (candidate) with the entry's configured profile (reference);
// true when the configured profile was read.
bool EvaluateEntry(ProfileStatusEntry& entry, GmProfile* documentProfile) {
    // Checked before the flags, so an invalid document sets 6 even when the entry asks nothing;
    // ResultStatus still reports 5 for such an entry.
    if (!IsValidProfile(documentProfile)) {
        SetStatuses(entry, kStatusInvalidDocumentProfile);
        return false;
    }
    if (!WantsSomething(entry)) {
        SetStatuses(entry, kStatusNotEvaluated);
        return false;
    }
    GmAcquiredProfile configured(entry.path);
    GmProfile* profile = configured.IsValid() ? configured.GetProfile() : nullptr;
    if (!IsValidProfile(profile)) {
        SetStatuses(entry, kStatusNotEvaluated);
        return false;
    }
    entry.text = profile->GetName();
    int32_t equality = kStatusNotMet;
    int32_t strictness = kStatusNotMet;
    // Both questions are answered whichever one was asked; the flags decide later, in
    // ResultStatus, which answer counts. An equal profile gets 0 and 2, because equal implies at
    // least as strict.
    CompareProfileStatuses(documentProfile, profile, equality, strictness);
    entry.status1 = equality;
    entry.status2 = strictness;
    return true;
}

// Pools the wants flags of profiles with the same name and evaluates again the entries whose
// flags grew. Only profiles that were read have a name: a missing or unreadable file is no
// namesake of an unnamed profile.
void PoolNamesakes(std::vector<ProfileStatusEntry>& entries, std::vector<bool>& read, GmProfile* documentProfile) {
    // Example: two profiles of one name with modes 1 and 2. The first gains secondFlag and is
    // evaluated again; the second has both flags already and just gets thirdFlag. If the document
    // is at least as strict as the first but not equal to it, the first now reports 2 instead of
    // 1.
    for (size_t i = 0; i < entries.size(); ++i) {
        ProfileStatusEntry& entry = entries[i];
        if (!WantsSomething(entry) || !read[i]) continue;
        // The inner loop widens the entry's flags in place, so their old values are kept here to
        // tell whether anything was added.
        const bool wantedEqual = entry.firstFlag;
        const bool wantedStrict = entry.secondFlag;
        // Every namesake is noted, also for an entry that already asks both questions: its
        // result may still depend on which of the namesakes was meant.
        for (size_t j = 0; j < entries.size(); ++j) {
            const ProfileStatusEntry& other = entries[j];
            if (j == i || !read[j] || !WantsSomething(other) || other.text != entry.text) continue;
            entry.thirdFlag = true;
            entry.firstFlag = entry.firstFlag || other.firstFlag;
            entry.secondFlag = entry.secondFlag || other.secondFlag;
        }
        if (entry.firstFlag != wantedEqual || entry.secondFlag != wantedStrict)
            read[i] = EvaluateEntry(entry, documentProfile);
    }
}

// Marks results that depend on which of several profiles of one name was meant.
void MarkConflicts(std::vector<ProfileStatusEntry>& entries, const std::vector<bool>& read) {
    // Entries are compared by their statuses from before any marking, so a 3 or 4 written for one
    // entry is not itself taken as a difference by the next.
    const std::vector<ProfileStatusEntry> before = entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        ProfileStatusEntry& entry = entries[i];
        // Only a favourable answer, equality 0 or strictness 2, can become ambiguous; a 1 stays 1
        // whatever the namesakes give.
        if (!entry.thirdFlag || (entry.status1 != kStatusEqual && entry.status2 != kStatusStricter)) continue;
        bool equalityDiffers = false;
        bool strictnessDiffers = false;
        for (size_t j = 0; j < before.size(); ++j) {
            if (j == i || !read[j] || before[j].text != entry.text) continue;
            equalityDiffers = equalityDiffers || before[j].status1 != before[i].status1;
            strictnessDiffers = strictnessDiffers || before[j].status2 != before[i].status2;
        }
        // Example: namesakes with the statuses (0, 2) and (1, 2). The first becomes (3, 2),
        // because equality differs; the second stays as it is, because its equality is not 0 and
        // the strictness agrees.
        if (entry.status1 == kStatusEqual && equalityDiffers) entry.status1 = kStatusEqualAmbiguous;
        if (entry.status2 == kStatusStricter && strictnessDiffers) entry.status2 = kStatusStricterAmbiguous;
    }
}

// When strictness was asked, an equal result goes first: (0, 2) reports 0, while (1, 4) reports 4.
// When only equality was asked, (1, 2) reports 1.
int32_t ResultStatus(const ProfileStatusEntry& entry) {
    if (entry.secondFlag)
        return static_cast<int32_t>(
            entry.status1 == kStatusEqual || entry.status1 == kStatusEqualAmbiguous ? entry.status1 : entry.status2);
    if (entry.firstFlag) return static_cast<int32_t>(entry.status1);
    return kStatusNotEvaluated;
}

}  // namespace

void CompareProfileStatuses(GmProfile* candidate, GmProfile* reference, int32_t& equalityStatus,
                            int32_t& strictnessStatus) {
    bool equal = false;
    bool strict = false;
    // A null profile on either side leaves both results false, which gives 1 and 1.
    if (candidate && reference) CompareProfileStrictness(*candidate, *reference, equal, strict);
    equalityStatus = equal ? kStatusEqual : kStatusNotMet;
    strictnessStatus = strict ? kStatusStricter : kStatusNotMet;
}

void EvaluateProfileStatuses(const std::vector<ProfileStatusRequest>& requests, GmProfile* documentProfile,
                             std::vector<ProfileStatusResult>& results) {
    results.clear();
    std::vector<ProfileStatusEntry> entries;
    entries.reserve(requests.size());
    for (const ProfileStatusRequest& request : requests) {
        // Mode 2 sets both flags and mode 1 just the equality flag. Any other value sets neither,
        // which keeps the entry out of the pooling and makes its result 5.
        entries.emplace_back(GString(), request.compareMode == 1 || request.compareMode == 2, request.compareMode == 2);
        entries.back().path = request.profilePath;
    }
    std::vector<bool> read(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        GProgress share(1.0 / static_cast<double>(entries.size()));
        read[i] = EvaluateEntry(entries[i], documentProfile);
    }
    PoolNamesakes(entries, read, documentProfile);
    MarkConflicts(entries, read);
    for (const ProfileStatusEntry& entry : entries)
        results.push_back(ProfileStatusResult{entry.text, ResultStatus(entry)});
}

int32_t SummarizeProfileStatuses(const std::vector<ProfileStatusRequest>& requests, GmProfile* documentProfile,
                                 GTable<GString>& names) {
    std::vector<ProfileStatusResult> results;
    EvaluateProfileStatuses(requests, documentProfile, results);
    names.Clear();
    // The statuses rank 3, 0, 4, 2, 1 from best to worst; 5 and 6 match no branch and leave the
    // code alone. Results 2, 4, 0 take the code through 2 and 4 to 0, and a 2 that follows a 4
    // does not lower it.
    int32_t code = kStatusNotMet;
    for (const ProfileStatusResult& result : results) {
        if (result.status == kStatusEqualAmbiguous) {
            code = kStatusEqualAmbiguous;
            break;
        }
        if (result.status == kStatusEqual)
            code = kStatusEqual;
        else if (result.status == kStatusStricterAmbiguous && code != kStatusEqual)
            code = kStatusStricterAmbiguous;
        else if (result.status == kStatusStricter && code == kStatusNotMet)
            code = kStatusStricter;
    }
    if (code == kStatusNotMet) return code;
    // Profiles that are merely stricter are named only when none is equal: statuses 2, 0, 1 give
    // code 0 and the second name alone.
    const bool withStricter = code == kStatusStricter || code == kStatusStricterAmbiguous;
    for (const ProfileStatusResult& result : results) {
        const bool makesIt =
            result.status == kStatusEqual || result.status == kStatusEqualAmbiguous ||
            (withStricter && (result.status == kStatusStricter || result.status == kStatusStricterAmbiguous));
        if (makesIt) names.Add(result.profileName);
    }
    return code;
}
