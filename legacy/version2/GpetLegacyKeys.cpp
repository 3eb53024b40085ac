#include "GpetLegacyKeys.h"

#include "GString.h"
#include "GmProfile.h"

namespace {

// The check keys in row order, the end marker -1 and three filler words, then the error keys
// in the same row order. The sign-off key of a check is 100000 + its row, so the order of the
// rows is binding (older profiles store sign-off settings by row).
const int32_t kLegacyCheckKeyTable[160 + 156] = {
    // check keys
    3000, 3007, 3008, 3010, 3011, 3012, 3014, 3018,                        // rows 0-7
    4000, 4003, 4006, 4009, 4012, 4015, 4018,                              // 8-14
    5000, 5005, 5007, 5009, 5011, 5013, 5015, 5017, 5019,                  // 15-23
    6000,                                                                  // 24
    7001, 7002, 7003, 7006, 7009,                                          // 25-29
    8000, 8003, 8009, 8011,                                                // 30-33
    9000,                                                                  // 34
    10000, 10001,                                                          // 35-36
    11000, 11001, 11002, 11003, 11004, 11008, 11009, 11010, 11011,         // 37-45
    12000, 12003, 12005, 12007, 12016, 12017,                              // 46-51
    13000, 13002, 13004, 13005,                                            // 52-55
    14000,                                                                 // 56
    15000, 15002, 15004, 15006,                                            // 57-60
    16000, 16002, 16004, 16006, 16008, 16011, 16014, 16015,                // 61-68
    17000, 17001, 17002, 17003,                                            // 69-72
    18000, 18001, 18002, 18003, 18004, 18005, 18008,                       // 73-79
    19000, 19002, 19004, 19006, 19008, 19010, 19012, 19014,                // 80-87
    20000, 20001, 20002,                                                   // 88-90
    21000, 21001, 21006,                                                   // 91-93
    22000, 22002, 22005, 22008, 22009,                                     // 94-98
    23000, 23002, 23005, 23007, 23009, 23011,                              // 99-104
    24000, 24003, 24004, 24005,                                            // 105-108
    25000, 25004, 25002, 25006, 25008,                                     // 109-113
    26000, 26006, 26013,                                                   // 114-116
    27000, 27001, 27003,                                                   // 117-119
    28000, 28007, 28013, 28015,                                            // 120-123
    29000, 29001, 29002, 29003, 29004, 29005,                              // 124-129
    30000, 30001, 30002, 30003,                                            // 130-133
    31011, 31001, 31000, 31012, 31013, 31014, 31017, 31018, 31002, 31003,  // 134-143
    32000,                                                                 // 144
    33000, 33002, 33003,                                                   // 145-147
    34002, 34003, 34009,                                                   // 148-150
    35001,                                                                 // 151
    37000,                                                                 // 152
    38050, 38020,                                                          // 153-154
    40200,                                                                 // 155
    -1, 0, 0, 0,
    // error keys
    3100, 3101, 3102, 3103, 3104, 3105, 3106, 3107,                        // rows 0-7
    4100, 4101, 4102, 4103, 4104, 4105, 4106,                              // 8-14
    5100, 5101, 5102, 5103, 5104, 5105, 5106, 5107, 5108,                  // 15-23
    6100,                                                                  // 24
    7200, 7201, 7202, 7203, 7204,                                          // 25-29
    8100, 8101, 8102, 8103,                                                // 30-33
    9100,                                                                  // 34
    10100, 10101,                                                          // 35-36
    11100, 11101, 11102, 11103, 11104, 11105, 11106, 11107, 11108,         // 37-45
    12100, 12101, 12102, 12103, 12104, 12105,                              // 46-51
    13100, 13101, 13102, 13103,                                            // 52-55
    14100,                                                                 // 56
    15100, 15101, 15102, 15103,                                            // 57-60
    16100, 16101, 16102, 16103, 16104, 16105, 16106, 16107,                // 61-68
    17100, 17101, 17102, 17103,                                            // 69-72
    18100, 18101, 18102, 18103, 18104, 18105, 18106,                       // 73-79
    19100, 19101, 19102, 19103, 19104, 19105, 19106, 19107,                // 80-87
    20100, 20101, 20102,                                                   // 88-90
    21100, 21101, 21102,                                                   // 91-93
    22100, 22101, 22102, 22103, 22104,                                     // 94-98
    23100, 23101, 23102, 23103, 23104, 23105,                              // 99-104
    24100, 24101, 24102, 24103,                                            // 105-108
    25100, 25101, 25102, 25103, 25104,                                     // 109-113
    26100, 26101, 26102,                                                   // 114-116
    27100, 27101, 27102,                                                   // 117-119
    28100, 28101, 28102, 28103,                                            // 120-123
    29100, 29101, 29102, 29103, 29104, 29105,                              // 124-129
    30100, 30101, 30102, 30103,                                            // 130-133
    31100, 30101, 30100, 31101, 31102, 31103, 31104, 31105, 30102, 30103,  // 134-143
    32100,                                                                 // 144
    33100, 33101, 33102,                                                   // 145-147
    34100, 34101, 34102,                                                   // 148-150
    35002,                                                                 // 151
    37100,                                                                 // 152
    38051, 38032,                                                          // 153-154
    40201,                                                                 // 155
};

constexpr long kRowCount = 156;
constexpr long kErrorKeysOffset = 160;

}  // namespace

const GDict<long, long>& GetLegacyCheckRowDictionary() {
    static const GDict<long, long>* rows = [] {
        auto* dict = new GDict<long, long>(5);
        for (long row = 0; kLegacyCheckKeyTable[row] != -1; ++row) dict->Set(kLegacyCheckKeyTable[row], row);
        return dict;
    }();
    return *rows;
}

const GTable<long>& GetLegacyCheckKeyList() {
    static const GTable<long>* keys = [] {
        auto* list = new GTable<long>;
        for (long row = 0; kLegacyCheckKeyTable[row] != -1; ++row) list->Append(kLegacyCheckKeyTable[row]);
        return list;
    }();
    return *keys;
}

long GetLegacyCheckRow(long key) {
    const long* row = GetLegacyCheckRowDictionary().Get(key);
    return row ? *row : -1;
}

bool IsLegacyCheckKey(long key) {
    return GetLegacyCheckRow(key) >= 0;
}

long GetLegacyErrorKey(long key) {
    long row = GetLegacyCheckRow(key);
    return row < 0 ? 0 : kLegacyCheckKeyTable[kErrorKeysOffset + row];
}

long GetLegacySignOffKey(long key) {
    long row = GetLegacyCheckRow(key);
    return row < 0 ? GpetLegacyKey::kNoSignOffKey : GpetLegacyKey::kFirstSignOffKey + row;
}

long GetLegacyCheckKeyForErrorKey(long errorKey) {
    for (long row = 0; row < kRowCount; ++row)
        if (kLegacyCheckKeyTable[kErrorKeysOffset + row] == errorKey) return GetLegacyCheckKeyList()[row];
    return -1;
}

long GetLegacyCheckKeyCount() {
    return kRowCount;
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

bool IsLegacySignOffAllowed(const GmProfile& profile, long key) {
    if (GetLegacyFlag(profile, GpetLegacyKey::kSignOffOff)) return false;
    return GetLegacyInt(profile, GetLegacySignOffKey(key)) == 1;
}

long GetLegacySeverity(const GmProfile& profile, long key) {
    if (GetLegacyInt(profile, GetLegacyErrorKey(key)) == 0) return 2;
    return GetLegacyInt(profile, GetLegacySignOffKey(key)) == 1 ? 1 : 0;
}
