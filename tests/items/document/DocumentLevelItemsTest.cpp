// The security, trapping, PostScript 3 and unknown-object items: their visitors, stored
// parameters, older profiles, comparisons and summaries, and their checks and fixes over files
// made by qpdf and in the test, judged by qpdf (--show-encryption, --json, --check).
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "DocumentItemRun.h"
#include "ItemClassesTest.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVDocEncryption.h"
#include "GOVDocumentLevelIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVXMPSupport.h"
#include "GpetProfileItemManager.h"
#include "GpetSecurity.h"
#include "GpetTrappingItems.h"
#include "GpetVisitorList.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "ScopedLegacyKeys.h"

namespace {
namespace TARVEX_UNITY_ID {

// Files get the fixed prefix doclevel_ in gtest's temporary folder, so Temp("trap_fixed.pdf") ends
// in doclevel_trap_fixed.pdf. Nothing makes the name unique or deletes the file: a second use of a
// name within these tests writes over the first, so each test picks its own names.
std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "doclevel_" + name;
}

// What qpdf with the options says about the file (its error output with it).
std::string Qpdf(const std::string& options, const std::string& path) {
    // Only the path is quoted for the shell. The options go in as written, so a caller that needs
    // an empty or special argument has to quote it itself. The exit code is not looked at here;
    // callers judge by the text, which holds the error output too.
    return RunTestCommand("qpdf " + options + " " + ShellQuote(path) + " 2>&1").output;
}

// A one-page file with text; catalog, info and extra objects as given.
std::string MakeFile(const std::string& name, const std::string& info = std::string(),
                     const std::string& catalog = std::string(), const std::string& resources = std::string(),
                     const std::string& content = "BT /F1 24 Tf 72 700 Td (Document level) Tj ET",
                     PdfBuilder* builder = nullptr) {
    // A caller that refers to its own objects from the catalog or the resources must pass the
    // builder that made them, because an object number only means something inside the same file.
    // Without one, a local builder makes a file of its own.
    PdfBuilder local;
    PdfBuilder& b = builder ? *builder : local;
    // The font is added after any objects the caller has already put into the builder, so its
    // number varies and is written into the page resources from the returned value.
    const int font = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.AddPage(
        "/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> " + resources + " >>",
        content);
    if (!info.empty()) b.SetInfoEntries(info);
    if (!catalog.empty()) b.SetCatalogEntries(catalog);
    const std::string path = Temp(name + ".pdf");
    b.WriteTo(path);
    return path;
}

// The options follow qpdf's order: user password, owner password, key length, then restrictions;
// the closing -- is added here. An empty user password ('') gives an encrypted file that still
// opens without asking, which lets the profile runs read it with no password.
std::string Encrypt(const std::string& in, const std::string& name, const std::string& options) {
    const std::string out = Temp(name + ".pdf");
    // qpdf's own output is thrown away and the shell prints the exit code, so the captured text is
    // "0\n" only on full success; a run that ends with warnings has another code and fails too.
    // The switch --allow-weak-crypto is there for the RC4 files, which newer qpdf releases
    // otherwise refuse to write.
    const auto r = RunTestCommand("qpdf --allow-weak-crypto --encrypt " + options + " -- " + ShellQuote(in) + " " +
                                  ShellQuote(out) + " >/dev/null 2>&1; echo $?");
    EXPECT_EQ(r.output, "0\n") << options;
    return out;
}

// What `qpdf --show-encryption` says about a permission ("allowed"/"not allowed").
bool QpdfAllows(const std::string& path, const std::string& permission) {
    const std::string out = Qpdf("--show-encryption", path);
    // An unencrypted file has no permission lines to search, and nothing in it is restricted, so
    // it counts as allowing everything.
    if (out.find("File is not encrypted") != std::string::npos) return true;
    std::smatch m;
    // The match starts right after the colon and the space, so "not allowed" cannot pass for
    // "allowed". If the line is missing, the test is marked as failed with qpdf's text, the match
    // stays empty and the result is false.
    if (!std::regex_search(out, m, std::regex(permission + ": (allowed|not allowed)"))) ADD_FAILURE() << out;
    return m.size() > 1 && m[1] == "allowed";
}

class DocumentLevelItems : public ItemClassesTest {
protected:
    // FixingSwitchItem is listed as the general item, which carries the fixing switches, next to
    // the item classes under test.
    DocumentLevelItems()
        : ItemClassesTest(
              ItemClassesOf<FixingSwitchItem, GpetSecurityUsage, GpetSecurityPrinting, GpetSecurityEditingContent,
                            GpetSecurityFillingFormFields, GpetSecurityDocAssembly, GpetTrapnetAnnotation,
                            GpetPSDeviceNeeds, GpetUnknownObjects>()) {}
    void SetUp() override {
        RequireTools("qpdf");
        ItemClassesTest::SetUp();
    }

    // The titles of the visitors an item appends (checks, or fixes with fix).
    static std::vector<std::string> Titles(GpetProfileItem& item, bool fix) {
        // The list is filled with a null profile, so this only works for items that build their
        // visitors from their own parameters. With fix set, just the fix visitors are listed, not
        // the checks.
        GpetVisitorList list;
        if (fix)
            item.CreateFixVisitors(nullptr, true, list);
        else
            item.CreateCheckVisitors(nullptr, list);
        std::vector<std::string> out;
        // The titles are copied into strings before the visitors are destroyed. No table takes the
        // visitors over here, unlike in RunVisitorList, so the list has to be destroyed by hand.
        for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(v->GetTitle().GetUTF8());
        VisitorListDestroy(list);
        return out;
    }
    // Summary lines are compared by id and in order, so the expectations do not depend on the
    // wording of the texts.
    static std::vector<int32_t> SummaryIds(const GTable<GLngString>& lines) {
        std::vector<int32_t> ids;
        for (const GLngString& l : lines) ids.push_back(l.GetID());
        return ids;
    }
};

// --- security ---------------------------------------------------------------------------------

TEST_F(DocumentLevelItems, PermissionItemsAgreeWithQpdfShowEncryption) {
    // The three files cover the cases: no encryption, so all is granted; everything denied; and
    // printing granted while changes are denied. The last one tells the printing item apart from
    // the other three.
    const std::string plain = MakeFile("perm_plain");
    const std::string locked =
        Encrypt(plain, "perm_locked", "'' owner 256 --print=none --modify=none --assemble=n --form=n");
    const std::string printable = Encrypt(plain, "perm_print", "'' owner 256 --print=full --modify=none");
    // Each row ties an item type and the key of its rule to the label qpdf prints for the same
    // permission. The label goes into a regular expression, so it must match qpdf's wording
    // exactly.
    struct Kind {
        long type, ruleKey;
        const char* qpdfLine;
    } kinds[] = {{19, 3048, "print low resolution"},
                 {23, 3052, "modify other"},
                 {25, 3054, "modify forms"},
                 {26, 3055, "modify document assembly"}};
    for (const Kind& k : kinds) {
        for (const std::string& file : {plain, locked, printable}) {
            // The expected result comes from qpdf's reading of the file and not from the options
            // it was made with, so the item is held against an independent reader.
            const bool allowed = QpdfAllows(file, k.qpdfLine);
            for (long rule : {0L, 1L}) {
                SCOPED_TRACE(std::to_string(k.type) + " rule " + std::to_string(rule) + " " + file);
                auto profile = Profile(k.type, {{k.ruleKey, GValue(rule)}});
                // Rule 1 reports a denied permission, rule 0 a granted one.
                const size_t expected = (rule == 1) == !allowed ? 1 : 0;
                // The expected count compares two truths: rule 1 and "denied". For the locked
                // file, rule 1 gives true == true, so 1 finding, and rule 0 gives false == true,
                // so 0. For the plain file the two rules swap their results.
                EXPECT_EQ(CountFindings(RunItemProfile(*profile, file), kStrDocPermission), expected);
            }
        }
    }
}

TEST_F(DocumentLevelItems, EncryptionKindsAgreeWithQpdfShowEncryption) {
    const std::string plain = MakeFile("enc_plain");
    // A methodKind of 0 marks the file without encryption; the others hold the constant of the
    // check that should recognise them.
    struct File {
        std::string path;
        long methodKind;
    } files[] = {
        {plain, 0},
        {Encrypt(plain, "enc_rc40", "'' owner 40"), GOVCheckDocEncryption::kRC4_40},
        {Encrypt(plain, "enc_rc128", "'' owner 128 --use-aes=n"), GOVCheckDocEncryption::kRC4_128},
        {Encrypt(plain, "enc_aes128", "'' owner 128 --use-aes=y"), GOVCheckDocEncryption::kAES_128},
        {Encrypt(plain, "enc_aes256", "'' owner 256"), GOVCheckDocEncryption::kAES_256},
    };
    // qpdf's account of each file.
    const std::regex revision("R = ([0-9]+)");
    // This first loop proves that each file really has the encryption its row claims, before the
    // second loop relies on those rows.
    for (const File& f : files) {
        const std::string shown = Qpdf("--show-encryption", f.path);
        std::smatch m;
        // The revision is 0 when qpdf prints none, as for the plain file. It identifies the two
        // RC4 files (2 for 40 bits, 3 for 128 bits); the AES files are told by the stream method
        // instead.
        const long r = std::regex_search(shown, m, revision) ? std::stol(m[1]) : 0;
        switch (f.methodKind) {
            case 0:
                EXPECT_NE(shown.find("not encrypted"), std::string::npos);
                break;
            case GOVCheckDocEncryption::kRC4_40:
                EXPECT_EQ(r, 2);
                break;
            case GOVCheckDocEncryption::kRC4_128:
                EXPECT_EQ(r, 3);
                break;
            case GOVCheckDocEncryption::kAES_128:
                EXPECT_NE(shown.find("stream encryption method: AESv2"), std::string::npos);
                break;
            case GOVCheckDocEncryption::kAES_256:
                EXPECT_NE(shown.find("stream encryption method: AESv3"), std::string::npos);
                break;
        }
    }
    // The field any marks the flag that reports every kind of encryption. The numbers in kind are
    // compared directly with the GOVCheckDocEncryption constants in methodKind, so renumbering
    // those constants means changing this table as well.
    struct Flag {
        long key, kind;
        bool any;
    } flags[] = {{3045, 1, false},  {3046, 2, false}, {3056, 8, false},
                 {3057, 10, false}, {3047, 0, true},  {3044, 0, false}};
    // Every flag runs over every file, 5 files by 6 flags, so a flag must also stay silent on the
    // kinds it does not stand for.
    for (const File& f : files) {
        for (const Flag& flag : flags) {
            SCOPED_TRACE(f.path + " flag " + std::to_string(flag.key));
            auto profile = Profile(18, {{flag.key, GValue(true)}});
            // The count stays 0 for 3044, whose kind is 0 and any is false. The test for a kind
            // other than 0 matters: without it, 3044 would match the plain file, 0 == 0, and a
            // finding would be expected there.
            size_t expected = 0;
            if (flag.any)
                expected = f.methodKind != 0;
            else if (flag.kind != 0)
                expected = f.methodKind == flag.kind;
            // 3044: every file here opens without a password.
            EXPECT_EQ(CountFindings(RunItemProfile(*profile, f.path), kStrDocEncryption), expected);
        }
    }
}

TEST_F(DocumentLevelItems, PasswordToOpenIsTheUserPasswordNotTheOneThatOpenedIt) {
    const std::string plain = MakeFile("pw_plain");
    const std::string user = Encrypt(plain, "pw_user", "secret owner 256");
    const std::string owner = Encrypt(plain, "pw_owner", "'' owner 256");
    // This makes sure that the file is encrypted and that qpdf accepts "secret" for it. Otherwise
    // the refusal of an empty password below would prove nothing.
    ASSERT_NE(Qpdf("--show-encryption --password=secret", user).find("R = 6"), std::string::npos);
    // The document is already open with the right password, and OpensWith must still answer for
    // the password it is given: false for an empty one, true for "secret".
    GODocument needs{GPathName(user), GString("secret")};
    EXPECT_FALSE(GOVCheckDocEncryption::OpensWith(needs, GBuffer()));
    EXPECT_TRUE(GOVCheckDocEncryption::OpensWith(needs, GBuffer("secret")));
    // Opened with the owner password, it still opens without one.
    GODocument byOwner{GPathName(owner), GString("owner")};
    EXPECT_TRUE(GOVCheckDocEncryption::OpensWith(byOwner, GBuffer()));
    // A file without encryption counts as opening with an empty password.
    GODocument open{GPathName(plain)};
    EXPECT_TRUE(GOVCheckDocEncryption::OpensWith(open, GBuffer()));
}

TEST_F(DocumentLevelItems, PermissionItemsFollowTheirRules) {
    // The field checks is the number of check visitors expected under the rule. Rules other than 0
    // and 1 give none for the types other than printing.
    struct Case {
        long type, key, rule;
        size_t checks;
    } cases[] = {
        {19, 3048, 0, 1}, {19, 3048, 1, 1}, {19, 3048, 2, 1},  // printing always checks
        {23, 3052, 0, 1}, {23, 3052, 1, 1}, {23, 3052, 2, 0}, {25, 3054, 5, 0}, {26, 3055, 1, 1},
    };
    for (const Case& c : cases) {
        auto item = Make(c.type, {{c.key, GValue(c.rule)}});
        EXPECT_EQ(Titles(*item, false).size(), c.checks) << c.type << " rule " << c.rule;
        GpetItemSummary summary;
        item->DescribeSettings(summary);
        // The summary follows the rule and not the number of visitors: only rules 0 and 1 add a
        // second line. Printing under rule 2 still creates one check but describes itself with a
        // single line.
        EXPECT_EQ(summary.checkLines.GetSize(), c.rule == 0 || c.rule == 1 ? 2u : 1u);
    }
    // The defaults differ: printing starts with rule 1 and content editing with rule 0. The
    // comparisons further down rely on this, as a plain Make(23) stands for rule 0 there.
    EXPECT_EQ(Make(19)->GetLongParameter(3048), 1);
    EXPECT_EQ(Make(23)->GetLongParameter(3052), 0);
    // A stored dictionary without the rule reads rule 0, printing's too.
    GmProfile store;
    GOPDFDict empty(store.GetDoc());
    auto printing = Make(19);
    // The item starts with its default rule 1, so the 0 below shows that reading overwrites the
    // value when the key is missing instead of keeping the default.
    printing->ReadParameters(empty);
    EXPECT_EQ(printing->GetLongParameter(3048), 0);
    // Equal exactly when the rules are; never stricter.
    GmProfile a, b;
    EXPECT_TRUE(Make(23, {{3052, GValue(1L)}})->IsEqualTo(*Make(23, {{3052, GValue(1L)}}), a, b));
    EXPECT_FALSE(Make(23, {{3052, GValue(1L)}})->IsEqualTo(*Make(23), a, b));
    EXPECT_FALSE(Make(23, {{3052, GValue(1L)}})->IsAtLeastAsStrictAs(*Make(23), a, b));
}

TEST_F(DocumentLevelItems, UsageItemComparesAllSixFlags) {
    GmProfile a, b;
    // Builds a usage item with the listed flags on. The others keep their defaults, which are off:
    // the empty list gives an item without checks below.
    auto usage = [&](std::initializer_list<long> on) {
        std::vector<std::pair<long, GValue>> p;
        for (long key : on) p.push_back({key, GValue(true)});
        return Make(18, p);
    };
    // Equal only when every flag agrees (agreement on 3047 or 3044 alone is not enough).
    EXPECT_TRUE(usage({3045})->IsEqualTo(*usage({3045}), a, b));
    EXPECT_FALSE(usage({3045})->IsEqualTo(*usage({}), a, b));
    EXPECT_FALSE(usage({3047, 3045})->IsEqualTo(*usage({3047}), a, b));
    EXPECT_FALSE(usage({3044})->IsEqualTo(*usage({3044, 3057}), a, b));
    EXPECT_FALSE(usage({3044})->IsEqualTo(*usage({3047}), a, b));
    // 3047 covers the method flags but not 3044.
    for (long key : {3045L, 3046L, 3056L, 3057L}) EXPECT_TRUE(usage({3047})->IsAtLeastAsStrictAs(*usage({key}), a, b));
    EXPECT_FALSE(usage({3047})->IsAtLeastAsStrictAs(*usage({3044}), a, b));
    // One method flag does not cover another, but an item holding both covers an item with either:
    // 3045 with 3046 is at least as strict as 3046 alone.
    EXPECT_FALSE(usage({3045})->IsAtLeastAsStrictAs(*usage({3046}), a, b));
    EXPECT_TRUE(usage({3045, 3046})->IsAtLeastAsStrictAs(*usage({3046}), a, b));
    // All six on: six checks, the one for 3047 last; none on: no check.
    auto all = usage({3044, 3045, 3046, 3047, 3056, 3057});
    EXPECT_EQ(Titles(*all, false).size(), 6u);
    EXPECT_TRUE(Titles(*usage({}), false).empty());
    GpetItemSummary summary;
    all->DescribeSettings(summary);
    // Seven lines come for six flags, so one line is not tied to a flag. The order counts as well:
    // 200414 is last although its id is lower than the two before it.
    EXPECT_EQ(SummaryIds(summary.checkLines),
              (std::vector<int32_t>{200410, 200411, 200412, 200413, 200416, 200417, 200414}));
    // A dictionary holding only 3044 = true turns all six on (the typed-read carry-over).
    GmProfile store;
    GOPDFDict only(store.GetDoc());
    // The other five keys are absent, so their true values below can only come from 3044. This
    // works because 3044 is read before them; resetting the value for each key, as
    // FixingSwitchItem does, would break the expectation.
    only.PutBoolean(GAKey(3044L), true);
    auto read = Make(18);
    read->ReadParameters(only);
    for (long key : {3044L, 3045L, 3046L, 3056L, 3057L, 3047L}) EXPECT_TRUE(read->GetBoolParameter(key)) << key;
}

TEST_F(DocumentLevelItems, SecurityItemsImportOlderProfilesAndRemoveTheirKeys) {
    ScopedLegacyKeys legacyKeys;
    // One older profile feeds both items in turn, so the printing import must leave in place the
    // keys that the usage import needs. The text "5" under 5006 is the only 5 here and turns up as
    // printing's rule.
    LegacyTextsProfile on({{1002, "1"}, {5005, "1"}, {5006, "5"}, {5000, "1"}, {5002, "1"}, {34001, "1"}});
    auto printing = Make(19);
    EXPECT_EQ(printing->ImportFromLegacyProfile(on), 1);
    EXPECT_EQ(printing->GetLongParameter(3048), 5);
    EXPECT_EQ(Titles(*printing, false).size(), 1u);  // rule 5: printing checks with false
    auto usage = Make(18);
    EXPECT_EQ(usage->ImportFromLegacyProfile(on), 1);
    EXPECT_TRUE(usage->GetBoolParameter(3045));
    EXPECT_TRUE(usage->GetBoolParameter(3057));
    EXPECT_FALSE(usage->GetBoolParameter(3047));
    ExpectLegacyKeysRemoved(on, {5005L, 5006L, 5000L, 5002L, 34001L});
    // Key 1002 is not an item's own setting: it decides whether the import happens at all, as its
    // 0 in the next profile shows, and it stays in the profile after the import.
    EXPECT_TRUE(on.Has(1002));

    LegacyTextsProfile off({{1002, "0"}, {5013, "1"}, {5014, "1"}});
    // With 1002 at 0 nothing is imported and the result is 0, yet the item's own keys must still
    // be gone afterwards.
    EXPECT_EQ(Make(23)->ImportFromLegacyProfile(off), 0);
    ExpectLegacyKeysRemoved(off, {5013, 5014});
}

// --- trapped flag -----------------------------------------------------------------------------

std::string QpdfTrapped(const std::string& path) {
    // qpdf writes names in JSON with their slash, so the entry looks like "/Trapped": "/True" and
    // the result is True. The first such entry in the output counts, and an empty string means
    // there is none.
    const std::string json = Qpdf("--json --json-key=qpdf", path);
    std::smatch m;
    if (std::regex_search(json, m, std::regex("\"/Trapped\": \"/([A-Za-z]+)\""))) return m[1];
    return std::string();
}

TEST_F(DocumentLevelItems, TrappedFlagIsCheckedAndSetAsQpdfShowsIt) {
    // The title gives this file an information dictionary without /Trapped, so the flag itself is
    // what is missing, not the dictionary.
    const std::string unknown = MakeFile("trap_none", "/Title (Trap)");
    const std::string yes = MakeFile("trap_true", "/Trapped /True");
    const std::string no = MakeFile("trap_false", "/Trapped /False");
    EXPECT_EQ(QpdfTrapped(yes), "True");
    EXPECT_EQ(QpdfTrapped(no), "False");
    EXPECT_EQ(QpdfTrapped(unknown), "");
    // Key 3008 reports an unknown flag, 3009 a True one and 3010 a False one. Each is tried on a
    // file it must report and on one it must not.
    struct Case {
        long key;
        const std::string& file;
        size_t expected;
    } cases[] = {{3008, unknown, 1}, {3008, yes, 0}, {3009, yes, 1}, {3009, no, 0}, {3010, no, 1}, {3010, unknown, 0}};
    for (const Case& c : cases) {
        auto profile = Profile(14, {{c.key, GValue(true)}});
        EXPECT_EQ(CountFindings(RunItemProfile(*profile, c.file), kStrTrappedFlag), c.expected) << c.key << c.file;
    }
    // Fix: documents whose flag is Unknown or False get True.
    auto fix =
        Profile(14, {{3008, GValue(true)}, {3010, GValue(true)}, {3016, GValue(true)}, {3017, GValue(1L)}}, true);
    for (const std::string& file : {unknown, no, yes}) {
        // Each round writes over the same file, so everything about the saved result has to be
        // checked before the next round starts.
        const std::string out = Temp("trap_fixed.pdf");
        const auto ids = RunItemProfile(*fix, file, out);
        // The files with a missing or False flag are selected by 3008 or 3010 and changed once
        // each. The file that already says True is matched by neither, so no change is logged, but
        // it is still saved.
        EXPECT_EQ(CountFindings(ids, kStrTrappedFlagChanged), file == yes ? 0u : 1u) << file;
        EXPECT_EQ(CountFindings(ids, kStrTrappedFlag), 0u);
        EXPECT_TRUE(QpdfCheck(out));
        EXPECT_EQ(QpdfTrapped(out), "True");
        // A separate profile without fixing reads the saved file again, so the result rests on
        // what was written and not on the state during the fixing run.
        auto recheck = Profile(14, {{3008, GValue(true)}, {3010, GValue(true)}});
        EXPECT_EQ(CountFindings(RunItemProfile(*recheck, out), kStrTrappedFlag), 0u);
    }
}

TEST_F(DocumentLevelItems, TrappedFlagOfTheXMPPacketIsReadAndKeptInStep) {
    const std::string xmp =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Trapped=\"False\"/></rdf:RDF></x:xmpmeta><?xpacket "
        "end=\"w\"?>";
    // The metadata stream is made in this builder, which is then passed to MakeFile, because the
    // catalog entry refers to the stream by its number.
    PdfBuilder b;
    const int meta = b.AddStream("/Type /Metadata /Subtype /XML", xmp);
    const std::string file = MakeFile("trap_xmp", "", "/Metadata " + std::to_string(meta) + " 0 R", "",
                                      "BT /F1 24 Tf 72 700 Td (XMP) Tj ET", &b);
    // No /Trapped in the information dictionary: the XMP packet's value counts.
    auto isFalse = Profile(14, {{3010, GValue(true)}});
    EXPECT_EQ(CountFindings(RunItemProfile(*isFalse, file), kStrTrappedFlag), 1u);
    auto fix = Profile(14, {{3010, GValue(true)}, {3016, GValue(true)}, {3017, GValue(1L)}}, true);
    const std::string out = Temp("trap_xmp_fixed.pdf");
    EXPECT_EQ(CountFindings(RunItemProfile(*fix, file, out), kStrTrappedFlagChanged), 1u);
    EXPECT_TRUE(QpdfCheck(out));
    EXPECT_EQ(QpdfTrapped(out), "True");
    // The fix has to set both places. qpdf has shown the information dictionary above; the packet
    // is read here from the saved file, where it said False before.
    GODocument saved{GPathName(out)};
    GString value;
    EXPECT_TRUE(GOVXMPSupport::GetDocumentProperty(saved, GOVXMPSupport::kNsPDF, "Trapped", value));
    EXPECT_EQ(value.GetUTF8(), "True");
    const std::string packet = saved.GetXMPMetadata().Str();
    const std::string xmpPath = Temp("trap_xmp_packet.xml");
    PdfBuilder::WriteFile(xmpPath, packet);
    // Only this test needs xmllint, so it is asked for here and not in SetUp. The call then checks
    // that the changed packet is still well-formed XML: --noout keeps the document itself out of
    // the output, leaving "0\n" on success.
    RequireTools("xmllint");
    EXPECT_EQ(RunTestCommand("xmllint --noout " + ShellQuote(xmpPath) + " 2>&1; echo $?").output, "0\n");
}

TEST_F(DocumentLevelItems, TrapnetItemVisitorsSettingsAndComparison) {
    auto item = Make(14, {{3008, GValue(true)}, {3010, GValue(true)}, {3016, GValue(true)}, {3017, GValue(2L)}});
    // Each check flag that is on brings its own visitor, and they share one title, so the same
    // text is expected twice.
    EXPECT_EQ(Titles(*item, false), (std::vector<std::string>{"Check trapped flag", "Check trapped flag"}));
    const auto fixes = Titles(*item, true);
    // This has to stop the test when it fails, since the lines below index up to element 3.
    ASSERT_EQ(fixes.size(), 4u);  // two selections, their union, the change
    EXPECT_EQ(fixes[0], "Select document by trapped flag");
    EXPECT_EQ(fixes[3], "Set trapped flag");
    // Target 5: no fix at all, not even its selections; the summary has only 200286.
    auto noTarget = Make(14, {{3008, GValue(true)}, {3016, GValue(true)}, {3017, GValue(5L)}});
    EXPECT_TRUE(Titles(*noTarget, true).empty());
    GpetItemSummary summary;
    noTarget->DescribeSettings(summary);
    EXPECT_EQ(SummaryIds(summary.fixLines), (std::vector<int32_t>{200286}));
    // Fix on without any check flag: the change alone.
    EXPECT_EQ(Titles(*Make(14, {{3016, GValue(true)}}), true), (std::vector<std::string>{"Set trapped flag"}));
    GmProfile a, b;
    // An item with a check is at least as strict as one without, and as one with the same check,
    // but 3009 does not stand in for 3008.
    EXPECT_TRUE(Make(14, {{3009, GValue(true)}})->IsAtLeastAsStrictAs(*Make(14), a, b));
    EXPECT_TRUE(Make(14, {{3009, GValue(true)}})->IsAtLeastAsStrictAs(*Make(14, {{3009, GValue(true)}}), a, b));
    EXPECT_FALSE(Make(14, {{3009, GValue(true)}})->IsAtLeastAsStrictAs(*Make(14, {{3008, GValue(true)}}), a, b));
    EXPECT_TRUE(Make(14, {{3016, GValue(true)}, {3017, GValue(0L)}})->IsEqualTo(*Make(14), a, b));
    // Stored and read back.
    GmProfile store;
    GOPDFDict dict(store.GetDoc());
    // The values go straight through the dictionary into a fresh item with defaults, without the
    // item manager. Since the first item has four parameters set, including target 2, equality
    // shows that they were really stored and read.
    item->WriteParameters(dict);
    auto read = Make(14);
    read->ReadParameters(dict);
    EXPECT_TRUE(SameItemParameters(*item, *read));
    // Older profile: section 1000 on but check 3014 off imports nothing and removes the keys.
    ScopedLegacyKeys legacyKeys;
    GmProfile legacy;
    // The keys that depend on the check are all set to 1, so only the 0 under 3014 can hold the
    // import back.
    for (long key : {3015L, 3016L, 3017L, 3203L, 3204L}) legacy.Put(key, GString("1"));
    legacy.Put(1000, GString("1"));
    legacy.Put(3014, GString("0"));
    EXPECT_EQ(Make(14)->ImportFromLegacyProfile(legacy), 0);
    ExpectLegacyKeysRemoved(legacy, {3014L, 3015L, 3016L, 3017L, 3203L, 3204L});
}

// --- PostScript 3 and unknown objects ---------------------------------------------------------

std::string QpdfJson(const std::string& path) {
    return Qpdf("--json --json-key=qpdf", path);
}

TEST_F(DocumentLevelItems, PostScript3FeaturesAndUnknownObjectsAreReportedAsQpdfShowsThem) {
    PdfBuilder b;
    const int shading = b.AddObject(
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] "
        "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>");
    // /Weird is not an XObject subtype that PDF defines, which makes this the unknown object. It
    // is drawn with Do on the page below.
    const int odd = b.AddStream("/Type /XObject /Subtype /Weird /BBox [0 0 10 10]", "whatever");
    // The page clips to a square and paints the shading, then fills a rectangle in the DeviceN
    // space, whose two colorants need the two operands of scn, and last draws the odd XObject.
    const std::string features =
        MakeFile("ps3", "", "",
                 "/Shading << /Sh1 " + std::to_string(shading) + " 0 R >> /XObject << /W1 " + std::to_string(odd) +
                     " 0 R >> /ColorSpace << /CS1 [/DeviceN [/Cyan /Spot] /DeviceCMYK << /FunctionType 2 /Domain [0 "
                     "1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>] >>",
                 "q 0 0 100 100 re W n /Sh1 sh Q /CS1 cs 1 1 scn 10 10 50 50 re f q 10 0 0 10 0 0 cm /W1 Do Q", &b);
    const std::string plain = MakeFile("ps3_plain");
    // These searches confirm that qpdf sees all three features in the file, so a missing finding
    // below is down to the item and not to the test file.
    const std::string json = QpdfJson(features);
    EXPECT_NE(json.find("\"/ShadingType\": 2"), std::string::npos);
    EXPECT_NE(json.find("\"/Subtype\": \"/Weird\""), std::string::npos);
    EXPECT_NE(json.find("/DeviceN"), std::string::npos);

    auto ps3 = Profile(17, {});
    EXPECT_EQ(CountFindings(RunItemProfile(*ps3, features), kStrNeedsPostScript3), 2u);  // shading, DeviceN fill
    EXPECT_EQ(CountFindings(RunItemProfile(*ps3, plain), kStrNeedsPostScript3), 0u);
    auto unknown = Profile(5, {});
    // The page has three special features, but each item counts only its own: the shading and the
    // DeviceN fill belong to type 17, the odd XObject alone to type 5.
    EXPECT_EQ(CountFindings(RunItemProfile(*unknown, features), kStrUnknownObject), 1u);
    EXPECT_EQ(CountFindings(RunItemProfile(*unknown, plain), kStrUnknownObject), 0u);
    // Both compile and have no settings.
    for (long type : {5L, 17L}) {
        auto item = Make(type);
        EXPECT_TRUE(item->GetParameters().GetSize() <= 1u);  // the severity only
        GpetItemSummary summary;
        item->DescribeSettings(summary);
        EXPECT_EQ(SummaryIds(summary.checkLines), (std::vector<int32_t>{type == 5 ? 202850 : 200260}));
        GmProfile a, b2;
        EXPECT_TRUE(item->IsEqualTo(*Make(type), a, b2));
        // For these two items, being equal does not make one at least as strict as the other,
        // unlike the trapping item above. A caller must not conclude one from the other.
        EXPECT_FALSE(item->IsAtLeastAsStrictAs(*Make(type), a, b2));
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
