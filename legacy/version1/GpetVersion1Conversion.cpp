/*
 * Rewrites a version-1 profile in place as a version-2 profile. A KeySet reads the old values and
 * collects the new keys in a map of its own, while one function per subject translates its share
 * of the settings. Several old settings can lead to the same new key, in which case the last write
 * counts, so the order of the writes matters. Only when the set is complete is the profile emptied
 * and refilled; an exception during that exchange triggers putting back the saved version and
 * entries before it goes on to the caller.
 */
#include "GpetVersion1Conversion.h"

#include <algorithm>
#include <map>
#include <vector>

#include "GAObject.h"
#include "GEncoding.h"
#include "GString.h"
#include "GmProfile.h"
#include "GpetVersion1Keys.h"

namespace GpetVersion1Convert {

// The version-2 keys being computed: a later write of a key replaces the earlier one.
class KeySet {
public:
    // Holds a reference, so the profile must live, and keep its old keys, for as long as values
    // are read through this object.
    explicit KeySet(const GmProfile& profile) : fProfile(profile) {}

    long V(long key) const { return GetVersion1Int(fProfile, key); }
    // Differs from Above1 for values below 1: they count as on here, but not there.
    bool On(long key) const { return V(key) != 1; }
    bool Above1(long key) const { return V(key) > 1; }
    // The version-2 error flag of a value: 1 (error) for 3, else 0 (warning).
    static long E(long value) { return value == 3 ? 1 : 0; }
    long EOf(long key) const { return E(V(key)); }
    // 1 for a value above 2 (an error check or a fix without logging), else 0.
    static long G(long value) { return value > 2 ? 1 : 0; }
    long GOf(long key) const { return G(V(key)); }
    GSize Size(long key) const { return ParseVersion1Size(fProfile.GetString(key)); }
    const GmProfile& Profile() const { return fProfile; }

    void Write(long key, long value) { fKeys[key] = GString(value); }
    void Write(long key, const GString& text) { fKeys[key] = text; }
    void WriteReal(long key, double value) { fKeys[key] = GString(value); }

    // A check that a version-1 key turns on (any value but 1): its category and check key set
    // and the check's error flag from the version-1 value. False, writing nothing, when off.
    bool Check(long from, long category, long check, long errorKey) {
        if (!On(from)) return false;
        Write(category, 1);
        Write(check, 1);
        Write(errorKey, EOf(from));
        return true;
    }
    // A check-or-fix that a version-1 value above 1 turns on: its category and check key set,
    // then the error flag, fix keys and logging of the value (WriteCheckOrFix). False, writing
    // nothing, for 1 and below.
    bool CheckOrFix(long from, long category, long check, long errorKey, std::initializer_list<long> fixKeys);

    const std::map<long, GString>& Keys() const { return fKeys; }

private:
    const GmProfile& fProfile;
    std::map<long, GString> fKeys;
};

// The version-2 choice for a version-1 choice value 1, 2, 3 ...; -1 for none.
long Choice(long value, std::initializer_list<long> choices) {
    // Choices count from 1, so value 2 of {5, 3, 1} gives 3, while 0 or 4 gives -1.
    if (value < 1 || value > long(choices.size())) return -1;
    return *(choices.begin() + (value - 1));
}

void WriteChoice(KeySet& k, long key, long value, std::initializer_list<long> choices) {
    // A value outside the list leaves the key unwritten instead of storing -1.
    const long choice = Choice(value, choices);
    if (choice >= 0) k.Write(key, choice);
}

// Writes the check-or-fix settings common to several rows: the error flag of a value above
// 2, the fix keys above 3, and the logging of all fixes for 4.
void WriteCheckOrFix(KeySet& k, long value, long errorKey, std::initializer_list<long> fixKeys) {
    // Value 2 writes error flag 0 and 3 writes 1, both without a fix. Value 4 writes flag 1, the
    // fix keys and logging; 5 writes the same without logging.
    k.Write(errorKey, KeySet::G(value));
    if (value > 3)
        for (long fix : fixKeys) k.Write(fix, 1);
    // Key 2001 is one switch for the whole profile: any logged fix sets it to 1, and no step sets
    // it back.
    if (value == 4) k.Write(2001, 1);
}

// Defined outside the class because it calls WriteCheckOrFix, which itself needs the complete
// KeySet.
bool KeySet::CheckOrFix(long from, long category, long check, long errorKey, std::initializer_list<long> fixKeys) {
    if (!Above1(from)) return false;
    Write(category, 1);
    Write(check, 1);
    WriteCheckOrFix(*this, V(from), errorKey, fixKeys);
    return true;
}

void Document(KeySet& k) {
    if (k.Check(11000, 1000, 3000, 3100)) {
        k.Write(3001, 0);
        k.Write(3002, 5);
        WriteChoice(k, 3003, k.V(11001), {0, 1, 2});
    }
    const struct {
        long from, check, error;
    } simple[] = {{11002, 3007, 3101}, {11003, 3008, 3102}, {11005, 3010, 3103}, {11006, 3011, 3104}};
    for (const auto& row : simple) {
        // Check stands first in the condition so that it runs for each row; only the row of 11003
        // has a parameter, where 1 becomes 0 and 2 becomes 1.
        if (k.Check(row.from, 1000, row.check, row.error) && row.from == 11003)
            WriteChoice(k, 3009, k.V(11004), {0, 1});
    }
    if (k.Check(11007, 1001, 4012, 4104)) {
        k.Write(4013, 0);
        const char kWriter[] = "Acrobat PDFWriter";
        // The length leaves out the terminating null, so the text has 17 characters.
        k.Write(4014, GString(kWriter, sizeof(kWriter) - 1, GASCIIEncoding::GetInstance()));
    }
    const struct {
        long from, check, flag, error;
    } permissions[] = {
        {11008, 5005, 5006, 5101}, {11010, 5013, 5014, 5105}, {11012, 5009, 5010, 5103}, {11014, 5015, 5016, 5106}};
    for (const auto& row : permissions) {
        // The flag turns the numbering round: parameter 1 is written as 1 and parameter 2 as 0.
        if (k.Check(row.from, 1002, row.check, row.error)) WriteChoice(k, row.flag, k.V(row.from + 1), {1, 0});
    }
}

void WriteSize(KeySet& k, long widthKey, long heightKey, long from) {
    // One stored text holds both measures; it is parsed once and split over two keys.
    const GSize size = k.Size(from);
    k.WriteReal(widthKey, size.width);
    k.WriteReal(heightKey, size.height);
}

void Pages(KeySet& k) {
    k.CheckOrFix(12000, 1005, 8000, 8100, {8200});
    if (k.Check(12001, 1005, 8003, 8101)) {
        k.Write(8004, 0);
        // 12002 maps 1 to 5, 2 to 3 and 3 to 1.
        WriteChoice(k, 8005, k.V(12002), {5, 3, 1});
        k.Write(8006, k.Profile().GetString(12003));
    }
    // 12011 takes precedence over 12004. Both would write 7000 and the size keys 7004 and 7005, so
    // only one of them can be carried over.
    if (k.On(12011)) {
        k.Write(1004, 1);
        k.Write(7000, 2);
        k.Write(7003, 1);
        WriteSize(k, 7004, 7005, 12012);
        k.Write(7202, k.EOf(12011));
    } else if (k.On(12004)) {
        k.Write(1004, 1);
        k.Write(7000, 0);
        const long setSize = k.V(12007), size = k.V(12005);
        // Three cases share these keys. With 12007 and 12005 both 1, only 7001 is set. With 12007
        // alone at 1, the size comes from 12006 and the error flag from 12005. Otherwise the size
        // comes from 12008 and 7309 turns on the change.
        if (setSize == 1 && size == 1) {
            k.Write(7001, 1);
            k.Write(7200, k.EOf(12004));
        } else if (setSize == 1) {
            k.Write(7003, 1);
            WriteSize(k, 7004, 7005, 12006);
            k.Write(7202, k.EOf(12005));
        } else {
            k.Write(7003, 1);
            WriteSize(k, 7004, 7005, 12008);
            k.Write(7202, k.EOf(12004));
            k.Write(7309, 1);
            WriteChoice(k, 7310, k.V(12009), {4, 2, 3, 0, 1, 5});
            // For 12007, 2 is the logged value, not 4 as in CheckOrFix.
            if (setSize == 2) k.Write(2001, 1);
        }
    }
    k.CheckOrFix(12010, 1028, 30000, 30100, {30200});
}

void Fonts(KeySet& k) {
    if (k.On(13000)) {
        // Takes at most eight pairs and stops at the first with an empty half. The new keys run at
        // two strides: the second pair, i = 1, writes 19002, 19003, 19101, 19202 and 19203.
        for (long i = 0; i < 8; ++i) {
            const GString name = k.Profile().GetString(GpetVersion1Key::kFirstFontPair + 2 * i);
            const GString replacement = k.Profile().GetString(GpetVersion1Key::kFirstFontPair + 2 * i + 1);
            if (name.IsEmpty() || replacement.IsEmpty()) break;
            k.Write(19000 + 2 * i, 1);
            k.Write(19001 + 2 * i, name);
            k.Write(19100 + i, 1);
            k.Write(19200 + 2 * i, 1);
            k.Write(19201 + 2 * i, replacement);
            // The category and the logging wait for the first complete pair, so a switched-on
            // setting without pairs writes nothing.
            if (i == 0) {
                k.Write(1016, 1);
                if (k.V(13000) == 2) k.Write(2001, 1);
            }
        }
    }
    if (k.CheckOrFix(13100, 1018, 21001, 21101, {21201})) {
        if (k.V(13100) > 3) k.Write(21202, 0);
    } else {
        // 13101 and 13102 share one error flag and fix in version 2, so the higher value decides.
        // With 2 and 4, m is 4: error flag 1, the fix and logging, for both.
        const long m = std::max(k.V(13101), k.V(13102));
        if (m > 1) {
            k.Write(1018, 1);
            k.Write(21001, 1);
            WriteCheckOrFix(k, m, 21101, {21201});
            if (m > 3) k.Write(21202, 0);
        }
        // These two keys record which of the two old settings were on, which the shared maximum no
        // longer tells.
        if (k.Above1(13101)) k.Write(21002, 1);
        if (k.Above1(13102)) k.Write(21003, 1);
        k.CheckOrFix(13103, 1018, 21000, 21100, {21200});
    }
    // 21007 is 0 when 13105 is 1, and 1 for any other value.
    if (k.CheckOrFix(13104, 1018, 21006, 21102, {21203})) k.Write(21007, k.V(13105) == 1 ? 0 : 1);
    const struct {
        long from, category, check, error;
    } kinds[] = {{13106, 1015, 18002, 18102}, {13107, 1015, 18000, 18100}, {13108, 1015, 18003, 18103},
                 {13109, 1015, 18004, 18104}, {13110, 1017, 20000, 20100}, {13111, 1017, 20001, 20101},
                 {13112, 1017, 20002, 20102}};
    for (const auto& row : kinds) k.Check(row.from, row.category, row.check, row.error);
}

void Text(KeySet& k) {
    if (k.Check(13500, 1019, 22000, 22100)) k.WriteReal(22001, GetVersion1Real(k.Profile(), 13501));
    if (k.Check(13502, 1019, 22002, 22101)) {
        k.Write(22004, k.V(13503));
        k.WriteReal(22003, GetVersion1Real(k.Profile(), 13504));
    }
    const struct {
        long from, check, error, fix;
    } overprint[] = {{13505, 22005, 22102, 22200}, {13506, 22008, 22103, 22201}};
    // Any value but 1 is a fix here, so the error flag and the fix key are always set together; 2
    // adds logging.
    for (const auto& row : overprint) {
        if (!k.On(row.from)) continue;
        k.Write(1019, 1);
        k.Write(row.check, 1);
        k.Write(row.error, 1);
        k.Write(row.fix, 1);
        if (k.V(row.from) == 2) k.Write(2001, 1);
    }
}

void Colour(KeySet& k) {
    const struct {
        long first, category;
        long checks[6];  // check key, error key, ... (0 ends)
    } types[] = {{14004, 1008, {11000, 11100}},
                 {14006, 1007, {10000, 10100}},
                 {14008, 1008, {11009, 11106}},
                 {14010, 1007, {10001, 10101}},
                 {14012, 1008, {11001, 11101, 11002, 11102, 11003, 11103}}};
    for (const auto& row : types) {
        // Each row merges a key with its neighbour, which the builder treats as two scopes, and
        // the higher value wins. With 14012 at 2 and 14013 at 3, m is 3, so all three checks of
        // the last row get error flag 1.
        const long m = std::max(k.V(row.first), k.V(row.first + 1));
        if (m == 1) continue;
        k.Write(row.category, 1);
        // Walks the pairs of check and error key; a 0 ends a shorter row.
        for (int i = 0; i < 6 && row.checks[i]; i += 2) {
            k.Write(row.checks[i], 1);
            k.Write(row.checks[i + 1], KeySet::E(m));
        }
    }
    if (k.Above1(14014)) {
        k.Write(1013, 1);
        for (long key : {16008, 16011, 16009, 16012}) k.Write(key, 1);
        // The intent 1 to 4 becomes 0 to 3. Outside that range the two value keys stay unwritten,
        // though the check keys are set.
        const long c = Choice(k.V(14015), {0, 1, 2, 3});
        if (c >= 0) {
            k.Write(16010, c);
            k.Write(16013, c);
        }
        // The two error keys get the same flag; this one is written here because WriteCheckOrFix
        // takes only one.
        k.Write(16104, k.GOf(14014));
        WriteCheckOrFix(k, k.V(14014), 16105, {16205, 16207});
    }
    if (k.On(14500)) {
        k.Write(1009, 1);
        const long count = k.V(14501);
        // A count of 0 uses check 12000 with its own error key, while any other count goes to
        // 12009 as the number for check 12007.
        if (count != 0) {
            k.Write(12007, 1);
            k.Write(12010, 1);
            k.Write(12008, 3);
            k.Write(12009, count);
            k.Write(12103, k.EOf(14500));
        } else {
            k.Write(12000, 1);
            k.Write(12100, k.EOf(14500));
        }
    }
    k.Check(14502, 1009, 12016, 12104);
    // Must follow the count above, as both may write 12100. With 14500 at 2 and a count of 0 the
    // flag is first 0, and this step then raises it to 1.
    if (k.On(14503)) {
        k.Write(1009, 1);
        k.Write(12000, 1);
        k.Write(12100, 1);
        k.Write(12200, 1);
        if (k.V(14503) == 2) k.Write(2001, 1);
    }
    if (k.Check(17000, 1008, 11004, 11104)) k.Write(11005, k.V(17001));
}

void RenderingSettings(KeySet& k) {
    const struct {
        long textPaths, check, objects, error, fix;
    } rows[] = {{17004, 16000, 16001, 16100, 16200},
                {17006, 16002, 16003, 16101, 16202},
                {17008, 16006, 16007, 16103, 16204},
                {17010, 16004, 16005, 16102, 16203}};
    for (const auto& row : rows) {
        // t is the text and path value and i the image value, which sits in the next key.
        const long t = k.V(row.textPaths), i = k.V(row.textPaths + 1);
        const long m = std::max(t, i);
        if (m <= 1) continue;
        k.Write(1013, 1);
        k.Write(row.check, 1);
        // 1 when text and paths are off, 0 when images are off, 2 when both are on. At least one
        // is above 1 here.
        k.Write(row.objects, t == 1 ? 1 : i == 1 ? 0 : 2);
        k.Write(row.error, KeySet::G(m));
        if (m > 3) k.Write(row.fix, 1);
        // Tests both values, not the maximum: with 5 and 4, m is 5, yet one of the two asks for
        // logging.
        if (t == 4 || i == 4) k.Write(2001, 1);
    }
}

long ClampResolution(long value) {
    // Keeps the value within 9 to 2400: 5 becomes 9, 3000 becomes 2400, and 300 stays.
    return std::min(2400L, std::max(9L, value));
}

void ImagesAndObjects(KeySet& k) {
    const struct {
        long from, check, value, error;
    } resolutions[] = {{15000, 25000, 25001, 25100},
                       {15002, 25002, 25003, 25102},
                       {15004, 25004, 25005, 25101},
                       {15006, 25006, 25007, 25103}};
    for (const auto& row : resolutions) {
        if (k.Check(row.from, 1022, row.check, row.error)) k.Write(row.value, ClampResolution(k.V(row.from + 1)));
    }
    // One old key turns on two checks, as the builder adds both a skew and a rotation check for
    // it.
    if (k.Check(15008, 1021, 24000, 24100)) k.Check(15008, 1021, 24003, 24101);
    k.Check(15009, 1021, 24004, 24102);
    if (k.Check(15010, 1021, 24005, 24103)) {
        k.Write(24006, 1);
        k.Write(24007, k.V(15011));
    }
    if (k.On(15012)) {
        k.Write(1024, 1);
        const long kind = k.V(15013);
        if (kind == 1) {
            k.Write(27000, 1);
            k.Write(27100, k.EOf(15012));
        } else if (kind >= 2 && kind <= 4) {
            k.Write(27001, 1);
            // Kind 2 becomes 0, 3 becomes 2 and 4 becomes 1; the branch keeps the choice in range,
            // so -1 cannot be written.
            k.Write(27002, Choice(kind - 1, {0, 2, 1}));
            k.Write(27101, k.EOf(15012));
        }
    }
    if (k.Check(16000, 1020, 23005, 23102)) k.Write(23006, k.V(16001));
    if (k.Check(12013, 1003, 6000, 6100)) {
        k.Write(6001, 1);
        k.Write(6004, 1);
        const GSize size = k.Size(12014);
        // Only one measure is kept, the longer side: 595 by 842 gives 842.
        k.WriteReal(6002, std::max(size.width, size.height));
    }
    if (k.CheckOrFix(18000, 1025, 28000, 28101, {28200, 28202})) {
        // The old setting covers annotations as a whole, so the individual keys are all set alike,
        // and both error keys carry the same flag.
        for (long key : {28001, 28002, 28003, 28007, 28008, 28009, 28010, 28011, 28012}) k.Write(key, 1);
        k.Write(28100, k.GOf(18000));
    }
}

// The numeric keys of a profile with their stored objects, to put them back.
std::vector<std::pair<long, GAObject>> SaveKeys(const GmProfile& profile) {
    std::vector<std::pair<long, GAObject>> saved;
    for (long key : profile.GetKeys()) saved.emplace_back(key, profile.Get(key));
    return saved;
}

}  // namespace GpetVersion1Convert

void ConvertVersion1Profile(GmProfile& profile) {
    using namespace GpetVersion1Convert;
    // All reading first: the profile is not touched until the new key set is complete.
    KeySet keys(profile);
    // Written whatever the old profile holds.
    for (long inform : {2002, 2003, 2004, 2005}) keys.Write(inform, 1);
    Document(keys);
    Pages(keys);
    Fonts(keys);
    Text(keys);
    Colour(keys);
    RenderingSettings(keys);
    ImagesAndObjects(keys);

    long major = 0, minor = 0;
    profile.GetVersion(major, minor);
    // Must be taken before RemoveAll, since the handler has no other source for the old entries.
    const std::vector<std::pair<long, GAObject>> saved = SaveKeys(profile);
    try {
        profile.SetVersion(2, 0);
        profile.RemoveAll();
        // The values come from the KeySet's own map, so emptying the profile has not touched them.
        for (const auto& [key, value] : keys.Keys()) profile.Put(key, value);
    } catch (...) {
        // Put the version-1 profile back as it was.
        profile.RemoveAll();
        for (const auto& [key, value] : saved) profile.Put(key, value);
        profile.SetVersion(major, minor);
        // The caller still learns of the failure.
        throw;
    }
}
