/*
 * Maps the check keys of legacy profiles to their error and sign-off keys and reads settings
 * through that mapping. A compact table of runs is expanded once into two parallel lists indexed
 * by row, and a dictionary built from them leads from a check key back to its row. The lookups go
 * from key to row and from there to the error or sign-off key; the functions at the end read those
 * keys from a profile and turn the values into levels. The row number links all of this, so the
 * lists must stay in step.
 */
#include "GpetLegacyKeys.h"

#include <iterator>
#include <vector>

#include "GString.h"
#include "GmProfile.h"

namespace {

// The check rows in order, as runs of rows whose error keys count up from the run's first
// error key. The sign-off key of a check is 100000 + its row, so the order of the rows is
// binding (older profiles store sign-off settings by row).
struct GpetLegacyKeyRun {
    // The position in checkKeys is added to this: in the run starting at 25100, the keys 25000,
    // 25004 and 25002 get 25100, 25101 and 25102. The order inside a run thus matters even where
    // it is not ascending.
    int32_t firstErrorKey;
    int32_t checkKeys[9];  // ends at the first 0
};
// A key inserted into the first run would move 4000 from row 8 to row 9 and its sign-off key from
// 100008 to 100009, so stored settings would be read for the wrong check.
const GpetLegacyKeyRun kGpetLegacyKeyRuns[] = {
    {3100, {3000, 3007, 3008, 3010, 3011, 3012, 3014, 3018}},                  // rows 0-7
    {4100, {4000, 4003, 4006, 4009, 4012, 4015, 4018}},                        // rows 8-14
    {5100, {5000, 5005, 5007, 5009, 5011, 5013, 5015, 5017, 5019}},            // rows 15-23
    {6100, {6000}},                                                            // row 24
    {7200, {7001, 7002, 7003, 7006, 7009}},                                    // rows 25-29
    {8100, {8000, 8003, 8009, 8011}},                                          // rows 30-33
    {9100, {9000}},                                                            // row 34
    {10100, {10000, 10001}},                                                   // rows 35-36
    {11100, {11000, 11001, 11002, 11003, 11004, 11008, 11009, 11010, 11011}},  // rows 37-45
    {12100, {12000, 12003, 12005, 12007, 12016, 12017}},                       // rows 46-51
    {13100, {13000, 13002, 13004, 13005}},                                     // rows 52-55
    {14100, {14000}},                                                          // row 56
    {15100, {15000, 15002, 15004, 15006}},                                     // rows 57-60
    {16100, {16000, 16002, 16004, 16006, 16008, 16011, 16014, 16015}},         // rows 61-68
    {17100, {17000, 17001, 17002, 17003}},                                     // rows 69-72
    {18100, {18000, 18001, 18002, 18003, 18004, 18005, 18008}},                // rows 73-79
    {19100, {19000, 19002, 19004, 19006, 19008, 19010, 19012, 19014}},         // rows 80-87
    {20100, {20000, 20001, 20002}},                                            // rows 88-90
    {21100, {21000, 21001, 21006}},                                            // rows 91-93
    {22100, {22000, 22002, 22005, 22008, 22009}},                              // rows 94-98
    {23100, {23000, 23002, 23005, 23007, 23009, 23011}},                       // rows 99-104
    {24100, {24000, 24003, 24004, 24005}},                                     // rows 105-108
    {25100, {25000, 25004, 25002, 25006, 25008}},                              // rows 109-113
    {26100, {26000, 26006, 26013}},                                            // rows 114-116
    {27100, {27000, 27001, 27003}},                                            // rows 117-119
    {28100, {28000, 28007, 28013, 28015}},                                     // rows 120-123
    {29100, {29000, 29001, 29002, 29003, 29004, 29005}},                       // rows 124-129
    {30100, {30000, 30001, 30002, 30003}},                                     // rows 130-133
    {31100, {31011}},                                                          // row 134
    {30101, {31001}},                                                          // row 135
    {30100, {31000}},                                                          // row 136
    {31101, {31012, 31013, 31014, 31017, 31018}},                              // rows 137-141
    {30102, {31002, 31003}},                                                   // rows 142-143
    {32100, {32000}},                                                          // row 144
    {33100, {33000, 33002, 33003}},                                            // rows 145-147
    {34100, {34002, 34003, 34009}},                                            // rows 148-150
    {35002, {35001}},                                                          // row 151
    {37100, {37000}},                                                          // row 152
    {38051, {38050}},                                                          // row 153
    {38032, {38020}},                                                          // row 154
    {40201, {40200}},                                                          // row 155
};

// The check and error keys row by row, built from the runs on first use.
struct GpetLegacyKeyRows {
    // The same index in both lists means the same row.
    GTable<long> checkKeys;
    std::vector<long> errorKeys;
};

const GpetLegacyKeyRows& LegacyKeyRows() {
    // Allocated once and not deleted, so references handed out stay valid until the program ends.
    static const GpetLegacyKeyRows* rows = [] {
        auto* built = new GpetLegacyKeyRows;
        for (const GpetLegacyKeyRun& run : kGpetLegacyKeyRuns)
            for (long i = 0; i < static_cast<long>(std::size(run.checkKeys)) && run.checkKeys[i] != 0; ++i) {
                // The size test in the loop is needed besides the test for 0, because a run with
                // nine keys, such as the one from 5000, has no closing 0.
                built->checkKeys.Append(run.checkKeys[i]);
                built->errorKeys.push_back(run.firstErrorKey + i);
            }
        return built;
    }();
    return *rows;
}

}  // namespace

// Built on first use from the check key list, whose index is the row, and kept for the life of the
// program.
const GDict<long, long>& GetLegacyCheckRowDictionary() {
    static const GDict<long, long>* rows = [] {
        auto* dict = new GDict<long, long>(5);
        const GTable<long>& keys = GetLegacyCheckKeyList();
        for (long row = 0; row < GetLegacyCheckKeyCount(); ++row) dict->Set(keys[row], row);
        return dict;
    }();
    return *rows;
}

const GTable<long>& GetLegacyCheckKeyList() {
    return LegacyKeyRows().checkKeys;
}

// Row 0 is a valid result, so an unknown key is reported as -1.
long GetLegacyCheckRow(long key) {
    const long* row = GetLegacyCheckRowDictionary().Get(key);
    return row ? *row : -1;
}

bool IsLegacyCheckKey(long key) {
    return GetLegacyCheckRow(key) >= 0;
}

// Key 4006 is in row 10, the third of its run, and gives 4102. A key that is no check gives 0.
long GetLegacyErrorKey(long key) {
    long row = GetLegacyCheckRow(key);
    return row < 0 ? 0 : LegacyKeyRows().errorKeys[row];
}

long GetLegacySignOffKey(long key) {
    long row = GetLegacyCheckRow(key);
    return row < 0 ? GpetLegacyKey::kNoSignOffKey : GpetLegacyKey::kFirstSignOffKey + row;
}

// Error keys are not unique: 30100 belongs to 30000 in row 130 and to 31000 in row 136. The search
// runs in row order, so the lowest row wins and 30100 gives 30000.
long GetLegacyCheckKeyForErrorKey(long errorKey) {
    const GpetLegacyKeyRows& rows = LegacyKeyRows();
    for (size_t row = 0; row < rows.errorKeys.size(); ++row)
        if (rows.errorKeys[row] == errorKey) return rows.checkKeys[row];
    return -1;
}

long GetLegacyCheckKeyCount() {
    return static_cast<long>(LegacyKeyRows().errorKeys.size());
}

int32_t GetLegacyInt(const GmProfile& profile, long key) {
    return profile.GetString(key).GetInt32();
}

bool GetLegacyFlag(const GmProfile& profile, long key) {
    return GetLegacyInt(profile, key) != 0;
}

double GetLegacyReal(const GmProfile& profile, long key) {
    return profile.GetString(key).GetReal();
}

// The stored error value 0 gives level 2 and 1 gives level 3; any other value gives 1. A missing
// error key reads as 0 and so gives level 2.
long GetLegacyWarningLevel(const GmProfile& profile, long key) {
    switch (GetLegacyInt(profile, GetLegacyErrorKey(key))) {
        case 0:
            return 2;
        case 1:
            return 3;
        default:
            return 1;
    }
}

// The general switch is tested first and overrules the settings of single checks. After that only
// the exact value 1 allows sign-off; another non-zero value does not.
bool IsLegacySignOffAllowed(const GmProfile& profile, long key) {
    if (GetLegacyFlag(profile, GpetLegacyKey::kSignOffOff)) return false;
    return GetLegacyInt(profile, GetLegacySignOffKey(key)) == 1;
}

// An error value of 0 gives 2 whatever the sign-off key holds. For other values the sign-off key
// decides between 1 and 0, and it is read directly, without the general switch that
// IsLegacySignOffAllowed tests.
long GetLegacySeverity(const GmProfile& profile, long key) {
    if (GetLegacyInt(profile, GetLegacyErrorKey(key)) == 0) return 2;
    return GetLegacyInt(profile, GetLegacySignOffKey(key)) == 1 ? 1 : 0;
}
