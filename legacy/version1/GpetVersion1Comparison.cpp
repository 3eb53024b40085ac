/*
 * Decides whether two version-1 profiles ask for the same preflight by walking their keys in a
 * fixed order and stopping at the first difference. Four small functions each compare one key by
 * the rule of its kind, and the Rules class binds them to the two profiles. The three walks cover
 * document and pages, fonts and text, then colour and objects. A parameter key counts only while
 * the key that governs it is in use, so leftover values of a switched-off setting make no
 * difference.
 */
#include "GpetVersion1Comparison.h"

#include "GmProfile.h"
#include "GpetLegacyProfiles.h"
#include "GpetVersion1Keys.h"

bool AreVersion1LevelsEqual(const GmProfile& first, const GmProfile& second, long key) {
    return GetVersion1CheckLevel(first, key) == GetVersion1CheckLevel(second, key);
}

bool AreVersion1StringsEqual(const GmProfile& first, const GmProfile& second, long key) {
    return first.GetString(key) == second.GetString(key);
}

bool AreVersion1ModesEqual(const GmProfile& first, const GmProfile& second, long key) {
    const long a = GetVersion1Int(first, key), b = GetVersion1Int(second, key);
    // So 2 against 4 is equal, but 2 against 3 or 3 against 4 is not.
    return a == b || (a == 2 && b == 4) || (a == 4 && b == 2);
}

bool AreVersion1FixesEqual(const GmProfile& first, const GmProfile& second, long key) {
    // Compares only on and off: levels 2 and 3 are equal here, 1 and 3 are not.
    return (GetVersion1CheckLevel(first, key) == 1) == (GetVersion1CheckLevel(second, key) == 1);
}

namespace GpetVersion1Compare {

// The rules of one comparison, over the two profiles.
class Rules {
public:
    // Keeps references only, so both profiles must outlive the object.
    Rules(const GmProfile& first, const GmProfile& second) : fFirst(first), fSecond(second) {}
    bool L(long key) const { return AreVersion1LevelsEqual(fFirst, fSecond, key); }
    bool S(long key) const { return AreVersion1StringsEqual(fFirst, fSecond, key); }
    bool M(long key) const { return AreVersion1ModesEqual(fFirst, fSecond, key); }
    bool F(long key) const { return AreVersion1FixesEqual(fFirst, fSecond, key); }
    // The level of a key in the first profile.
    long Level(long key) const { return GetVersion1CheckLevel(fFirst, key); }
    const GmProfile& First() const { return fFirst; }

    // A level key whose parameter key counts while the level is not 1.
    bool LevelWithParameter(long key, long parameter) const { return L(key) && (Level(key) == 1 || S(parameter)); }

private:
    const GmProfile& fFirst;
    const GmProfile& fSecond;
};

// The trailing numbers count the settings in order of comparison. Wherever Level is asked, the key
// has already passed L, F or M.
bool DocumentAndPages(const Rules& r) {
    if (!r.LevelWithParameter(11000, 11001)) return false;        // 1
    if (!r.L(11002)) return false;                                // 2
    if (!r.LevelWithParameter(11003, 11004)) return false;        // 3
    if (!r.L(11005) || !r.L(11006) || !r.L(11007)) return false;  // 4
    // Each parameter key directly follows its level key, as 11009 does 11008.
    for (long key : {11008L, 11010L, 11012L, 11014L})             // 5
        if (!r.LevelWithParameter(key, key + 1)) return false;
    if (!r.M(12000)) return false;  // 6
    if (!r.L(12001)) return false;  // 7
    if (r.Level(12001) > 1 && (!r.S(12002) || !r.S(12003))) return false;
    if (!r.L(12004)) return false;  // 8
    // The page size keys below count only while 12004 is on; 12008 and 12009 in turn need 12007 to
    // be on.
    if (r.Level(12004) > 1) {
        if (!r.LevelWithParameter(12005, 12006)) return false;
        if (!r.F(12007)) return false;
        if (r.Level(12007) != 1 && (!r.S(12008) || !r.S(12009))) return false;
    }
    if (!r.LevelWithParameter(12011, 12012)) return false;  // 9
    if (!r.LevelWithParameter(12013, 12014)) return false;  // 10
    return r.M(12010);                                      // 11
}

bool FontsAndText(const Rules& r) {
    if (!r.F(13000)) return false;  // 12: the pairs as the first profile holds them
    // A pair is two neighbouring keys, hence the step of 2; the walk ends at the first pair with
    // an empty half.
    if (r.Level(13000) != 1)
        for (long key = GpetVersion1Key::kFirstFontPair;
             !r.First().GetString(key).IsEmpty() && !r.First().GetString(key + 1).IsEmpty(); key += 2)
            if (!r.S(key) || !r.S(key + 1)) return false;
    if (!r.M(13100)) return false;  // 13
    // The three narrower keys count only while 13100 is at level 1, because otherwise 13100
    // governs them.
    if (r.Level(13100) == 1 && (!r.M(13101) || !r.M(13102) || !r.M(13103))) return false;
    if (!r.M(13104)) return false;  // 14
    if (r.Level(13104) != 1 && !r.L(13105)) return false;
    for (long key = 13106; key <= 13112; ++key)  // 15
        if (!r.L(key)) return false;
    if (!r.L(13500)) return false;  // 16
    if (r.Level(13500) > 1 && !r.S(13501)) return false;
    if (!r.L(13502)) return false;  // 17
    if (r.Level(13502) > 1 && (!r.S(13503) || !r.S(13504))) return false;
    return r.F(13505) && r.F(13506);  // 18
}

bool ColourAndObjects(const Rules& r) {
    for (long key : {14004L, 14006L, 14008L, 14010L, 14012L, 14005L, 14007L, 14009L, 14011L, 14013L})  // 19
        if (!r.L(key)) return false;
    if (!r.M(14014)) return false;                          // 20
    if (!r.F(14503)) return false;                          // 21
    if (!r.LevelWithParameter(14500, 14501)) return false;  // 22
    if (!r.L(14502)) return false;                          // 23
    if (!r.L(17000)) return false;                          // 24
    // Text and path keys alternate with image keys here, and both follow the same rule.
    for (long key = 17004; key <= 17011; ++key)
        if (!r.M(key)) return false;
    if (r.Level(17000) > 1 && !r.S(17001)) return false;
    for (long key : {15000L, 15002L, 15004L, 15006L}) {  // 25
        if (!r.L(key)) return false;
        // The limit is the next key, for example 15001 for 15000.
        if (r.Level(key) > 1 && !r.S(key + 1)) return false;
    }
    if (!r.L(15008) || !r.L(15009)) return false;  // 26
    if (!r.LevelWithParameter(15010, 15011)) return false;
    if (!r.LevelWithParameter(15012, 15013)) return false;  // 27
    if (!r.LevelWithParameter(16000, 16001)) return false;  // 28
    return r.M(18000);                                      // 29
}

}  // namespace GpetVersion1Compare

bool AreVersion1ProfilesEqual(const GmProfile& first, const GmProfile& second) {
    const GpetVersion1Compare::Rules rules(first, second);
    // The && stops at the first group that differs, so later groups are then not read.
    return GpetVersion1Compare::DocumentAndPages(rules) && GpetVersion1Compare::FontsAndText(rules) &&
           GpetVersion1Compare::ColourAndObjects(rules);
}
