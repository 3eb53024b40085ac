#pragma once

class GmProfile;

// Whether two version-1 profiles ask for the same preflight: the settings in use are walked
// in a fixed order, each by the rule of its kind, and the first that differs decides. The
// answer also serves as "the first is at least as strict as the second".
bool AreVersion1ProfilesEqual(const GmProfile& first, const GmProfile& second);

// The four rules:
// the level (GetVersion1CheckLevel: 1, 2 or 3) of the key is the same in both;
bool AreVersion1LevelsEqual(const GmProfile& first, const GmProfile& second, long key);
// the stored texts are equal (two missing keys are equal);
bool AreVersion1StringsEqual(const GmProfile& first, const GmProfile& second, long key);
// the integers are equal, or one is 2 (warning check) and the other 4 (logged fix);
bool AreVersion1ModesEqual(const GmProfile& first, const GmProfile& second, long key);
// both levels are 1 (off), or both are 2 or 3 (on, logged or not).
bool AreVersion1FixesEqual(const GmProfile& first, const GmProfile& second, long key);
