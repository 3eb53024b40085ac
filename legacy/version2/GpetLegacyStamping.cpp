/*
 * Gives a version-2 profile its minor version and cuts it down to one key set level.
 * StampVersion2MinorVersion runs the steps in ascending order up to the given level; they test
 * which settings are in use, raise the shared Stamper::needed, and in places rewrite older keys
 * from newer ones. The steps work on the same profile, so a later step can read what an earlier
 * one wrote. The version is set once they are done, and the removal of keys outside the level
 * comes last.
 */
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "GpetLegacyKeys.h"
#include "GpetLegacyMigration.h"

#include "GCICCProfile.h"
#include "GCICCSupport.h"
#include "GRange.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"

namespace {

class Stamper {
public:
    Stamper(GmProfile& profile) : p(profile) {}

    bool On(long key) const { return GetLegacyFlag(p, key); }
    int32_t Int(long key) const { return GetLegacyInt(p, key); }
    // Only ever raises the value, so conditions can be tested in any order: Need(9) followed by
    // Need(5) leaves 9.
    void Need(long version) { needed = std::max(needed, version); }
    void NeedIf(bool condition, long version) {
        if (condition) Need(version);
    }

    // Compares truth values, not text: a key that already reads as on keeps its stored text when
    // another non-zero text is offered.
    void PutFlagIfChanged(long key, const GString& text) {
        if ((text.GetInt32() != 0) != On(key)) p.Put(key, text);
    }
    void PutValueIfChanged(long key, const GString& text) {
        if (text.GetInt32() != Int(key)) p.Put(key, text);
    }
    // Returns the minor version the setting asks for and writes the target only when the value
    // fits. With Step9's limit of 3, a 39000 of 2 is copied to 37001 and yields 6, while a 4
    // leaves 37001 untouched and yields 9.
    long CopyUpTo(long key, long resultAbove, long target, long resultCopied, long limit) {
        if (Int(key) > limit) return resultAbove;
        p.Put(target, GString(static_cast<long>(Int(key))));
        return resultCopied;
    }
    // True only for an active check that reports at level 1 and has its sign-off key on; a check
    // whose category is off does not count.
    bool ErrorWithSignOff(long category, long check) const {
        return On(category) && On(check) && Int(GetLegacyErrorKey(check)) == 1 && On(GetLegacySignOffKey(check));
    }
    // Whole buffers are compared and the first matching row wins. Callers rely on -1 for a miss,
    // since 0 is a real row.
    long FindOutputCondition(const GBuffer& bytes) const {
        for (long row = 0; row < kLegacyOutputConditionCount; ++row)
            if (bytes == GBuffer(GetLegacyOutputCondition(row))) return row;
        return -1;
    }
    // The version code can sit in three places, each with its own gate key, and one match is
    // enough. All of them count only while 1000 is on.
    bool PDFVersionIs(long code) const {
        return On(1000) && ((On(3000) && Int(3003) == code) || (On(3004) && Int(3006) == code) ||
                            (On(31208) && Int(31209) == code));
    }

    void Step1();
    void Step5();
    void Step9();
    void Step11();
    void Step12();
    void Step13();

    GmProfile& p;
    // Starting at 0 means that a profile in which no step finds a need is stamped with minor
    // version 0.
    long needed = 0;
};

void Stamper::Step1() {
    PutFlagIfChanged(1027, GString(On(1028) || On(1029) ? "1" : "0"));
    // False only when 1029 is on and 1028 is off. With both off, 30000 to 30003 still follow 31000
    // to 31003.
    const bool w = On(1028) || !On(1029);
    for (long i = 0; i < 4; ++i) PutFlagIfChanged(30000 + i, GString(w && On(31000 + i) ? "1" : "0"));
    NeedIf(On(1028) && ((On(31002) && On(31004)) || On(31013) || On(31014) || On(31018)), 1);

    if (On(31001) && On(1029)) {
        // These combinations have no older form, so the older keys are emptied and version 1 is
        // needed. This must follow the loop above, which can switch 30001 on and would undo the
        // clearing.
        if ((!On(2000) && On(31200) && On(31202)) || On(31005) || On(31006) || On(31008)) {
            for (long key : {30001L, 30201L, 30202L}) p.Put(key, GString());
            WriteLegacyICCProfile(p, 30203, nullptr);
            Need(1);
        } else if (On(31200)) {
            // Reached with 31200 and 31202 both on only if 2000 is on as well; 31200 then wins, so
            // 30202 becomes 0 and the profile under 31201 is copied to 30203.
            PutFlagIfChanged(30201, GString("1"));
            PutValueIfChanged(30202, GString("0"));
            CopyLegacyICCProfile(p, 31201, 30203);
        } else if (On(31202)) {
            PutFlagIfChanged(30201, GString("1"));
            PutValueIfChanged(30202, GString("1"));
        } else {
            PutFlagIfChanged(30201, GString());
            PutValueIfChanged(30202, GString("1"));
        }
    }

    // Values up to 4 are passed on to 12006 unchanged; a 5 empties 12006 and needs version 1
    // instead.
    if (Int(31015) > 4) {
        p.Put(12006, GString());
        Need(1);
    } else {
        PutValueIfChanged(12006, p.GetString(31015));
    }
    NeedIf((On(31011) && On(1029)) || (On(1026) && On(31012)) || (On(1026) && On(31017)) || (On(31208) && On(1000)) ||
               (On(1022) && On(25008) && On(31016)),
           1);
}

void Stamper::Step5() {
    const GBuffer registry(GCICCSupport::GetOutputRegistryForIndex(0).GetUTF8());
    auto find = [&](long idKey, long registryKey, long spaceKey) {
        long row = FindOutputCondition(p.GetBuffer(idKey));
        // A known identifier is not enough: the entry must also be CMYK and name the first output
        // registry. A hit on row 12 with another colour space is turned into -1.
        if (row >= 0 && (p.GetBuffer(spaceKey) != GBuffer("CMYK") || p.GetBuffer(registryKey) != registry)) row = -1;
        return row;
    };
    const long x = find(35004, 35005, 35006);
    const long y = find(35007, 35008, 35009);
    // A miss is stored as row 0, so -1 never reaches the profile. The miss itself still counts
    // through the tests on x and y below.
    p.Put(31010, GString(std::max(x, 0L)));
    p.Put(30204, GString(std::max(y, 0L)));
    // Decides which lookup matters: a miss in x counts only when this is true, a miss in y only
    // when it is false and 31202 is on without 2000.
    const bool e = On(1029) && On(31001) && On(31008) && !On(31009);
    NeedIf((On(1000) && On(3007) && On(35000)) || (On(1010) && On(35001)) || (x < 0 && e) ||
               (y < 0 && !e && On(1029) && On(31001) && On(31202) && !On(2000)),
           5);
}

void Stamper::Step9() {
    if (On(1028)) {
        // Even a value that fits asks for version 6; one above 3 asks for 9.
        if (On(37000)) Need(CopyUpTo(39000, 9, 37001, 6, 3));
        if (On(31002) && On(39001)) Need(CopyUpTo(39001, 9, 31004, 6, 3));
        if (On(31003) && On(39002)) Need(CopyUpTo(39002, 9, 30004, 6, 3));
    }
    if (On(1029) && On(31001) && On(39003)) Need(CopyUpTo(39003, 9, 31005, 6, 3));
    // The 9298 and 9398 groups are tested alike, but the second counts only while 9295 is off.
    NeedIf((On(9298) && Int(9311) != 1) || (On(9298) && On(9312)) || (On(9298) && !On(9299) && On(9313)) ||
               (!On(9295) && On(9398) && Int(9411) != 1) || (!On(9295) && On(9398) && On(9412)) ||
               (!On(9295) && On(9398) && !On(9399) && On(9413)) || (On(1003) && On(38050)),
           9);
}

// Every check key with its category, except the ones whose sign-off older key sets already
// carried (31000-31003 and 40200).
struct SignOffGroup {
    long category;
    std::vector<long> checks;
};

// Built once on the first call and then shared by reference. A check key that is not listed under
// its category is not looked at by the sign-off scan in Step11.
const std::vector<SignOffGroup>& SignOffList() {
    static const std::vector<SignOffGroup> list = {
        {1000, {3000, 3007, 3008, 3010, 3011, 3012, 3014, 3018}},
        {1001, {4000, 4003, 4006, 4009, 4012, 4015, 4018}},
        {1002, {5000, 5005, 5007, 5009, 5011, 5013, 5015, 5017, 5019}},
        {1003, {6000, 38050}},
        {1004, {7001, 7002, 7003, 7006, 7009}},
        {1005, {8000, 8003, 8009, 8011, 38020}},
        {1006, {9000}},
        {1007, {10000, 10001}},
        {1008, {11000, 11001, 11002, 11003, 11004, 11008, 11009, 11010, 11011}},
        {1009, {12000, 12003, 12005, 12007, 12016, 12017}},
        {1010, {13000, 13002, 13004, 13005, 35001}},
        {1011, {14000}},
        {1012, {15000, 15002, 15004, 15006}},
        {1013, {16000, 16002, 16004, 16006, 16008, 16011, 16014, 16015}},
        {1014, {17000, 17001, 17002, 17003}},
        {1015, {18000, 18001, 18002, 18003, 18004, 18005, 18008}},
        {1016, {19000, 19002, 19004, 19006, 19008, 19010, 19012, 19014}},
        {1017, {20000, 20001, 20002}},
        {1018, {21000, 21001, 21006, 32000, 34009}},
        {1019, {22000, 22002, 22005, 22008, 22009}},
        {1020, {23000, 23002, 23005, 23007, 23009, 23011}},
        {1021, {24000, 24003, 24004, 24005}},
        {1022, {25000, 25002, 25004, 25006, 25008, 33000}},
        {1023, {26000, 26006, 26013}},
        {1024, {27000, 27001, 27003}},
        {1025, {28000, 28007, 28013, 28015}},
        {1026, {29000, 29001, 29002, 29003, 29004, 29005, 31012, 31017}},
        {1028, {30000, 30001, 30002, 30003, 31013, 31014, 31018, 37000}},
        {1029, {31011}},
        {1030, {33002}},
        {1031, {33003}},
        {1032, {34002}},
        {1033, {34003}},
    };
    return list;
}

void Stamper::Step11() {
    NeedIf(On(1033) && On(38020), 11);
    NeedIf(On(1022) && ((On(25000) && On(38070)) || (On(25002) && On(38072)) || (On(25004) && On(38075)) ||
                        (On(25006) && On(38077)) || (On(25002) && On(25200) && On(38074)) ||
                        (On(25006) && On(25203) && On(38079)) || On(38101) || On(38100)),
           11);
    // The scan below can only ask for 11, so it is skipped once that is reached. It reads 30000 to
    // 30003 as Step1 left them.
    if (needed >= 11) return;
    for (const SignOffGroup& group : SignOffList())
        for (long check : group.checks)
            if (ErrorWithSignOff(group.category, check)) return Need(11);
}

void Stamper::Step12() {
    if (On(2000) || !On(1022)) return;
    auto stamp = [&](long key, long from) {
        // The values 3 and 4 cannot be passed on: a 40000 of 3 empties 25205 and needs version 12,
        // while a 2 is copied as it is.
        const int32_t value = Int(from);
        if (value == 3 || value == 4) {
            p.Put(key, GString());
            Need(12);
        } else {
            PutValueIfChanged(key, p.GetString(from));
        }
    };
    if (On(25006) && On(25203)) stamp(25205, 40000);
    if (On(25002) && On(25200)) stamp(25202, 40001);
}

void Stamper::Step13() {
    if (On(1009) && On(12005)) {
        // Only 8 has no counterpart in 31015; a 7 would be copied and ask for nothing here.
        if (Int(40100) == 8) {
            p.Put(31015, GString());
            Need(13);
        } else {
            PutValueIfChanged(31015, p.GetString(40100));
        }
    }
    NeedIf((On(9298) && On(9414)) || (On(1008) && On(11004) && On(40101)) || (On(1008) && On(11000) && On(40103)), 13);
}

// Both bounds are included, while AddSequence takes a start and a count: 1000 to 1027 becomes 28
// keys from 1000. A last key below the first adds nothing.
void AddKeys(GRange& range, long first, long last) {
    if (last >= first) range.AddSequence(first, last - first + 1);
}

}  // namespace

// Collects the keys to keep and then deletes the rest in one call, so a key range forgotten here
// is lost from the profile. Levels below 0 or above 15 take the final branch.
void RemoveKeysOutsideKeyLevel(GmProfile& profile, long level) {
    GRange keep;
    const long count = GetLegacyCheckKeyCount();
    // The sign-off keys and the range above them that levels 11 to 15 keep: one key per row of
    // the check-key table.
    auto checkRanges = [&] {
        AddKeys(keep, GpetLegacyKey::kFirstSignOffKey, GpetLegacyKey::kFirstSignOffKey + count - 2);
        AddKeys(keep, 101000, 101000 + count - 2);
    };
    if (level == 0) {
        AddKeys(keep, 1000, 1027);
        AddKeys(keep, 2000, 2005);
        AddKeys(keep, 3000, 30999);
    } else if (level >= 1 && level <= 5) {
        // Indexed by level; slot 0 is a filler, because level 0 has its own branch.
        const long lastCategory[] = {0, 1029, 1029, 1031, 1033, 1033};
        AddKeys(keep, 1000, lastCategory[level]);
        AddKeys(keep, 2000, 2005);
        AddKeys(keep, 2100, 2100);
        // The upper end grows by one block of a thousand per level: level 3 keeps keys up to
        // 33999.
        AddKeys(keep, 3000, 30999 + 1000 * level);
    } else if (level >= 6 && level <= 10) {
        AddKeys(keep, 1000, 1034);
        AddKeys(keep, 2000, 2005);
        AddKeys(keep, 2100, 2100);
        AddKeys(keep, 3000, 38099);
        if (level >= 9) AddKeys(keep, 39000, 39999);
    } else if (level >= 11 && level <= 15) {
        AddKeys(keep, 1000, level >= 14 ? 1035 : 1034);
        AddKeys(keep, 2000, 2005);
        AddKeys(keep, 2100, 2100);
        AddKeys(keep, 3000, 38999);
        AddKeys(keep, 39000, 39999);
        checkRanges();
        // These thresholds match the steps that read the keys: Step12 uses 40000 and 40001, Step13
        // uses keys from 40100 on, and the tests for 14 and 15 use 40200 and 40218.
        if (level >= 12) AddKeys(keep, 40000, 40001);
        if (level >= 13) AddKeys(keep, 40100, 40103);
        if (level >= 14) {
            AddKeys(keep, 40200, level >= 15 ? 40218 : 40217);
            AddKeys(keep, 40250, 40254);
        }
    } else {
        AddKeys(keep, 1000, 1034);
        AddKeys(keep, 2000, 2005);
        AddKeys(keep, 2100, 2100);
        AddKeys(keep, 3000, 38999);
        AddKeys(keep, 39000, 39999);
        AddKeys(keep, GpetLegacyKey::kFirstSignOffKey, GpetLegacyKey::kFirstSignOffKey + count - 1);
        AddKeys(keep, 101000, 101000 + count - 1);
    }
    profile.RemoveOutsideRange(keep);
}

// The level limits which needs are tested at all. No step asks for more than its own number, so
// with a level of 0 or more the stamped version cannot exceed it.
void StampVersion2MinorVersion(GmProfile& profile, long level) {
    Stamper s(profile);
    profile.Put(GpetLegacyKey::kKeySetLevel, GString(level));
    auto on = [&](long key) { return s.On(key); };
    if (level >= 1) s.Step1();
    if (level >= 2) s.NeedIf(on(1018) && on(32000), 2);
    if (level >= 3)
        s.NeedIf((on(1022) && on(33000)) || (on(1031) && on(33003)) || (on(1030) && on(33002)) || s.PDFVersionIs(3) ||
                     (on(1023) && on(26000) && on(33001)),
                 3);
    if (level >= 4) {
        // 34010 and 34011 are expected to agree with 28012: both on when it is 1, both off
        // otherwise. With 28012 at 1 and only 34010 on, version 4 is needed.
        const bool annotations = on(1025) && ((s.Int(28012) == 1 && (!on(34010) || !on(34011))) ||
                                              (s.Int(28012) != 1 && (on(34010) || on(34011))));
        s.NeedIf(s.PDFVersionIs(4) || (on(1002) && (on(34000) || on(34001))) || (on(1033) && on(34003)) ||
                     (on(1032) && on(34002)) || (on(1015) && on(18000) && (on(34005) || !on(34004))) ||
                     (on(1015) && on(18001) && (on(34007) || !on(34006))) ||
                     (on(1015) && on(18004) && s.Int(34008) != 2) || (on(1018) && on(34009)) || annotations,
                 4);
    }
    if (level >= 5) s.Step5();
    if (level >= 6) {
        // 38010 and 38011 must both be on when the four inform keys are all on, and both off
        // otherwise; a deviation needs version 6.
        const bool allInforms = on(2002) && on(2003) && on(2004) && on(2005);
        const bool lists = profile.GetNumberOfActionLists(36101) > 0 || profile.GetNumberOfActionLists(36100) > 0;
        // Tests 31004, 30004 and 31005 as stored, before Step9 may overwrite them. Step9 asks for
        // at least 6 itself whenever it does so.
        s.NeedIf((on(1008) && on(11004) && on(36000)) || (on(1028) && on(37000)) || s.Int(31004) > 1 ||
                     s.Int(30004) > 1 || s.Int(31005) > 1 || (on(1034) && lists) ||
                     (!on(1034) && (on(38000) || on(38001))) || (allInforms && !(on(38010) && on(38011))) ||
                     (!allInforms && (on(38010) || on(38011))) || !on(9295) || (on(9295) && on(9298) && on(9299)) ||
                     profile.IsLocked(),
                 6);
    }
    if (level >= 7)
        s.NeedIf((on(9298) && on(9310)) || (!on(9295) && on(9398) && on(9410)) || (!on(9295) && on(9298) != on(9398)),
                 7);
    if (level >= 8) s.NeedIf(s.PDFVersionIs(5), 8);
    if (level >= 9) s.Step9();
    if (level >= 10) s.NeedIf(on(1009) && on(12007) && !on(38015), 10);
    if (level >= 11) s.Step11();
    if (level >= 12) s.Step12();
    if (level >= 13) s.Step13();
    if (level >= 14) s.NeedIf(on(1035) && on(40200), 14);
    if (level >= 15) s.NeedIf(on(1035) && on(40203) && on(40218), 15);
    // Needs the final value of needed, so it has to stay behind the last step.
    if (s.needed < 7) s.PutFlagIfChanged(1006, GString(on(9298) ? "1" : "0"));
    profile.SetVersion(2, s.needed);
    RemoveKeysOutsideKeyLevel(profile, level);
}
