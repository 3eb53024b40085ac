#pragma once
#include <memory>

class GAStream;
class GCICCProfile;
class GmProfile;
class GString;

// ICC profiles kept in profiles of the older flat format: the profile's description as text
// under a key K and the ICC data as a stream under K + 20. An entry counts as present only
// when the text is not empty and K + 20 holds a stream.

// Writes the profile under K (an absent or invalid profile writes the empty text and removes
// K + 20).
void WriteLegacyICCProfile(GmProfile& profile, long key, const std::shared_ptr<GCICCProfile>& icc);
// Copies the text of A to B (absent as empty) and the object under A + 20, when there is
// one, to B + 20.
void CopyLegacyICCProfile(GmProfile& profile, long from, long to);
bool ReadLegacyICCStream(const GmProfile& profile, long key, GAStream& out);
// The profile of the entry; equal ICC data give the same profile object. Empty when the
// entry is not present or its data are no ICC profile.
std::shared_ptr<GCICCProfile> LoadLegacyICCProfile(const GmProfile& profile, long key);
bool GetLegacyICCProfile(const GmProfile& profile, long key, std::shared_ptr<GCICCProfile>& out);

// The readers of the version-2 to version-3 upgrade. ReadLegacyICCData: outName is the text
// under K (false when it is empty); true, with the stream, when K + 20 holds a stream (the
// name stays set otherwise). ReadLegacyICCProfile: on success the profile of the stream
// (empty when its data are no ICC profile) and true; otherwise the profile emptied, the name
// cleared and false.
bool ReadLegacyICCData(const GmProfile& profile, long key, GAStream& outStream, GString& outName);
bool ReadLegacyICCProfile(const GmProfile& profile, long key, std::shared_ptr<GCICCProfile>& outProfile,
                          GString& outName);
