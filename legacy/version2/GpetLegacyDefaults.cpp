/*
 * Fills a version-2 profile with its default settings. The tables group keys by default value, and
 * one function writes them in a fixed order: constants first, then the values that are copied or
 * computed from other keys, and finally the repair and migration steps, which work on the filled
 * profile. A key added as a source for a copy or a computation must therefore be written in the
 * earlier part.
 */
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "GpetLegacyKeys.h"
#include "GpetLegacyMigration.h"

#include "GCICCSupport.h"
#include "GException.h"
#include "GmProfile.h"

namespace {

// Both ends belong to the range: {1000, 1010} covers eleven keys, {2000, 2000} just one.
struct KeyRange {
    long first;
    long last;
};

// The keys whose default is the byte string "0".
const KeyRange kZeroBytes[] = {
    {1000, 1010},   {1013, 1015},   {1017, 1031},   {2000, 2000},   {3000, 3000},   {3007, 3008},   {3011, 3012},
    {3014, 3015},   {3100, 3102},   {3104, 3104},   {3106, 3106},   {3200, 3203},   {4000, 4000},   {4012, 4013},
    {4018, 4018},   {4100, 4100},   {4104, 4104},   {4106, 4106},   {4200, 4200},   {4211, 4211},   {5000, 5000},
    {5004, 5005},   {5007, 5007},   {5009, 5009},   {5015, 5015},   {5100, 5102},   {6000, 6000},   {6100, 6100},
    {6200, 6200},   {6203, 6203},   {7000, 7002},   {7200, 7200},   {8000, 8001},   {8003, 8003},   {8009, 8010},
    {8100, 8101},   {8200, 8200},   {8205, 8205},   {11000, 11004}, {11006, 11006}, {11008, 11011}, {11100, 11104},
    {11200, 11205}, {12000, 12001}, {12003, 12003}, {12007, 12007}, {12010, 12011}, {12017, 12017}, {12100, 12101},
    {12103, 12103}, {12105, 12105}, {12200, 12201}, {12203, 12203}, {13004, 13005}, {13102, 13103}, {13202, 13203},
    {16000, 16000}, {16002, 16002}, {16004, 16004}, {16006, 16006}, {16014, 16015}, {16100, 16101}, {16106, 16107},
    {16200, 16204}, {16209, 16210}, {17000, 17000}, {17100, 17100}, {18000, 18004}, {18008, 18008}, {18100, 18100},
    {18103, 18104}, {19000, 19000}, {20000, 20002}, {20100, 20102}, {21001, 21001}, {21004, 21004}, {21006, 21006},
    {21101, 21102}, {21201, 21201}, {21203, 21203}, {22000, 22000}, {22002, 22002}, {22005, 22006}, {22008, 22008},
    {22102, 22103}, {22200, 22201}, {23000, 23000}, {23005, 23005}, {23007, 23007}, {23100, 23100}, {23200, 23200},
    {24000, 24001}, {24005, 24006}, {25000, 25000}, {25002, 25002}, {25004, 25004}, {25006, 25006}, {25008, 25008},
    {25100, 25104}, {25200, 25200}, {25203, 25203}, {26000, 26000}, {26002, 26007}, {26009, 26012}, {26100, 26101},
    {26200, 26200}, {26203, 26203}, {27000, 27000}, {27100, 27100}, {27200, 27200}, {28000, 28003}, {28007, 28013},
    {28100, 28102}, {28200, 28200}, {28202, 28202}, {28204, 28204}, {29000, 29005}, {29101, 29104}, {29200, 29204},
    {30000, 30003}, {30100, 30103}, {30200, 30202}, {30204, 30205}, {31000, 31003}, {31006, 31006}, {31012, 31014},
    {31016, 31018}, {31101, 31105}, {31200, 31200}, {31202, 31202}, {31207, 31208}, {31210, 31211}, {32000, 32000},
    {32100, 32100}, {33000, 33003}, {33100, 33103}, {34004, 34004}, {34006, 34006}, {40103, 40103},
};

const long kOneText[] = {3001,  3003,  3204,  5006,  5008,  6001,  6004,  6202,  8006,  21007, 26201,
                         26204, 31209, 31212, 9295,  9311,  9411,  37201, 37207, 37208, 37209, 37213,
                         37214, 37216, 37218, 37219, 37220, 37223, 37224, 37225, 37226, 37231, 37233,
                         37238, 37240, 37241, 38010, 38011, 38015, 39202, 40101};
const long kZeroText[] = {9298,  9299,  9310,  9398,  9399,  9410,  9414, 37001,
                          37215, 37217, 37227, 37228, 37229, 37230, 37232};
const long kTwoText[] = {6201,  8002,  8008,  8012,  12002, 12004, 16001, 16003,
                         16005, 16007, 21005, 22004, 25202, 25205, 34008};
// These keys are still put into the profile, with a default-constructed GString, rather than left
// out.
const long kEmptyText[] = {9300, 9301, 9302, 9303, 9304, 9305, 9306, 9307, 12006, 19001, 31201, 31204, 31205, 31206};

// Numbers stand here as the exact text to store, so "0.140000" keeps its six decimals.
const std::pair<long, const char*> kTexts[] = {
    {2100, "13"},        {3002, "3"},
    {6204, "3"},         {8005, "3"},
    {24002, "3"},        {6205, "4"},
    {12008, "4"},        {24007, "5"},
    {25001, "150"},      {25201, "300"},
    {11005, "340"},      {25003, "450"},
    {25005, "550"},      {23006, "1000"},
    {25204, "2400"},     {25007, "3600"},
    {6002, "0.000000"},  {6003, "0.000000"},
    {23001, "0.140000"}, {22001, "5.000000"},
    {22003, "8.000000"}, {22007, "12.000000"},
    {4014, "PDFWriter"}, {4201, "unknown"},
    {37221, "Unknown"},  {30203, "GWG_GenericCMYK"},
};

// Gives Put a GBuffer instead of a GString, which keeps the byte-string defaults apart from the
// text defaults even where both hold "0".
GBuffer Bytes(const char* text) {
    return GBuffer(text);
}

}  // namespace

// Values already present under the keys written here are replaced. The profile is not emptied
// first, so the writes below leave other keys as they were.
void SetVersion2FactoryDefaults(GmProfile& profile) {
    // A profile of another major version is refused before anything is written.
    if (profile.GetMajorVersion() != 2) throw GException();

    for (const KeyRange& range : kZeroBytes)
        for (long key = range.first; key <= range.last; ++key) profile.Put(key, Bytes("0"));
    // The neighbouring key 2000 belongs to the zero ranges; these five differ from it only in
    // their value.
    for (long key = 2001; key <= 2005; ++key) profile.Put(key, Bytes("1"));
    for (long key : kOneText) profile.Put(key, GString("1"));
    for (long key : kZeroText) profile.Put(key, GString("0"));
    for (long key : kTwoText) profile.Put(key, GString("2"));
    for (long key : kEmptyText) profile.Put(key, GString());
    for (const auto& [key, text] : kTexts) profile.Put(key, GString(text));
    // Written as the text of a real number, so that they read back as 0.0.
    for (long key = 37242; key <= 37245; ++key) profile.Put(key, GString("0.000000"));
    // All three values are taken at index 0, so that the identifier, the registry and the colour
    // space belong to the same output condition.
    profile.Put(37204, GCICCSupport::GetOutputConditionIDForIndex(0));
    profile.Put(37205, GCICCSupport::GetOutputRegistryForIndex(0));
    profile.Put(37206, GCICCSupport::GetOutputColorSpaceStringForIndex(0));

    // Copies and computed keys read the values written above.
    const std::pair<long, long> copies[] = {{39000, 37001}, {39001, 31004}, {39002, 30004}, {39003, 31005},
                                            {40000, 25205}, {40001, 25202}, {40100, 31015}};
    // Each pair is target, then source. Key 40001, for example, takes the "2" just written to
    // 25202. Some sources, such as 31004 and 30004, are not set by the tables above, so their
    // targets take whatever the profile gives for them.
    for (const auto& [to, from] : copies) profile.Put(to, profile.GetString(from));
    // The upper resolution-like pair lies 50 above its source and never below 1: 25001 holds
    // "150", so 38071 becomes 200, and 25005 holds "550", so 38076 becomes 600.
    profile.Put(38071, GString(std::max<long>(1, GetLegacyInt(profile, 25001) + 50L)));
    profile.Put(38076, GString(std::max<long>(1, GetLegacyInt(profile, 25005) + 50L)));
    // These two lie 50 below their source and stop at 0 instead of going negative: 450 gives 400
    // for 38073, and 3600 gives 3550 for 38078.
    profile.Put(38073, GString(std::max<long>(0, GetLegacyInt(profile, 25003) - 50L)));
    profile.Put(38078, GString(std::max<long>(0, GetLegacyInt(profile, 25007) - 50L)));

    // Both calls come last because they receive the profile itself and should find the complete
    // set of defaults in it.
    RepairVersion2PDFXVersionKeys(profile);
    MigrateVersion2ProfileKeys(profile);
}
