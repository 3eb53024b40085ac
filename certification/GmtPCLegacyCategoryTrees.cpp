/*
 * Compares the checks of version-2 categories, with one function per category. Each function works
 * through its checks in a fixed order; most do so through a TreeMaker, which builds a check's
 * operator tree and passes it to CompareCheck, where it is owned and freed. A result of true means
 * stop, and it goes straight back through the category function to the comparator, so the checks
 * after it are skipped. Differences are recorded in the comparator's flags, so false does not mean
 * that the two sides agree. The lookup at the end turns a category key into its function.
 */
#include "GmtPCLegacyCategoryTrees.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "GContainers.h"
#include "GmtPCOperators.h"
#include "GmtPCSettingOperators.h"

namespace gmt_pc_legacy_trees {

// Makes the operator trees of one category's checks over the comparator's working copies,
// the reference first and the candidate second. It owns the key tables of the check-box
// operators, so they outlive every tree made while the category is compared.
class TreeMaker {
public:
    // Only references are kept, so the comparator has to outlive the maker. The category functions
    // ensure this by making it a local variable of a call that receives the comparator.
    explicit TreeMaker(GmtPCLegacyComparator& comparator)
        : fComparator(comparator), fReference(comparator.GetReference()), fCandidate(comparator.GetCandidate()) {}

    // Runs the check's gate with its tree.
    bool Check(long checkKey, GmtPCOperator* tree = nullptr) { return fComparator.CompareCheck(checkKey, tree); }
    // Runs the checks first, first + 2, .. up to last, each with the text value keyed one
    // above it, until one decides.
    bool CheckTextPairs(long first, long last) {
        // CheckTextPairs(15000, 15006) runs 15000, 15002, 15004 and 15006 with the texts 15001,
        // 15003, 15005 and 15007. The last argument is itself a check key, so its text lies one
        // above the range.
        for (long check = first; check <= last; check += 2)
            if (Check(check, Text(check + 1))) return true;
        return false;
    }

    // These makers return a bare pointer that nobody owns yet, so the result must go straight into
    // Check, CompareValue or And. The op is handed on unchanged and belongs to the value, not to
    // the check: check 22002 uses 5 for the value 22003 and 2 for the value 22004.
    GmtPCOperator* Int(long key, long op) { return new GmtPCIntValue(fReference, fCandidate, key, op); }
    GmtPCOperator* Real(long key, long op) { return new GmtPCRealValue(fReference, fCandidate, key, op); }
    GmtPCOperator* Text(long key) { return new GmtPCStringValue(fReference, fCandidate, key); }
    GmtPCOperator* Ignore(long key) { return new GmtPCIgnoreCheck(fReference, fCandidate, key); }
    GmtPCOperator* Boxes(std::initializer_list<long> keys) {
        // The operator is given the table's address. Each table has its own allocation, so that
        // address stays valid when the vector grows and moves its pointers, as can happen when
        // category 1025 makes its second table.
        fTables.push_back(std::make_unique<GTable<long>>(keys));
        return new GmtPCCheckBoxes(fReference, fCandidate, fTables.back().get());
    }
    GmtPCOperator* PageBoxes(long onKey, long intKey) {
        return new GmtPCPageBoxes(fReference, fCandidate, onKey, intKey);
    }
    GmtPCOperator* RendPar(long key) { return new GmtPCRendPar(fReference, fCandidate, key); }
    GmtPCOperator* RendInt(long onKey, long intKey) { return new GmtPCRendInt(fReference, fCandidate, onKey, intKey); }
    GmtPCOperator* PDFXVersion(long oldKey, long newKey) {
        return new GmtPCPDFXVersion(fReference, fCandidate, oldKey, newKey);
    }
    GmtPCOperator* DocInfo(long modeKey, long textKey) {
        return new GmtPCDocInfo(fReference, fCandidate, modeKey, textKey);
    }
    GmtPCOperator* ICCColor(long modeKey) { return new GmtPCICCColor(fReference, fCandidate, modeKey); }
    template <class Operator>
    GmtPCOperator* Make() {
        // For operators that need no key from the category function; the type alone selects what
        // is compared.
        return new Operator(fReference, fCandidate);
    }
    // Both operands are held until the pair owns them, so neither is lost when making the
    // pair fails.
    static GmtPCOperator* And(GmtPCOperator* first, GmtPCOperator* second) {
        std::unique_ptr<GmtPCOperator> a(first), b(second);
        GmtPCOperator* pair = new GmtPCAnd(a.get(), b.get());
        a.release();
        b.release();
        return pair;
    }

    GmtPCLegacyComparator& Comparator() { return fComparator; }

private:
    GmtPCLegacyComparator& fComparator;
    const GmProfile& fReference;
    const GmProfile& fCandidate;
    // Freed with the maker at the end of the category function. CompareCheck frees each tree
    // before it returns, so no operator is left pointing at a freed table.
    std::vector<std::unique_ptr<GTable<long>>> fTables;
};

// Each builder runs its steps in order and stops at the first step that stops; the trees of
// the steps after it are never made.

bool Category1000(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // The tree is an argument, so it is built even when its check turns out to be off, and
    // CompareCheck then frees it unused. A check without a tree, such as 3010, is compared by its
    // state and severity alone.
    return t.Check(3000, t.Make<GmtPCAcrobatVersions>()) || t.Check(3007, t.Ignore(35000)) ||
           t.Check(3008, t.Int(3009, 3)) || t.Check(3010) || t.Check(3011) || t.Check(3012, t.Int(3013, 3)) ||
           t.Check(3014, t.Boxes({3015, 3016, 3017})) || t.Check(3018);
}

bool Category1001(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // These checks lie three keys apart, each followed by its mode and its text: 4000 takes 4001
    // and 4002, and 4015 takes 4016 and 4017. Check 4018 has no such pair and stays outside the
    // loop.
    for (long check : {4000L, 4003L, 4006L, 4009L, 4012L, 4015L})
        if (t.Check(check, t.DocInfo(check + 1, check + 2))) return true;
    return t.Check(4018);
}

bool Category1002(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    if (t.Check(5000, t.Make<GmtPCSecurityType>())) return true;
    // Each check is followed by its value, from 5005 with 5006 up to 5019 with 5020.
    for (long check = 5005; check <= 5019; check += 2)
        if (t.Check(check, t.Int(check + 1, 3))) return true;
    return false;
}

bool Category1003(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // Check 38050 belongs here although its number is far from 6000: this list decides what is
    // compared with a category, not the range of the key.
    return t.Check(6000, t.Make<GmtPCPageBoxLayout>()) || t.Check(38050);
}

bool Category1004(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // The kind of the page size check is compared whatever state its checks are in.
    if (comparator.CompareValue(t.Int(7000, 3))) return true;
    // A check takes a single tree, so And joins its two values into one: 7003 goes with 7004 and
    // 7005, 7006 with 7007 and 7008.
    return t.Check(7001) || t.Check(7002) || t.Check(7003, t.And(t.Real(7004, 3), t.Real(7005, 3))) ||
           t.Check(7006, t.And(t.Real(7007, 3), t.Real(7008, 3))) ||
           t.Check(7009, t.And(t.Real(7010, 3), t.Real(7011, 3)));
}

bool Category1005(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(8000, t.PageBoxes(8001, 8002)) || t.Check(8003, t.Make<GmtPCNumberOfPages>()) ||
           t.Check(8009, t.Int(8010, 3)) || t.Check(8011, t.Make<GmtPCTypeZone>());
}

bool Category1007(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(10000) || t.Check(10001);
}

bool Category1008(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(11000, t.Ignore(40103)) || t.Check(11001) || t.Check(11002) || t.Check(11003) ||
           t.Check(11004, t.Make<GmtPCProcessInkProblem>()) || t.Check(11008) || t.Check(11009) || t.Check(11010) ||
           t.Check(11011);
}

bool Category1009(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // The text of check 12005 is stored under 40100 and not one key above the check, so
    // CheckTextPairs, which would read 12006, does not fit here.
    return t.Check(12000, t.PageBoxes(12001, 12002)) || t.Check(12003, t.PageBoxes(12003, 12004)) ||
           t.Check(12005, t.Text(40100)) || t.Check(12007, t.Make<GmtPCSeparations>()) || t.Check(12016) ||
           t.Check(12017);
}

bool Category1010(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(13000, t.ICCColor(13001)) || t.Check(13002, t.ICCColor(13003)) || t.Check(13004) || t.Check(13005) ||
           t.Check(35001);
}

bool Category1011(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(14000, t.Make<GmtPCColorRemap>());
}

bool Category1012(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.CheckTextPairs(15000, 15006);
}

bool Category1013(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // Checks 16000 to 16006 each have one key, the next number up. From 16008 on a check with
    // values has two keys, so the step of two no longer holds.
    for (long check = 16000; check <= 16006; check += 2)
        if (t.Check(check, t.RendPar(check + 1))) return true;
    return t.Check(16008, t.RendInt(16009, 16010)) || t.Check(16011, t.RendInt(16012, 16013)) || t.Check(16014) ||
           t.Check(16015);
}

bool Category1014(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(17000) || t.Check(17001) || t.Check(17002) || t.Check(17003);
}

bool Category1015(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // Checks 18000 and 18001 each have two flags kept in the 34000 range. Joining them puts both
    // behind the gate of the one check they belong to.
    return t.Check(18000, t.And(t.Ignore(34004), t.Ignore(34005))) ||
           t.Check(18001, t.And(t.Ignore(34006), t.Ignore(34007))) || t.Check(18002) || t.Check(18003) ||
           t.Check(18004, t.Make<GmtPCDoubleByte>()) || t.Check(18005, t.Make<GmtPCFontVendor>()) || t.Check(18008);
}

bool Category1016(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // Eight pairs, from check 19000 with text 19001 to check 19014 with text 19015.
    return t.CheckTextPairs(19000, 19014);
}

bool Category1017(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(20000) || t.Check(20001) || t.Check(20002);
}

bool Category1018(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(34009) || t.Check(21000) || t.Check(21001, t.Make<GmtPCFontEmbed>()) ||
           t.Check(21006, t.Int(21007, 3)) || t.Check(32000);
}

bool Category1019(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(22000, t.Real(22001, 5)) || t.Check(22002, t.And(t.Real(22003, 5), t.Int(22004, 2))) ||
           t.Check(22005, t.And(t.Ignore(22006), t.Real(22007, 5))) || t.Check(22008) || t.Check(22009);
}

bool Category1020(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(23000, t.Real(23001, 5)) || t.Check(23002, t.And(t.Real(23003, 5), t.Int(23004, 2))) ||
           t.Check(23005, t.Int(23006, 2)) || t.Check(23007, t.Real(23008, 2)) || t.Check(23009, t.Real(23010, 5)) ||
           t.Check(23011);
}

bool Category1021(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(24000, t.Make<GmtPCImageRot>()) || t.Check(24003) || t.Check(24004) ||
           t.Check(24005, t.Make<GmtPCImageScale>());
}

bool Category1022(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // Resolution limits: the pixel value, then the tolerance that weakens it and its amount.
    auto limit = [&t](long pixelKey, long ignoreKey, long amountKey, long op) {
        // And takes two operands, so three are nested. Check 25000 gets the integer 25001 joined
        // to the pair of flag 38070 and amount 38071. The pixel value and the amount share one op,
        // 5 for check 25000 and 2 for check 25002; passing different ones would judge the two
        // parts of one limit by different rules.
        return t.And(t.Int(pixelKey, op), t.And(t.Ignore(ignoreKey), t.Real(amountKey, op)));
    };
    return t.Check(25000, limit(25001, 38070, 38071, 5)) || t.Check(25002, limit(25003, 38072, 38073, 2)) ||
           t.Check(25004, limit(25005, 38075, 38076, 5)) || t.Check(25006, limit(25007, 38077, 38078, 2)) ||
           t.Check(25008, t.Ignore(31016)) || t.Check(33000);
}

bool Category1023(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // The keys are written out because they are no plain run: 33001 comes from another range and
    // has to be in the same table as its neighbours.
    return t.Check(26000, t.Boxes({26001, 26003, 26002, 26004, 33001, 26005})) ||
           t.Check(26006, t.Boxes({26007, 26008, 26009, 26010, 26011, 26012})) || t.Check(26013, t.Int(26014, 2));
}

bool Category1024(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(27000) || t.Check(27001, t.Make<GmtPCOPIType>()) || t.Check(27003);
}

bool Category1025(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // Two checks with a table each. Keys 34010 and 34011 are compared under check 28007, so they
    // must stay in the second table.
    return t.Check(28000, t.Boxes({28001, 28002, 28003})) ||
           t.Check(28007, t.Boxes({28008, 28009, 28010, 28011, 28012, 34010, 34011})) ||
           t.Check(28013, t.Int(28014, 3)) || t.Check(28015);
}

bool Category1026(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // Listed one by one because 31012 and 31017 lie outside the run from 29000 to 29005. No values
    // are compared here, just state and severity.
    for (long check : {29000L, 29001L, 29002L, 29003L, 29004L, 29005L, 31012L, 31017L})
        if (t.Check(check)) return true;
    return false;
}

bool Category1028(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    // The last step does not go through Check, whose gate would stop as soon as the candidate
    // lacks check 31018. That is not a loss in itself, because a set of explicit checks can take
    // its place.
    return t.Check(37000, t.PDFXVersion(37001, 39000)) || t.Check(31000) ||
           t.Check(31002, t.PDFXVersion(31004, 39001)) || t.Check(31003, t.PDFXVersion(30004, 39002)) ||
           t.Check(31013) || t.Check(31014) || comparator.ComparePDFXConformance();
}

bool Category1029(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(31001, t.Make<GmtPCPDFXOutputIntent>()) || t.Check(31011);
}

bool Category1030(GmtPCLegacyComparator& comparator) {
    // A single check without values leaves nothing for a TreeMaker to build, so the comparator is
    // called directly with a null tree.
    return comparator.CompareCheck(33002, nullptr);
}

bool Category1031(GmtPCLegacyComparator& comparator) {
    return comparator.CompareCheck(33003, nullptr);
}

bool Category1032(GmtPCLegacyComparator& comparator) {
    return comparator.CompareCheck(34002, nullptr);
}

bool Category1033(GmtPCLegacyComparator& comparator) {
    TreeMaker t(comparator);
    return t.Check(34003) || t.Check(38020, t.Make<GmtPCCloseToPageEdge>());
}

}  // namespace gmt_pc_legacy_trees

// A new category needs more than a case here: CompareVersion2 has to ask for its key, and
// LegacyCategoryCheckKeys needs its checks, or the category is ignored when just one profile has
// it on.
GmtPCLegacyComparator::CategoryBuilder GetLegacyCategoryBuilder(long categoryKey) {
    using namespace gmt_pc_legacy_trees;
    switch (categoryKey) {
        case 1000:
            return &Category1000;
        case 1001:
            return &Category1001;
        case 1002:
            return &Category1002;
        case 1003:
            return &Category1003;
        case 1004:
            return &Category1004;
        case 1005:
            return &Category1005;
        case 1007:
            return &Category1007;
        case 1008:
            return &Category1008;
        case 1009:
            return &Category1009;
        case 1010:
            return &Category1010;
        case 1011:
            return &Category1011;
        case 1012:
            return &Category1012;
        case 1013:
            return &Category1013;
        case 1014:
            return &Category1014;
        case 1015:
            return &Category1015;
        case 1016:
            return &Category1016;
        case 1017:
            return &Category1017;
        case 1018:
            return &Category1018;
        case 1019:
            return &Category1019;
        case 1020:
            return &Category1020;
        case 1021:
            return &Category1021;
        case 1022:
            return &Category1022;
        case 1023:
            return &Category1023;
        case 1024:
            return &Category1024;
        case 1025:
            return &Category1025;
        case 1026:
            return &Category1026;
        case 1028:
            return &Category1028;
        case 1029:
            return &Category1029;
        case 1030:
            return &Category1030;
        case 1031:
            return &Category1031;
        case 1032:
            return &Category1032;
        case 1033:
            return &Category1033;
        // CompareCategory takes null as nothing to compare. Category 1034, for instance, is
        // handled by CompareEmbeddedActionLists without a builder.
        default:
            return nullptr;
    }
}
