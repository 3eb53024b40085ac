/*
 * Checks the colour code from single ICC profiles up to whole conversions, using Little CMS and
 * the profiles installed on the system or shipped in the resources folder as references. Profiles
 * are opened from files, from bytes or from engine handles; a cache shares them by path; and
 * GCColorManipulation converts colours by the settings of the top level of its stack. The cache,
 * the level stack, the resources path and the colour callback are process-wide, so tests clear or
 * set what they depend on and put back what would disturb others.
 */
#include <gtest/gtest.h>
#include <lcms2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "GCCallbackChangeColor.h"
#include "GCColorManipulation.h"
#include "GCDefaultProfileNames.h"
#include "GCICCProfileCache.h"
#include "GCICCSupport.h"
#include "GCInkworksLayer.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GFunctor.h"
#include "IccTestSupport.h"

namespace fs = std::filesystem;
using E = GCColorManipulationEnums;

namespace {
const fs::path kIcc = "/usr/share/color/icc";

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}
}  // namespace

TEST(ICCProfile, ColourSpaceOfRealProfilesAgreesWithTheirHeaders) {
    const fs::path files[] = {kIcc / "sRGB.icc",
                              kIcc / "Gray.icc",
                              kIcc / "ghostscript/default_cmyk.icc",
                              kIcc / "ghostscript/lab.icc",
                              kIcc / "ghostscript/default_gray.icc",
                              kIcc / "ghostscript/default_rgb.icc",
                              kIcc / "LCMSXYZI.ICM",
                              kIcc / "ITULab.icc"};
    int checked = 0;
    for (const fs::path& file : files) {
        // Which of these files exist depends on the installed packages, so missing ones are passed
        // over; the minimum count after the loop keeps the test from passing with nothing checked.
        if (!fs::exists(file)) continue;
        SCOPED_TRACE(file.string());
        GCICCProfile profile{GPathName(file)};
        ASSERT_TRUE(profile.IsValid());
        EXPECT_EQ(profile.GetICCColorSpace(), IccHeaderColorType(file));
        ++checked;
    }
    EXPECT_GE(checked, 4) << "icc-profiles-free and libgs-common must be installed";
}

// The bytes of a profile read from a file or from bytes are those bytes; a profile made in
// memory has the bytes the colour engine writes for it.
TEST(ICCProfile, BytesAreTheSourcesOwnOrWhatTheEngineWrites) {
    // Asks the engine twice: without a buffer it reports the size needed, then it fills a buffer
    // of that size. Any failure gives an empty string.
    auto engineBytes = [](const GCICCProfile& profile) {
        auto handle = static_cast<cmsHPROFILE>(profile.GetHandle());
        cmsUInt32Number size = 0;
        if (!cmsSaveProfileToMem(handle, nullptr, &size) || size == 0) return std::string();
        std::string bytes(size, '\0');
        if (!cmsSaveProfileToMem(handle, bytes.data(), &size)) return std::string();
        bytes.resize(size);
        return bytes;
    };
    struct Row {
        std::unique_ptr<GCICCProfile> profile;
        std::string expected;  // empty: what the engine writes
    };
    std::vector<Row> rows;
    for (const auto& entry : fs::directory_iterator(TARVEX_BINARY_DIR "/dat/Resources/ICC")) {
        std::ifstream in(entry.path(), std::ios::binary);
        auto bytes =
            std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Each shipped file makes two rows, one opened by path and one from bytes already in
        // memory, and both must give back the file's exact content.
        rows.push_back({std::make_unique<GCICCProfile>(GPathName(entry.path())), *bytes});
        rows.push_back({std::make_unique<GCICCProfile>(bytes), *bytes});
    }
    rows.push_back({std::make_unique<GCICCProfile>(cmsCreate_sRGBProfile(), GString("sRGB")), std::string()});
    rows.push_back({std::make_unique<GCICCProfile>(cmsCreateLab4Profile(nullptr), GString("Lab")), std::string()});
    // Two rows come from profiles made in memory, so ten rows mean that at least four shipped
    // files were found.
    ASSERT_GE(rows.size(), 10u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.profile->GetPathName().GetNativePath());
        ASSERT_TRUE(row.profile->IsValid());
        const std::shared_ptr<const std::string> bytes = row.profile->GetBytes();
        ASSERT_TRUE(bytes);
        const std::string expected = row.expected.empty() ? engineBytes(*row.profile) : row.expected;
        EXPECT_TRUE(*bytes == expected) << bytes->size() << " bytes, expected " << expected.size();
        // This compares the shared pointers, not the content: the second call must return the same
        // buffer.
        EXPECT_EQ(row.profile->GetBytes(), bytes);  // read or written once
    }
}

// A profile read from a file gives the file's bytes whether or not its tags were read before
// (the engine would write its own form of a tag it read, such as the description), so that
// the profile embedded from the file equals another copy of the same file. A file longer than
// its header says gives the profile's bytes only.
TEST(ICCProfile, BytesOfAFileAreTheFilesWhateverWasReadOfIt) {
    std::vector<fs::path> files;
    // The listing doesn't descend into subfolders, which is why the ghostscript folder is named
    // besides its parent.
    for (const fs::path& folder : {fs::path(TARVEX_BINARY_DIR "/dat/Resources/ICC"), kIcc / "ghostscript", kIcc})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    ScratchFolder dir("inkworks");
    const fs::path longer = dir.Path() / "longer.icc";
    {
        std::ifstream in(kIcc / "ghostscript/default_cmyk.icc", std::ios::binary);
        WriteBytes(longer,
                   std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) + "trailing bytes");
    }
    files.push_back(longer);
    int checked = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each file is opened afresh for both passes, so the first pass never sees tags that were
        // read for the second.
        for (const bool readTags : {false, true}) {
            SCOPED_TRACE(file.string() + (readTags ? " (tags read)" : ""));
            GCICCProfile profile{GPathName(file)};
            // The folders may also hold files that aren't usable profiles. They are skipped, and
            // the count at the end makes sure enough were left.
            if (!profile.IsValid()) continue;
            if (readTags) {
                profile.GetDescription();
                // Opens a second profile file in between; the bytes asked for below must still be
                // those of the first one.
                GCICCProfile other{GPathName(kIcc / "sRGB.icc")};
                ASSERT_TRUE(other.IsValid());
            }
            const std::shared_ptr<const std::string> bytes = profile.GetBytes();
            ASSERT_TRUE(bytes);
            // An ICC header is 128 bytes long, so this must hold before its size field is read.
            ASSERT_GE(raw.size(), 128u);
            const auto* b = reinterpret_cast<const unsigned char*>(raw.data());
            // The header starts with the profile size, most significant byte first: 00 00 02 0C
            // means 2 x 256 + 12 = 524 bytes.
            const size_t declared = size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | size_t(b[3]);
            // Cutting at the declared size drops whatever follows the profile. For files without
            // extra bytes it leaves the content as it is.
            EXPECT_TRUE(*bytes == raw.substr(0, declared)) << bytes->size() << " bytes of " << raw.size();
            // The bytes are the same profile again, tag for tag: the engine writes every tag it
            // reads from the file (through short reads and long ones) as it does those it reads
            // from the bytes.
            GCICCProfile again(bytes);
            ASSERT_TRUE(again.IsValid());
            EXPECT_EQ(again.GetICCColorSpace(), profile.GetICCColorSpace());
            EXPECT_EQ(again.GetDescription(), profile.GetDescription());
            // Lets the engine write the profile out again, which makes it read the tags. Comparing
            // two such results shows whether both sources hold the same tags.
            auto saved = [](const GCICCProfile& p) {
                cmsUInt32Number size = 0;
                auto* handle = static_cast<cmsHPROFILE>(p.GetHandle());
                if (!cmsSaveProfileToMem(handle, nullptr, &size)) return std::string();
                std::string out(size, '\0');
                if (!cmsSaveProfileToMem(handle, out.data(), &size)) return std::string();
                return out;
            };
            const std::string fromFile = saved(profile);
            // A failed save gives an empty string, and two failures would compare as equal, so
            // emptiness is ruled out first.
            EXPECT_FALSE(fromFile.empty());
            EXPECT_TRUE(fromFile == saved(again)) << fromFile.size();
            ++checked;
        }
    }
    // Both passes count, so 20 stands for ten valid files.
    EXPECT_GE(checked, 20);
    GCICCProfile cut{GPathName(longer)};
    ASSERT_TRUE(cut.GetBytes());
    // The appended text is 14 characters long, so the profile's bytes must be exactly 14 fewer
    // than the file.
    EXPECT_EQ(cut.GetBytes()->size() + std::string("trailing bytes").size(), fs::file_size(longer));
}

// A profile file cut after it was read gives no bytes (its tags are no longer there to be
// copied), and neither crash nor bytes of another file.
TEST(ICCProfile, FileCutAfterReadingGivesNoBytes) {
    ScratchFolder dir("inkworks");
    const fs::path file = dir.Path() / "cut.icc";
    fs::copy_file(kIcc / "ghostscript/default_cmyk.icc", file);
    GCICCProfile profile{GPathName(file)};
    ASSERT_TRUE(profile.IsValid());
    // The first 1000 bytes still hold the complete header, so it is the tag data behind it that
    // goes missing.
    fs::resize_file(file, 1000);
    EXPECT_FALSE(profile.GetBytes());
    // The colour space was learnt when the profile was opened, so it stays available although the
    // bytes are not.
    EXPECT_EQ(profile.GetICCColorSpace(), E::kColorCMYK);
}

TEST(ICCProfile, BrokenInputGivesAnInvalidProfileWithoutRaising) {
    ScratchFolder dir("inkworks");
    // A bare header with the fields a reader looks at first, but with no tag table behind it.
    std::string header(128, '\0');
    // The last byte of the size field: 00 00 00 C8 claims 200 bytes, while the file has 128.
    header[3] = char(200);  // declared size 200
    // Offset 36 holds the signature found in every ICC profile, and offset 16 the colour space of
    // its data. With both in place the file is refused for what it lacks, not for an unknown
    // header.
    header.replace(36, 4, "acsp");
    header.replace(16, 4, "RGB ");
    WriteBytes(dir.Path() / "truncated.icc", header);
    WriteBytes(dir.Path() / "text.icc", "this is not a profile");
    WriteBytes(dir.Path() / "empty.icc", "");
    std::ifstream real(kIcc / "sRGB.icc", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(real)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 400u);
    // Starting at 132 leaves the 128 header bytes and the 4-byte tag count intact. Bytes 132, 139,
    // 146 and so on change, since XOR with a value other than zero alters every byte it touches.
    for (size_t i = 132; i < bytes.size(); i += 7) bytes[i] = char(bytes[i] ^ 0x5a);  // scrambled tag table and data
    WriteBytes(dir.Path() / "scrambled.icc", bytes);
    // A folder with a profile's name can exist at the path without being readable as a file.
    fs::create_directory(dir.Path() / "folder.icc");

    // The last name was never created, so a path without a file is covered too.
    for (const char* leaf : {"truncated.icc", "text.icc", "empty.icc", "folder.icc", "missing.icc"}) {
        SCOPED_TRACE(leaf);
        GCICCProfile profile{GPathName(dir.Path() / leaf)};
        EXPECT_FALSE(profile.IsValid());
        EXPECT_EQ(profile.GetICCColorSpace(), E::kColorNone);
        EXPECT_FALSE(IsICCProfileFileValid(GPathName(dir.Path() / leaf), E::kColorRGB));
    }
    // A scrambled body may still parse as a header; it must never crash and never claim
    // another colour space than its header.
    GCICCProfile scrambled{GPathName(dir.Path() / "scrambled.icc")};
    // Both outcomes are accepted, as the damage may or may not be noticed on opening; just a wrong
    // colour space is an error.
    if (scrambled.IsValid()) {
        EXPECT_EQ(scrambled.GetICCColorSpace(), E::kColorRGB);
    }
}

TEST(ICCProfileCache, SharesProfilesAndRereadsChangedFiles) {
    ScratchFolder dir("inkworks");
    GPathName path(dir.Path() / "p.icc");
    fs::copy_file(kIcc / "sRGB.icc", path.Path());
    GCICCProfileCache& cache = GCICCProfileCache::GetInstance();
    GCICCProfileRef a = cache.GetProfile(path);
    GCICCProfileRef b = cache.GetProfile(path);
    // Equal pointers show that the second request was answered with the same object and not with a
    // second reading of the file.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->GetICCColorSpace(), E::kColorRGB);

    fs::copy_file(kIcc / "ghostscript/default_cmyk.icc", path.Path(), fs::copy_options::overwrite_existing);
    // The path is the same as before, but the file behind it is now a CMYK profile, so the stored
    // entry must not be used.
    GCICCProfileRef c = cache.GetProfile(path);
    EXPECT_EQ(c->GetICCColorSpace(), E::kColorCMYK);
    EXPECT_EQ(a->GetICCColorSpace(), E::kColorRGB) << "a holder keeps its profile";
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0u);
}

// The cache reads a file again when its modification time or its size changed (either
// alone), and a path that must name a file gives nothing (and caches nothing) without one.
TEST(ICCProfileCache, FileStateDecidesRereadAndMissingFilesAreNotCached) {
    ScratchFolder dir("inkworks");
    GPathName path(dir.Path() / "state.icc");
    GCICCProfileCache& cache = GCICCProfileCache::GetInstance();
    // The cache is shared with other tests in the process, and the counts below hold only if it
    // starts empty.
    cache.Clear();
    EXPECT_EQ(cache.GetProfileOfFile(path), nullptr);
    // The path exists but is a folder, which must be treated like a missing file.
    EXPECT_EQ(cache.GetProfileOfFile(GPathName(dir.Path())), nullptr);
    EXPECT_EQ(cache.GetCount(), 0u);

    fs::copy_file(kIcc / "sRGB.icc", path.Path());
    const auto written = fs::last_write_time(path.Path());
    GCICCProfileRef first = cache.GetProfileOfFile(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetICCColorSpace(), E::kColorRGB);
    EXPECT_EQ(cache.GetProfile(path).get(), first.get()) << "both look-ups share the entry";
    EXPECT_EQ(cache.GetProfileOfFile(path).get(), first.get());

    // The same bytes with another modification time.
    fs::last_write_time(path.Path(), written - std::chrono::seconds(5));
    GCICCProfileRef touched = cache.GetProfileOfFile(path);
    ASSERT_NE(touched, nullptr);
    // The reference in first keeps the old object alive, so a new one can't be given its address
    // and the comparison is meaningful.
    EXPECT_NE(touched.get(), first.get());

    // Another size with the modification time it had.
    fs::copy_file(kIcc / "ghostscript/default_cmyk.icc", path.Path(), fs::copy_options::overwrite_existing);
    // Copying gave the file a new time. Setting back the one the previous entry was read with
    // leaves the size as the difference to be noticed.
    fs::last_write_time(path.Path(), written - std::chrono::seconds(5));
    GCICCProfileRef resized = cache.GetProfile(path);
    EXPECT_NE(resized.get(), touched.get());
    EXPECT_EQ(resized->GetICCColorSpace(), E::kColorCMYK);

    // The file gone: nothing from the look-up that needs a file, an invalid profile from the other.
    fs::remove(path.Path());
    EXPECT_EQ(cache.GetProfileOfFile(path), nullptr);
    // Unlike GetProfileOfFile, this look-up returns an object even without a file, so callers must
    // ask IsValid and can't rely on a null test.
    GCICCProfileRef gone = cache.GetProfile(path);
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(gone->IsValid());
    cache.Clear();
}

// Gives each test an empty level stack and the shipped resources, from which the default profiles
// come. TearDown empties the stack while the layer is still initialised, so no level reaches the
// next test.
class ColourLevels : public ::testing::Test {
protected:
    void SetUp() override {
        GCInkworksLayer::Initialize();
        GCColorManipulation::GetInstance().Reset();
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder,
                                        GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
    }
    void TearDown() override {
        GCColorManipulation::GetInstance().Reset();
        GCInkworksLayer::Finalize();
    }
    // Set while the fixture is constructed, before SetUp runs, so GetInstance is called here ahead
    // of the layer's Initialize.
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
};

TEST_F(ColourLevels, SettersNeedALevelAndPushCopiesTheLevelBelow) {
    // With no level pushed there is nothing to hold the setting, and the setter must raise instead
    // of ignoring the call.
    EXPECT_THROW(colour.SetLevelEngineType(1), GException);
    colour.PushLevel();
    colour.SetLevelEngineType(3);
    colour.SetLevelCMMEnabled(E::kStateOn, E::kCategoryBoth);
    colour.SetLevelRenderingIntent(2, E::kCategoryImages);
    colour.PushLevel();
    // These values were set on the level below and are read through the new one, which shows that
    // the push copied them.
    EXPECT_EQ(colour.GetLevelEngineType(), 3);
    EXPECT_EQ(colour.GetLevelCMMEnabled(0), E::kStateOn);
    EXPECT_EQ(colour.GetLevelRenderingIntent(1), 2);
    // The intent was set for images, which is index 1, so content at index 0 still has 0.
    EXPECT_EQ(colour.GetLevelRenderingIntent(0), 0);
    // Changes made now belong to the upper level. After the pop the earlier engine type 3 and the
    // enabled state must be back.
    colour.SetLevelEngineType(1);
    colour.SetLevelCMMEnabled(E::kStateOff, E::kCategoryContent);
    colour.PopLevel();
    EXPECT_EQ(colour.GetLevelEngineType(), 3);
    EXPECT_EQ(colour.GetLevelCMMEnabled(0), E::kStateOn);
    // A category or colour type outside the known range must raise; here they are 7 and 5.
    EXPECT_THROW(colour.SetLevelCMMEnabled(E::kStateOn, 7), GException);
    EXPECT_THROW(colour.SetLevelICCProfileState(5, true, 1, 0), GException);
    colour.PopLevel();
    colour.PopLevel();  // popping an empty stack does nothing
    EXPECT_EQ(colour.GetLevelCount(), 0u);
}

TEST_F(ColourLevels, ManagedConversionUsesTheLevelsProfiles) {
    colour.PushLevel();
    colour.SetLevelCMMEnabled(E::kStateOn, E::kCategoryContent);
    // The relative intent maps the white of the source to the white of the target, which is why
    // sRGB white is expected at L* 100.
    colour.SetLevelRenderingIntent(E::kIntentRelativeColorimetric, E::kCategoryContent);
    // sRGB white is Lab L* 100, a* b* about 0.
    std::vector<double> lab = colour.ConvertColor(E::kColorRGB, {1, 1, 1}, E::kColorLab);
    ASSERT_EQ(lab.size(), 3u);
    EXPECT_NEAR(lab[0], 100.0, 0.5);
    EXPECT_NEAR(lab[1], 0.0, 1.0);
    EXPECT_NEAR(lab[2], 0.0, 1.0);
    // Pure red stays reddish in CMYK: magenta and yellow high, cyan low.
    std::vector<double> cmyk = colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorCMYK);
    ASSERT_EQ(cmyk.size(), 4u);
    // The components come in the order C, M, Y, K, so index 1 is magenta, 2 yellow and 0 cyan.
    EXPECT_GT(cmyk[1], 0.6);
    EXPECT_GT(cmyk[2], 0.6);
    EXPECT_LT(cmyk[0], 0.2);
    // Another CMYK target profile of the level is used instead of the default one.
    GCICCProfileRef cmykProfile =
        GCICCProfileCache::GetInstance().GetProfile(GPathName(kIcc / "ghostscript/ps_cmyk.icc"));
    // This profile comes from a system package and may be absent, in which case the cache returns
    // an invalid profile and the step is left out.
    if (cmykProfile->IsValid()) {
        colour.SetLevelICCProfile(E::kColorCMYK, cmykProfile, false, E::kCategoryContent);
        std::vector<double> other = colour.ConvertColor(E::kColorRGB, {1, 0, 0}, E::kColorCMYK);
        EXPECT_EQ(other.size(), 4u);
    }
    // Samples are 8-bit values packed pixel after pixel: six bytes are two RGB pixels, white and
    // black, and give two gray bytes.
    std::vector<uint8_t> samples = colour.ConvertSamples(E::kColorRGB, {255, 255, 255, 0, 0, 0}, E::kColorGray);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_GT(samples[0], 250);
    EXPECT_LT(samples[1], 5);
}

TEST_F(ColourLevels, UnmanagedConversionUsesDeviceFormulas) {
    colour.PushLevel();
    colour.SetLevelCMMEnabled(E::kStateOff, E::kCategoryContent);
    // Full black ink alone must give exactly 0 for all three components; there is no profile in
    // between that would call for a tolerance.
    std::vector<double> rgb = colour.ConvertColor(E::kColorCMYK, {0, 0, 0, 1}, E::kColorRGB);
    EXPECT_EQ(rgb, (std::vector<double>{0, 0, 0}));
    std::vector<double> gray = colour.ConvertColor(E::kColorRGB, {1, 1, 1}, E::kColorGray);
    EXPECT_NEAR(gray[0], 1.0, 1e-9);
    EXPECT_THROW(colour.ConvertColor(5, {0}, E::kColorRGB), GException);
    // RGB needs three components, so a single value must raise and not be filled up or read past
    // its end.
    EXPECT_THROW(colour.ConvertColor(E::kColorRGB, {0}, E::kColorGray), GException);
}

TEST(DefaultProfileNames, NameTheAssembledResources) {
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
    for (int32_t type : {E::kColorGray, E::kColorRGB, E::kColorCMYK, E::kColorLab}) {
        GPathName path = GCDefaultProfileNames::GetDefaultProfilePath(type);
        ASSERT_FALSE(path.IsEmpty()) << type;
        // The header of the file is compared with the type it was requested for, so a resource
        // stored under the wrong name is noticed.
        EXPECT_EQ(IccHeaderColorType(path.Path()), type);
    }
    EXPECT_TRUE(GCDefaultProfileNames::GetDefaultProfileName(15).IsEmpty());
}

namespace {
// Turns every colour it sees into black, counting the calls.
class BlackenColours : public GCCallbackChangeColor {
public:
    explicit BlackenColours(int& calls) : fCalls(calls) {}
    bool ChangeColor(int32_t, double* values, int count) override {
        ++fCalls;
        for (int i = 0; i < count; ++i) values[i] = 0;
        return true;
    }

private:
    // Refers to a counter in the test, so the count can be read without keeping a pointer to the
    // callback. The callback must be removed before that counter goes out of scope.
    int& fCalls;
};
}  // namespace

TEST_F(ColourLevels, InstalledColourCallbackSeesColoursFirst) {
    colour.PushLevel();
    int calls = 0;
    GFunctor<GCCallbackChangeColor>::SetFunctor(new BlackenColours(calls));
    // White would give gray 1. The result is 0 because the callback has blackened the source
    // colour before it is converted.
    std::vector<double> gray = colour.ConvertColor(E::kColorRGB, {1, 1, 1}, E::kColorGray);
    // One conversion makes one call, so the converted colour is not handed to the callback a
    // second time.
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(gray[0], 0.0, 1e-9);
    // The installed callback applies to the whole process and refers to the local counter, so it
    // must be taken out before the test returns.
    GFunctor<GCCallbackChangeColor>::SetFunctor(nullptr);
    gray = colour.ConvertColor(E::kColorRGB, {1, 1, 1}, E::kColorGray);
    EXPECT_NEAR(gray[0], 1.0, 1e-9);
}

TEST(OutputConditions, FirstEntryIsThePublicationConditionOfTheCMYKDefault) {
    EXPECT_EQ(GCICCSupport::GetOutputConditionIDForIndex(0), GString("CGATS TR 001"));
    EXPECT_EQ(GCICCSupport::GetOutputRegistryForIndex(0), GString("http://www.color.org"));
    EXPECT_EQ(GCICCSupport::GetOutputColorSpaceStringForIndex(0), GString("CMYK"));
    const long n = GCICCSupport::GetOutputConditionCount();
    ASSERT_GE(n, 1);
    for (long i = 0; i < n; ++i) {
        const GString id = GCICCSupport::GetOutputConditionIDForIndex(i);
        EXPECT_FALSE(id.IsEmpty()) << i;
        // Looking up each identifier must lead back to its own index. If two entries shared one,
        // the search would return the same index for both and fail for one of them.
        EXPECT_EQ(GCICCSupport::FindOutputConditionID(id), i) << "identifiers are unique";
        EXPECT_FALSE(GCICCSupport::GetOutputRegistryForIndex(i).IsEmpty()) << i;
        EXPECT_FALSE(GCICCSupport::GetOutputColorSpaceStringForIndex(i).IsEmpty()) << i;
    }
    // Valid indexes run from 0 to n - 1. The values just outside and one further away must give
    // empty strings instead of reading beyond the table.
    for (long outside : {-1L, n, n + 5}) {
        EXPECT_TRUE(GCICCSupport::GetOutputConditionIDForIndex(outside).IsEmpty()) << outside;
        EXPECT_TRUE(GCICCSupport::GetOutputRegistryForIndex(outside).IsEmpty()) << outside;
        EXPECT_TRUE(GCICCSupport::GetOutputColorSpaceStringForIndex(outside).IsEmpty()) << outside;
    }
    // The search distinguishes upper and lower case, so the first identifier in small letters is
    // not found and gives -1.
    EXPECT_EQ(GCICCSupport::FindOutputConditionID(GString("cgats tr 001")), -1);
}

TEST(OutputConditions, ConditionsWithAShippedProfileGiveItInTheirColourSpace) {
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
    for (long i = 0; i < GCICCSupport::GetOutputConditionCount(); ++i) {
        SCOPED_TRACE(i);
        GCICCProfileRef profile;
        GString name;
        const bool has = GCICCSupport::GetOutputConditionProfile(i, profile, name);
        // A condition gives a profile exactly when it names one. A named profile that is missing
        // from the resources therefore fails here.
        EXPECT_EQ(has, !GCICCSupport::GetOutputConditionProfileName(i).IsEmpty());
        if (!has) {
            EXPECT_FALSE(profile);
            EXPECT_TRUE(name.IsEmpty());
            continue;
        }
        ASSERT_TRUE(profile && profile->IsValid());
        EXPECT_FALSE(name.IsEmpty());
        EXPECT_EQ(GCICCSupport::GetColorSpaceString(profile->GetICCColorSpace()),
                  GCICCSupport::GetOutputColorSpaceStringForIndex(i));
        EXPECT_EQ(profile->GetDeviceClass().Str(), "prtr") << "an output profile";
    }
    GCICCProfileRef first;
    GString name;
    ASSERT_TRUE(GCICCSupport::GetOutputConditionProfile(0, first, name)) << "the default condition has its profile";
    // The variable still holds the profile from the call before, so this also checks that a failed
    // call clears it.
    EXPECT_FALSE(GCICCSupport::GetOutputConditionProfile(-1, first, name));
    EXPECT_FALSE(first);

    const fs::path missing = fs::path(TARVEX_BINARY_DIR) / "tests" / "inkworks" / "NoSuchResources";
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(missing.string()));
    // The same condition succeeded a moment ago. Failing now shows that the current resources
    // folder is consulted and not an earlier result.
    EXPECT_FALSE(GCICCSupport::GetOutputConditionProfile(0, first, name));
    // The path is a process-wide setting, so it is put back for the tests that follow.
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
}

TEST_F(ColourLevels, DefaultProfilesAreTheShippedProfilesOfTheirColourType) {
    struct Case {
        int32_t type;
        // Null means that the class is not checked. For CMYK it must be "prtr", the ICC signature
        // of an output device.
        const char* deviceClass;  // the class a profile must have to serve as that default
    };
    for (const Case& c : {Case{E::kColorGray, nullptr}, Case{E::kColorRGB, nullptr}, Case{E::kColorCMYK, "prtr"},
                          Case{E::kColorLab, nullptr}}) {
        GCICCProfileRef profile;
        // The old text would pass the check for a name that isn't empty, but where the profile has
        // a description the comparison with it shows that the text was replaced.
        GString name("left over");
        ASSERT_TRUE(colour.GetDefaultICCProfile(c.type, profile, name)) << c.type;
        ASSERT_TRUE(profile && profile->IsValid()) << c.type;
        EXPECT_EQ(profile->GetICCColorSpace(), c.type);
        EXPECT_FALSE(name.IsEmpty()) << c.type;
        // A profile may lack a description. In that case the name must still not be empty, but its
        // wording is left open.
        if (!profile->GetDescription().IsEmpty()) {
            EXPECT_EQ(name, profile->GetDescription());
        }
        // The default is the file conversions fall back to, as shipped, not one made up.
        EXPECT_EQ(profile->GetPathName(), GCDefaultProfileNames::GetDefaultProfilePath(c.type));
        EXPECT_EQ(IccHeaderColorType(profile->GetPathName().Path()), c.type);
        if (c.deviceClass) {
            const GBuffer cls = profile->GetDeviceClass();
            EXPECT_EQ(std::string(cls.GetData(), cls.GetSize()), c.deviceClass);
        }
    }
    // An output intent that names the first output condition gets a profile of its colour space.
    GCICCProfileRef cmyk;
    GString name;
    ASSERT_TRUE(colour.GetDefaultICCProfile(E::kColorCMYK, cmyk, name));
    EXPECT_EQ(GCICCSupport::GetColorSpaceString(cmyk->GetICCColorSpace()),
              GCICCSupport::GetOutputColorSpaceStringForIndex(0));
}

TEST_F(ColourLevels, NoDefaultProfileForOtherTypesOrWithoutTheResources) {
    GCICCProfileRef profile;
    GString name;
    for (int32_t type : {int32_t(E::kColorNone), int32_t(E::kColorXYZ), int32_t(E::kColorOther), int32_t(99)}) {
        // Filled again for each type, so that the empty name afterwards proves this call cleared
        // it.
        name = GString("left over");
        EXPECT_FALSE(colour.GetDefaultICCProfile(type, profile, name)) << type;
        EXPECT_EQ(profile, nullptr);
        EXPECT_TRUE(name.IsEmpty());
    }
    const fs::path missing = fs::path(TARVEX_BINARY_DIR) / "tests" / "inkworks" / "NoSuchResources";
    // If the folder existed, the look-up below could succeed for a reason that has nothing to do
    // with the code.
    ASSERT_FALSE(fs::exists(missing));
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(missing.string()));
    name = GString("left over");
    // The result is kept in a variable so that the real resources folder is back in place before
    // anything is checked.
    const bool found = colour.GetDefaultICCProfile(E::kColorCMYK, profile, name);
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
    EXPECT_FALSE(found);
    EXPECT_EQ(profile, nullptr);
    EXPECT_TRUE(name.IsEmpty());
}
