/*
 * Judges settings that are spread over several keys, where the meaning of one key depends on
 * another. The usual path is to stop on keys that must agree, skip values whose switch is off, and
 * then compare what remains as a set, a group of four numbers or a list. Simple operators are
 * built on the spot for single keys and get the caller's flags, so a difference noted in an early
 * step survives the later ones. The order of the steps matters, because later ones rely on what
 * earlier ones have ruled out.
 */
#include "GmtPCSettingOperators.h"

#include <algorithm>

#include "GEncoding.h"
#include "GMathLib.h"
#include "GRange.h"
#include "GmProfile.h"
#include "GsmCompare.h"

namespace {
// The reference reports R, the candidate C: a candidate that reports more is stricter.
bool CompareSets(const GRange& reference, const GRange& candidate, bool& atLeastAsStrict, bool& equal) {
    const int order = reference.PartialOrderLessThan(candidate);
    // Order 2 stops and order 1 means the same set; any other order leaves the candidate as strict
    // but not equal.
    return GmtPCOperator::Judge(order != 2, order == 1, atLeastAsStrict, equal);
}

// Zones (or distances): every candidate value at least the reference's one.
bool CompareZones(const double (&reference)[4], const double (&candidate)[4], bool& atLeastAsStrict, bool& equal) {
    bool same = true, strict = true;
    for (int i = 0; i < 4; ++i) {
        if (candidate[i] != reference[i]) same = false;
        // One smaller value is enough to fail, whatever the others gain: reference 3, 3, 3, 3
        // against candidate 5, 3, 3, 2 stops, while 5, 3, 3, 3 passes as different.
        if (candidate[i] < reference[i]) strict = false;
    }
    if (same) return false;
    return GmtPCOperator::Judge(strict, false, atLeastAsStrict, equal);
}

long VersionOfCode(long code) {
    // Codes 0 to 5 become 3 to 8, so code 2 gives 5; any other code gives 0.
    return code >= 0 && code <= 5 ? code + 3 : 0;
}

// A setting that restricts when `restricts` says so: when both restrict, the value under
// `valueKey` must satisfy "candidate op reference"; only the candidate restricting stops
// the comparison.
template <class Restricts>
bool CompareRestrictedValue(const GmProfile& reference, const GmProfile& candidate, Restricts restricts, long valueKey,
                            long op, bool& atLeastAsStrict, bool& equal) {
    const bool r = restricts(reference), c = restricts(candidate);
    if (r && c) return GmtPCIntValue(reference, candidate, valueKey, op).Compare(atLeastAsStrict, equal);
    // Only the reference restricts its check, so the candidate covers more: it stays as strict but
    // is no longer equal.
    if (r) equal = false;
    if (c && !r) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    return false;
}
}  // namespace

bool GmtPCAcrobatVersions::Compare(bool& atLeastAsStrict, bool& equal) {
    auto versions = [](const GmProfile& profile) {
        GRange set;
        IntConditionToRange(VersionOfCode(IntOf(profile, 3003)), IntOf(profile, 3002), set);
        // The second condition goes into the same set as the first, and only when 3004 is on, so
        // leftover values under 3005 and 3006 have no effect while it is off.
        if (IsOn(profile, 3004)) IntConditionToRange(VersionOfCode(IntOf(profile, 3006)), IntOf(profile, 3005), set);
        return set;
    };
    return CompareSets(versions(*fReference), versions(*fCandidate), atLeastAsStrict, equal);
}

bool GmtPCSecurityType::Compare(bool& atLeastAsStrict, bool& equal) {
    auto weakened = [&](long key) { return ReferenceOn(key) && !CandidateOn(key); };
    if (weakened(5001) || weakened(5004)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    // Key 5004 in the candidate makes up for the loss of any of these four keys. A reference with
    // 5002 on and a candidate with only 5004 on therefore does not stop, but ends up as different
    // further down.
    if (!CandidateOn(5004))
        for (long key : {5003L, 5002L, 34000L, 34001L})
            if (weakened(key)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    // The candidate has 5004 on as well here, since losing it has already stopped. With 5001 also
    // agreeing, differences in the other four keys do not count and the equal flag stays as it
    // was.
    if (ReferenceOn(5004) && ReferenceOn(5001) == CandidateOn(5001)) return false;
    for (long key : {5002L, 5003L, 5004L, 5001L, 34000L, 34001L})
        if (ReferenceOn(key) != CandidateOn(key)) equal = false;
    return false;
}

bool GmtPCPageBoxLayout::Compare(bool& atLeastAsStrict, bool& equal) {
    if (ReferenceInt(6001) != CandidateInt(6001)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    // With 6001 at 0 in both profiles, the remaining layout keys are ignored, even if they differ.
    if (ReferenceInt(6001) == 0) return false;
    if (ReferenceInt(6004) != CandidateInt(6004)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    const double r1 = ReferenceReal(6002), r2 = ReferenceReal(6003);
    const double c1 = CandidateReal(6002), c2 = CandidateReal(6003);
    if (r1 == c1 && r2 == c2) return false;
    // Both numbers must hold up on their own: reference 10 and 20 against candidate 12 and 20
    // passes as different, while 12 and 18 stops.
    return GmtPCOperator::Judge(c1 >= r1 && c2 >= r2, false, atLeastAsStrict, equal);
}

bool GmtPCNumberOfPages::Compare(bool& atLeastAsStrict, bool& equal) {
    // Key 8004 selects the form of the condition, and with it the keys that count: 8005 and 8006
    // for form 0, 8007 for form 1 and 8008 for form 2. Two different forms can be matched only in
    // the special cases handled below.
    const long a = ReferenceInt(8004), b = CandidateInt(8004);
    switch (a) {
        case 0:
            if (b == 0) return GmtPCRange(*fReference, *fCandidate, 8006, 8005).Compare(atLeastAsStrict, equal);
            if (b == 1 || b == 2) return GmtPCOperator::Stop(atLeastAsStrict, equal);
            return false;
        case 1:
            if (b == 0) return GmtPCOperator::Stop(atLeastAsStrict, equal);
            if (b == 1) return GmtPCIntValue(*fReference, *fCandidate, 8007, 3).Compare(atLeastAsStrict, equal);
            // A reference with 0 under 8007 and a candidate with 2 under 8008 are treated as the
            // same setting in two forms, so the equal flag is left alone too.
            if (b == 2)
                return ReferenceInt(8007) == 0 && CandidateInt(8008) == 2 ? false
                                                                          : GmtPCOperator::Stop(atLeastAsStrict, equal);
            return false;
        case 2: {
            if (b == 0) return GmtPCOperator::Stop(atLeastAsStrict, equal);
            const long r = ReferenceInt(8008), c = CandidateInt(8008);
            if (b == 1) {
                if (CandidateInt(8007) == 0 && r % 2 == 0)
                    return GmtPCOperator::Judge(true, r == 2, atLeastAsStrict, equal);
                return GmtPCOperator::Stop(atLeastAsStrict, equal);
            }
            if (b == 2) {
                // Every page count the candidate accepts must be one the reference accepts; a
                // reference multiple of 0 accepts only equal settings.
                const bool multiple = r == 0 ? c == 0 : c % r == 0;
                // Reference 4 with candidate 8 passes as different because 8 % 4 is 0, while
                // candidate 6 leaves 2 and stops. The separate case for r == 0 also keeps the
                // remainder from dividing by zero.
                return GmtPCOperator::Judge(multiple, c == r, atLeastAsStrict, equal);
            }
            return false;
        }
        default:
            return false;
    }
}

bool GmtPCTypeZone::Compare(bool& atLeastAsStrict, bool& equal) {
    if (ReferenceInt(8012) != CandidateInt(8012)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    // Key 8019 weakens the check: turning it on in the candidate alone stops, and turning it off
    // only clears the equal flag.
    if (CandidateOn(8019) && !ReferenceOn(8019)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    if (ReferenceOn(8019) && !CandidateOn(8019)) equal = false;
    const bool r = ReferenceOn(8013), c = CandidateOn(8013);
    if (!r && !c) return false;
    if (r && c && ReferenceOn(8018) != CandidateOn(8018)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    // A side with 8013 off keeps four zeros. A candidate that alone has zones of 10, 0, 0, 0
    // passes as different, whereas a reference with those zones stops a candidate without them.
    double reference[4] = {}, candidate[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (r) reference[i] = ReferenceReal(8014 + i);
        if (c) candidate[i] = CandidateReal(8014 + i);
    }
    return CompareZones(reference, candidate, atLeastAsStrict, equal);
}

bool GmtPCCloseToPageEdge::Compare(bool& atLeastAsStrict, bool& equal) {
    if (ReferenceInt(38020) != CandidateInt(38020) || ReferenceOn(38025) != CandidateOn(38025) ||
        ReferenceOn(38034) != CandidateOn(38034))
        return GmtPCOperator::Stop(atLeastAsStrict, equal);
    // Compares four consecutive keys starting at the given one, so 38021 covers 38021 to 38024 and
    // 38027 covers 38027 to 38030. A smaller candidate distance stops; a larger one only clears
    // the equal flag.
    auto distances = [&](long first) {
        double reference[4], candidate[4];
        for (int i = 0; i < 4; ++i) {
            reference[i] = ReferenceReal(first + i);
            candidate[i] = CandidateReal(first + i);
        }
        return CompareZones(reference, candidate, atLeastAsStrict, equal);
    };
    if (distances(38021)) return true;
    if (ReferenceOn(38031) != CandidateOn(38031)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    return distances(38027);
}

bool GmtPCImageRot::Compare(bool& atLeastAsStrict, bool& equal) {
    // A limit of 45 or more counts as no restriction, just like the switch being off. Values of 50
    // and 60 therefore leave both flags untouched.
    auto restricts = [](const GmProfile& profile) { return IsOn(profile, 24001) && IntOf(profile, 24002) < 45; };
    return CompareRestrictedValue(*fReference, *fCandidate, restricts, 24002, 5, atLeastAsStrict, equal);
}

bool GmtPCImageScale::Compare(bool& atLeastAsStrict, bool& equal) {
    // The switch being on with a value of 0 or less counts as no restriction, so it compares the
    // same as the switch being off.
    auto restricts = [](const GmProfile& profile) { return IsOn(profile, 24006) && IntOf(profile, 24007) > 0; };
    return CompareRestrictedValue(*fReference, *fCandidate, restricts, 24007, 2, atLeastAsStrict, equal);
}

bool GmtPCFontEmbed::Compare(bool& atLeastAsStrict, bool& equal) {
    for (long key : {21002L, 21003L})
        if (GmtPCIgnoreCheck(*fReference, *fCandidate, key).Compare(atLeastAsStrict, equal)) return true;
    // The two keys above weaken the check when on; this last pair is judged as a narrowing, so
    // only the candidate may go without it.
    return GmtPCPageBoxes(*fReference, *fCandidate, 21004, 21005).Compare(atLeastAsStrict, equal);
}

bool GmtPCFontVendor::Compare(bool& atLeastAsStrict, bool& equal) {
    return CompareOnOffWithValue(ReferenceOn(18006), CandidateOn(18006),
                                 fReference->GetString(18007) == fCandidate->GetString(18007), atLeastAsStrict, equal);
}

bool GmtPCOPIType::Compare(bool& atLeastAsStrict, bool& equal) {
    const long r = ReferenceInt(27002), c = CandidateInt(27002);
    if ((r == 0 && (c == 1 || c == 2)) || (r == 1 && (c == 0 || c == 2)))
        return GmtPCOperator::Stop(atLeastAsStrict, equal);
    if (r == 2 && (c == 0 || c == 1)) equal = false;
    return false;
}

bool GmtPCICCColor::Compare(bool& atLeastAsStrict, bool& equal) {
    const long r = ReferenceInt(fModeKey), c = CandidateInt(fModeKey);
    if (r == 0) {
        if (c == 1) equal = false;
        return false;
    }
    if (r != 1) return false;
    if (c == 0) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    if (c != 1) return false;
    // Both profiles have mode 1 here, and the eight texts under 9300 to 9307 have no order of
    // strictness, so any difference stops.
    for (long key = 9300; key <= 9307; ++key)
        if (fReference->GetString(key) != fCandidate->GetString(key))
            return GmtPCOperator::Stop(atLeastAsStrict, equal);
    return false;
}

bool GmtPCColorRemapEntry::operator==(const GmtPCColorRemapEntry& other) const {
    // The numbers are compared with the precision in force at the time of the call, so the outcome
    // can change with that setting.
    const double precision = GLocalPrecisionSetter::GetPrecision();
    const int type = GLocalPrecisionSetter::GetPrecisionType();
    for (int i = 0; i < 4; ++i)
        if (!GMathLib::AreEqual(values[i], other.values[i], precision, type)) return false;
    // Two entries without a name can match, but an entry without one never equals an entry that
    // has one, even an empty one.
    if (!name || !other.name) return !name && !other.name;
    return *name == *other.name;
}

std::vector<GmtPCColorRemapEntry> GmtPCColorRemap::EntriesInUse(const GmProfile& profile) {
    std::vector<GmtPCColorRemapEntry> entries;
    for (long k = 0; k < 5; ++k) {
        // Each of the five entries takes seven keys. For k = 0, e is 14006: the switch is 14002,
        // the numbers are 14003 to 14006, the name switch is 14007 and the name is 14008. For k =
        // 4 the block ends at 14036, just before the separate keys 14037 and 14038.
        const long e = 14006 + 7 * k;
        if (!IsOn(profile, e - 4)) continue;
        GmtPCColorRemapEntry entry;
        for (int i = 0; i < 4; ++i) entry.values[i] = profile.GetString(e - 3 + i).GetReal();
        if (IsOn(profile, e + 1))
            entry.name =
                std::make_shared<const GBuffer>(profile.GetString(e + 2).GetBuffer(GPlatformEncoding::GetInstance()));
        entries.push_back(entry);
    }
    return entries;
}

bool GmtPCColorRemap::Compare(bool& atLeastAsStrict, bool& equal) {
    const bool r = ReferenceOn(14037), c = CandidateOn(14037);
    if (c && !r) equal = false;
    if (r && !c) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    if (r && c && fReference->GetString(14038) != fCandidate->GetString(14038))
        return GmtPCOperator::Stop(atLeastAsStrict, equal);
    if (ReferenceOn(14001) != CandidateOn(14001)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    const auto reference = EntriesInUse(*fReference), candidate = EntriesInUse(*fCandidate);
    auto holds = [](const std::vector<GmtPCColorRemapEntry>& list, const GmtPCColorRemapEntry& entry) {
        return std::find(list.begin(), list.end(), entry) != list.end();
    };
    // Each candidate entry must occur in the reference, so removing entries keeps the candidate as
    // strict and adding one stops. Reference A, B with candidate A passes as different; the
    // reverse stops. Position and repetition do not matter, and an empty candidate list passes.
    for (const auto& entry : candidate)
        if (!holds(reference, entry)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    for (const auto& entry : reference)
        if (!holds(candidate, entry)) {
            equal = false;
            break;
        }
    return false;
}

std::vector<GBuffer> GmtPCSeparations::NameList(const GmProfile& profile) {
    std::vector<GBuffer> names;
    // The first name is under 12013 and the rest run on from 12018. Absent keys read as empty
    // text, which ends the loop, so a name stored after a gap is not seen.
    for (long key = 12013;; key = key == 12013 ? 12018 : key + 1) {
        const GBuffer name = profile.GetString(key).GetBuffer();
        if (name.GetSize() == 0) break;
        names.push_back(name);
    }
    return names;
}

bool GmtPCSeparations::Compare(bool& atLeastAsStrict, bool& equal) {
    for (long key : {12010L, 12011L, 38015L, 12014L})
        if (ReferenceOn(key) != CandidateOn(key)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    // The value under 12015 counts only while 12014 is on; the loop above has made sure that both
    // profiles agree on that switch.
    if (ReferenceOn(12014) && ReferenceInt(12015) != CandidateInt(12015))
        return GmtPCOperator::Stop(atLeastAsStrict, equal);
    if (GmtPCRange(*fReference, *fCandidate, 12009, 12008).Compare(atLeastAsStrict, equal)) return true;
    const long a = ReferenceInt(12008), b = CandidateInt(12008);
    constexpr int kIncompatible = -1;
    // The condition codes decide which way the name lists may differ: in mode 1 the candidate may
    // have more names, in mode 0 fewer, and in mode 2 both must hold the same names. Pairs of
    // codes from different groups cannot be compared by name.
    int mode = kIncompatible;
    auto in = [](long v, long x, long y) { return v == x || v == y; };
    if (in(a, 0, 1) && in(b, 0, 1))
        mode = 1;
    else if ((a == 2 && b == 2) || (a == 3 && b == 3))
        mode = 2;
    else if (in(a, 4, 5) && in(b, 4, 5))
        mode = 0;
    const bool r = ReferenceOn(12012), c = CandidateOn(12012);
    if (!r && !c) return false;
    if (!r || !c) {
        // Dropping the list passes only in mode 0 and adding it only in mode 1, the same
        // directions in which single names may be removed or added below.
        const int widening = r ? 0 : 1;  // the mode in which dropping or adding the list only widens
        return GmtPCOperator::Judge(mode == widening, false, atLeastAsStrict, equal);
    }
    if (mode == kIncompatible) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    auto x = NameList(*fReference), y = NameList(*fCandidate);
    // After the swap, one pair of loops serves all modes: every name in y must occur in x. In mode
    // 1 that means reference A with candidate A, B passes as different, while in mode 0 the same
    // lists stop.
    if (mode == 1) std::swap(x, y);
    auto holds = [](const std::vector<GBuffer>& list, const GBuffer& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (const auto& name : y)
        if (!holds(x, name)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    for (const auto& name : x)
        if (!holds(y, name))
            return mode == 2 ? GmtPCOperator::Stop(atLeastAsStrict, equal)
                             : GmtPCOperator::Judge(true, false, atLeastAsStrict, equal);
    return false;
}

bool GmtPCProcessInkProblem::Compare(bool& atLeastAsStrict, bool& equal) {
    if (GmtPCRealValue(*fReference, *fCandidate, 11005, 2).Compare(atLeastAsStrict, equal)) return true;
    if (GmtPCPageBoxes(*fReference, *fCandidate, 11006, 11007).Compare(atLeastAsStrict, equal)) return true;
    const long mode = ReferenceInt(40101);
    if (mode != CandidateInt(40101)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    if (mode == 1) return GmtPCRealValue(*fReference, *fCandidate, 40102, 5).Compare(atLeastAsStrict, equal);
    // Only modes 0 and 1 have a comparison, so any other mode stops even when both profiles share
    // it.
    if (mode != 0) return GmtPCOperator::Stop(atLeastAsStrict, equal);
    const bool r = ReferenceOn(36000), c = CandidateOn(36000);
    if (!r) {
        // The candidate adds a check that the reference lacks, which keeps it as strict but not
        // equal.
        if (c) equal = false;
        return false;
    }
    if (c) return GmtPCRealValue(*fReference, *fCandidate, 36001, 5).Compare(atLeastAsStrict, equal);
    return GmtPCOperator::Stop(atLeastAsStrict, equal);
}

bool GmtPCPDFXOutputIntent::Compare(bool& atLeastAsStrict, bool& equal) {
    if (GmtPCIntValue(*fReference, *fCandidate, 31005, 3).Compare(atLeastAsStrict, equal)) return true;
    // One way of naming the output condition: its on/off key, a kind (1 needs no texts) and texts.
    auto condition = [&](long onKey, long kindKey, std::initializer_list<long> textKeys) {
        const bool r = ReferenceOn(onKey), c = CandidateOn(onKey);
        if (c && !r) equal = false;
        if (r && !c) return GmtPCOperator::Stop(atLeastAsStrict, equal);
        if (!r || !c) return false;
        if (ReferenceInt(kindKey) != CandidateInt(kindKey)) return GmtPCOperator::Stop(atLeastAsStrict, equal);
        // Kind 1 leaves the texts out, so leftover differences in them do not count; for any other
        // kind each text must match exactly.
        if (ReferenceInt(kindKey) != 1)
            for (long key : textKeys)
                if (fReference->GetString(key) != fCandidate->GetString(key))
                    return GmtPCOperator::Stop(atLeastAsStrict, equal);
        return false;
    };
    // Both ways of naming the condition must pass, and a difference noted in the first stays in
    // the equal flag while the second is compared.
    if (condition(31006, 31007, {31201})) return true;
    return condition(31008, 31009, {35004, 35005, 35006});
}
