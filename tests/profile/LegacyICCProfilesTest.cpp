#include <memory>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "GAStream.h"
#include "GCICCProfile.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"

namespace {

constexpr long kKey = 1500;

std::shared_ptr<GCICCProfile> MakeSRGB() {
    return std::make_shared<GCICCProfile>(cmsCreate_sRGBProfile(), GString());
}

}  // namespace

TEST(LegacyICCProfiles, WrittenProfileReadsBackSharedByData) {
    GmProfile profile;
    profile.SetVersion(2, 0);
    WriteLegacyICCProfile(profile, kKey, MakeSRGB());
    EXPECT_FALSE(profile.GetString(kKey).IsEmpty());
    std::shared_ptr<GCICCProfile> first;
    ASSERT_TRUE(GetLegacyICCProfile(profile, kKey, first));
    EXPECT_TRUE(first->IsValid());

    CopyLegacyICCProfile(profile, kKey, kKey + 1);
    std::shared_ptr<GCICCProfile> copy = LoadLegacyICCProfile(profile, kKey + 1);
    EXPECT_EQ(copy, first);  // equal data, one profile object
    EXPECT_EQ(profile.GetString(kKey + 1), profile.GetString(kKey));
}

TEST(LegacyICCProfiles, EntriesNeedTextAndStream) {
    GmProfile profile;
    WriteLegacyICCProfile(profile, kKey, MakeSRGB());
    GAStream stream;
    EXPECT_TRUE(ReadLegacyICCStream(profile, kKey, stream));

    // An invalid profile empties the text and removes the stream.
    WriteLegacyICCProfile(profile, kKey, std::make_shared<GCICCProfile>(nullptr, GString()));
    EXPECT_TRUE(profile.GetString(kKey).IsEmpty());
    EXPECT_FALSE(profile.Has(kKey + 20));
    EXPECT_FALSE(LoadLegacyICCProfile(profile, kKey));

    // A description without a stream, and a stream without a description.
    profile.Put(kKey, GString("sRGB"));
    EXPECT_FALSE(LoadLegacyICCProfile(profile, kKey));
    WriteLegacyICCProfile(profile, kKey + 2, MakeSRGB());
    profile.Put(kKey + 2, GString());
    EXPECT_FALSE(ReadLegacyICCStream(profile, kKey + 2, stream));
    // Copying an entry without a stream leaves the target's stream as it was.
    WriteLegacyICCProfile(profile, kKey + 3, MakeSRGB());
    CopyLegacyICCProfile(profile, kKey, kKey + 3);
    EXPECT_TRUE(profile.Has(kKey + 23));
    EXPECT_EQ(profile.GetString(kKey + 3).GetUTF8(), "sRGB");
}
