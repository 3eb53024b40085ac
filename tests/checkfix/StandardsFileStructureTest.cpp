// The checks of a file's own bytes and syntax that the PDF/X and PDF/A items run, over files
// built byte by byte with one fault each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FixRunSupport.h"
#include "GADoc.h"
#include "GADocKeepFile.h"
#include "GOVDocumentProperties.h"
#include "GOVCheckfixStrings.h"
#include "GException.h"
#include "GPathName.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "HostilePdfs.h"
#include "CrossReferenceStreamFile.h"
#include "GOVMetadataConsistency.h"
#include "GOVMetadataVisitors.h"
#include "GOVXMPSchemaVisitors.h"
#include "GOPDFXSupport.h"
#include "GOVFileStructureVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVStandardsIDs.h"
#include "GOVTable.h"
#include "GrLoggedValues.h"
#include "ParamCaseName.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "VisitorTableRun.h"

namespace stdvis_structure {

// A one-page document; extra objects come from the case.
PdfBuilder OnePage() {
    // The builder is returned rather than its bytes, so that a case can still add objects, catalog
    // entries or another version before Build. Later cases search the built bytes for the start of
    // this content, "stream\n0 0 1 rg", so changing the drawing operators here breaks the stream
    // keyword case.
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 200 200]", "0 0 1 rg 10 10 50 50 re f");
    return b;
}

// Replaces the first occurrence of from (which must be there) by to.
std::string Replace(std::string bytes, const std::string& from, const std::string& to) {
    // The search starts at the front, which matters for text that occurs twice: "xref\n" also ends
    // the "startxref\n" line, but the table's own keyword stands earlier and is the one replaced.
    // A replacement of the same length leaves every byte offset right; a longer or shorter one
    // moves whatever follows it.
    const size_t at = bytes.find(from);
    // A missing pattern is recorded as a test failure and the bytes go back unchanged. Without
    // that, a case expecting no findings would pass on a file that never got its fault.
    if (at == std::string::npos)
        ADD_FAILURE() << "no '" << from << "' in the test file";
    else
        bytes.replace(at, from.size(), to);
    return bytes;
}

using VisitorFactory = std::function<GOVisitorBase*()>;

// Shared fixture of the plain and parameterized tests below: it turns a string of bytes into a
// file on disk, runs one visitor over it and hands back the findings as message ids in the order
// they were reported.
class StandardFileChecks : public FixRunTest {
protected:
    // Writes the bytes and runs the visitor over them; the message ids of its findings.
    std::vector<int32_t> Check(const std::string& name, const std::string& bytes, GOVisitorBase* visitor,
                               std::vector<const GrLoggedValues*>* logged = nullptr) {
        // The case name becomes part of the file name, spaces included, and a second call with the
        // same name overwrites the first file. Cases that run several visitors over the same bytes
        // rely on nothing being kept between calls.
        const std::string path = ::testing::TempDir() + "stdvis_" + name + ".pdf";
        EXPECT_TRUE(PdfBuilder::WriteFile(path, bytes));
        GOVTable table;
        // The selection of all stands in the table ahead of the visitor under test, so the
        // visitor's row follows one that has already chosen what to look at.
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        // Callers pass a visitor fresh from new and do not touch it again after this call;
        // whatever they need from it, such as its title or a shared status, they read or set
        // beforehand.
        table.Append(visitor);
        std::vector<int32_t> ids;
        const auto found = Run(path, table, "", &ids);
        // The values are handed out as bare pointers and read by the caller after the local table
        // is gone, so they have to outlive this function and must not be deleted by the test.
        if (logged) *logged = found;
        return ids;
    }
};

// Faults of the bytes around the objects: the header, its binary comment, the end.
struct ByteCase {
    // Also names the file the case is written to, so two cases with one name would share a file.
    const char* name;
    // Takes the clean document's bytes by value and returns the changed copy, so no case can
    // affect the input of another.
    std::function<std::string(std::string)> damage;
    // A factory and not a visitor pointer, since each run needs its own new visitor while the case
    // itself is only a description that may be copied.
    VisitorFactory visitor;
    // Compared as a whole vector, so the count and order of the findings are checked and an
    // additional finding fails the case; an empty vector demands silence.
    std::vector<int32_t> expected;
    // Null where the case has no number to verify, in which case the test skips the look at the
    // logged values and ignores the number field.
    const char* value;  // the named value of the first finding and its number
    long number;
};

// Joins the fixture's Check with one ByteCase per test.
class ByteChecks : public StandardFileChecks, public ::testing::WithParamInterface<ByteCase> {};

TEST_P(ByteChecks, ReportExactlyTheFault) {
    const ByteCase& c = GetParam();
    std::vector<const GrLoggedValues*> logged;
    const auto ids = Check(c.name, c.damage(OnePage().Build()), c.visitor(), &logged);
    EXPECT_EQ(ids, c.expected);
    // The comparison above does not stop the test when it fails, so an empty list has to be ruled
    // out before its first element is read.
    if (c.value && !logged.empty()) {
        // An ASSERT, because the next line dereferences the value: a finding without the named
        // value ends the test here and does not crash it.
        ASSERT_NE(logged[0]->GetValue(c.value), nullptr);
        EXPECT_EQ(logged[0]->GetValue(c.value)->GetInt(), c.number);
    }
}

const auto kKeep = [](std::string b) { return b; };
const VisitorFactory kHeader = [] { return new GOVCheckHeaderGarbage; };
const VisitorFactory kBinary = [] { return new GOVCheckHighASCIIBytesInHeader; };
const VisitorFactory kTrailing = [] { return new GOVCheckTrailingGarbage; };

// The numbers follow from the bytes. "JUNK\n" is five bytes long, so the header starts at offset
// 5. E2 E3 CF followed by x gives three leading high bytes, one short of four; with an "a" in
// front the count is 0, although four high bytes follow, as only the run directly after the
// percent sign counts. After %%EOF a single line end, LF or CR LF, is accepted: a second LF is 1
// byte too many, and "garbage" after the LF is 7.
INSTANTIATE_TEST_SUITE_P(
    StandardFileStructure, ByteChecks,
    ::testing::Values(
        ByteCase{"clean header", kKeep, kHeader, {}, nullptr, 0},
        ByteCase{"bytes before header",
                 [](std::string b) { return "JUNK\n" + b; },
                 kHeader,
                 {kStrHeaderGarbage},
                 "Offset",
                 5},
        ByteCase{"clean binary comment", kKeep, kBinary, {}, nullptr, 0},
        ByteCase{"comment of text only",
                 [](std::string b) { return Replace(b, "%\xE2\xE3\xCF\xD3\n", "%abcd\n"); },
                 kBinary,
                 {kStrHighASCIIBytesMissing},
                 "Bytes",
                 0},
        ByteCase{"three binary bytes",
                 [](std::string b) { return Replace(b, "%\xE2\xE3\xCF\xD3\n", "%\xE2\xE3\xCFx\n"); },
                 kBinary,
                 {kStrHighASCIIBytesMissing},
                 "Bytes",
                 3},
        ByteCase{"binary comment opening with text",
                 [](std::string b) { return Replace(b, "%\xE2\xE3\xCF\xD3\n", "%a\xE2\xE3\xCF\xD3\n"); },
                 kBinary,
                 {kStrHighASCIIBytesMissing},
                 "Bytes",
                 0},
        ByteCase{"binary bytes not a comment",
                 [](std::string b) { return Replace(b, "%\xE2\xE3\xCF\xD3\n", " \xE2\xE3\xCF\xD3\n"); },
                 kBinary,
                 {kStrHighASCIIBytesMissing},
                 "Bytes",
                 0},
        ByteCase{"single EOL after EOF", kKeep, kTrailing, {}, nullptr, 0},
        ByteCase{"CR LF after EOF",
                 [](std::string b) { return Replace(b, "%%EOF\n", "%%EOF\r\n"); },
                 kTrailing,
                 {},
                 nullptr,
                 0},
        ByteCase{"no EOL after EOF",
                 [](std::string b) { return Replace(b, "%%EOF\n", "%%EOF"); },
                 kTrailing,
                 {},
                 nullptr,
                 0},
        ByteCase{
            "two EOLs after EOF", [](std::string b) { return b + "\n"; }, kTrailing, {kStrTrailingGarbage}, "Bytes", 1},
        ByteCase{"data after EOF",
                 [](std::string b) { return b + "garbage"; },
                 kTrailing,
                 {kStrTrailingGarbage},
                 "Bytes",
                 7},
        ByteCase{"no EOF marker",
                 [](std::string b) { return Replace(b, "%%EOF\n", "%%EOX\n"); },
                 kTrailing,
                 {kStrEOFMarkerMissing},
                 nullptr,
                 0}),
    ParamCaseName());

// The PDF/A file-structure rules: one fault each, for PDF/A-1b and PDF/A-2b, and the rules it
// must report (none for a clean file).
struct RuleCase {
    const char* name;
    // A function, so that the file is built when its test runs; the signature cases start external
    // tools to make theirs.
    std::function<std::string()> file;
    // Small rule numbers and not message ids: the test adds kStrFileStructureFirst to each. Their
    // order counts, as the whole vector is compared.
    std::vector<long> part1;  // rules reported for PDF/A-1b
    std::vector<long> part2;  // for PDF/A-2b
};

// Puts one object of the given syntax into an otherwise sound file. The builder computes the
// offsets, so the object's body is the only thing that can be at fault.
std::string WithObject(const std::string& body) {
    PdfBuilder b = OnePage();
    // The object is added while the argument is being built, so its number is known when the
    // catalog is given the reference. Hanging it on the catalog makes it reachable from the
    // document's root.
    b.SetCatalogEntries("/Extra " + std::to_string(b.AddObject(body)) + " 0 R");
    return b.Build();
}

std::string Repeat(const std::string& item, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += item;
    return out;
}

// Builds a dictionary with exactly count entries: 2 gives "<< /K0 1 /K1 1 >>". The running number
// keeps the keys distinct; equal keys would count as one entry and the dictionary would stay under
// the limit it is meant to exceed.
std::string ManyKeys(size_t count) {
    std::string out = "<<";
    for (size_t i = 0; i < count; ++i) out += " /K" + std::to_string(i) + " 1";
    return out + " >>";
}

// A DER element of the tag and contents.
std::string Der(unsigned char tag, const std::string& content) {
    std::string out(1, char(tag));
    // The length takes the shortest form DER allows. Below 128 it is one byte: the 19 bytes of
    // "raw signature bytes" give 13 in hexadecimal. Up to 255 it is 81 and one byte, above that 82
    // and two bytes, so 300 becomes 82 01 2C. Two length bytes hold at most 65535, which bounds
    // the content this can wrap.
    const size_t n = content.size();
    if (n < 0x80) {
        out += char(n);
    } else if (n < 0x100) {
        out += '\x81';
        out += char(n);
    } else {
        out += '\x82';
        // The high byte goes first, as DER lengths are big-endian.
        out += char(n >> 8);
        out += char(n & 0xFF);
    }
    return out + content;
}

// A PKCS#7 signed-data object (ContentInfo, DER) of the count of signers, made by the openssl
// tool: a detached signature over a few bytes by self-signed EC keys; made once per count
// and options of "openssl cms" ("-stream": BER with indefinite lengths).
std::string SignedData(int signers, const std::string& options = "") {
    // Lives as long as the test process, so the cases that ask for the same count and options
    // share one signature and the key generation is not repeated for each of them.
    static std::map<std::pair<int, std::string>, std::string> made;
    const std::pair<int, std::string> key(signers, options);
    if (made.count(key)) return made[key];
    // A writable array and not a literal, because mkdtemp replaces the six X in place with the
    // name it picked. The unique folder keeps test processes running side by side out of each
    // other's keys.
    char folder[] = "/tmp/stdvis_sigXXXXXX";
    // Without a folder there is nothing to sign in; the empty result is not stored, so a later
    // call tries again.
    if (!mkdtemp(folder)) return std::string();
    const std::string dir = folder;
    PdfBuilder::WriteFile(dir + "/data", "signed bytes");
    std::string signing;
    // Each signer gets a key and a self-signed certificate of its own, named by its index, so that
    // two signers are two distinct identities in the signed-data object.
    for (int i = 0; i < signers; ++i) {
        const std::string n = std::to_string(i);
        RunTestCommand("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=s" +
                       n + " -keyout " + ShellQuote(dir + "/k" + n + ".pem") + " -out " +
                       ShellQuote(dir + "/c" + n + ".pem") + " 2>&1");
        // The options are collected in pairs, since openssl matches each -inkey with the -signer
        // before it. Two signers give "-signer c0.pem -inkey k0.pem -signer c1.pem -inkey k1.pem",
        // which makes one object with two signer infos.
        signing += " -signer " + ShellQuote(dir + "/c" + n + ".pem") + " -inkey " + ShellQuote(dir + "/k" + n + ".pem");
    }
    // Without -nodetach the signed bytes stay out of the object, and -binary keeps openssl from
    // translating line ends of the input.
    RunTestCommand("openssl cms -sign -binary " + options + " -outform DER -in " + ShellQuote(dir + "/data") + signing +
                   " -out " + ShellQuote(dir + "/sig.der") + " 2>&1");
    // The result has to be read before the folder is removed on the next line.
    made[key] = PdfBuilder::ReadFile(dir + "/sig.der");
    RunTestCommand("rm -rf " + ShellQuote(dir));
    // An empty result has already been stored by now, so this failure is recorded by the first
    // test that asks, while later ones get the empty string from the map.
    EXPECT_FALSE(made[key].empty()) << "openssl made no signature";
    return made[key];
}

std::string Hex(const std::string& bytes) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned so that a byte of 0x80 or more does not turn into a negative
    // index into the digits. The high half comes first: 0x3C gives "3C".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// A one-page file signed through a signature field: the signature's /Contents is the DER
// object given (padded with zeros, as signers reserve room), its /ByteRange leaves out exactly
// the /Contents string unless adjust changes it. sigEntries go into the signature
// dictionary; with docMDP the catalog's /Perms names the signature as its DocMDP signature.
std::string SignedFile(const std::string& der, const std::string& sigEntries = "", bool docMDP = false,
                       const std::function<void(long long*)>& adjust = nullptr) {
    PdfBuilder b = OnePage();
    // The offsets are known only once the file is built, so the array is first written at its
    // final width: one digit for the first number and ten for each of the others. Filling it in
    // later then moves no byte.
    const std::string placeholder = "/ByteRange [0 0000000000 0000000000 0000000000]";
    // The 64 zero digits are 32 zero bytes after the DER object. A reader must therefore take the
    // object's end from its own length and not from the end of the string.
    const int sig = b.AddObject("<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached " +
                                placeholder + " /Contents <" + Hex(der) + std::string(64, '0') + "> " + sigEntries +
                                " >>");
    const int field = b.AddObject("<< /FT /Sig /T (Signature1) /V " + std::to_string(sig) + " 0 R >>");
    // All catalog entries go in with one call. Without docMDP the signature is reachable through
    // the form field alone.
    b.SetCatalogEntries("/AcroForm << /Fields [" + std::to_string(field) + " 0 R] /SigFlags 3 >>" +
                        (docMDP ? " /Perms << /DocMDP " + std::to_string(sig) + " 0 R >>" : std::string()));
    std::string bytes = b.Build();
    // "/Contents <" is eleven characters long, so adding 10 lands on the opening angle bracket
    // itself. The bracket in the search text keeps a /Contents entry that is a reference, as a
    // page has, from matching.
    const size_t from = bytes.find("/Contents <") + 10;
    // One past the closing bracket, so the gap between the two ranges holds the whole string with
    // both its delimiters.
    const size_t to = bytes.find('>', from) + 1;
    // Two pairs of start and length: from the file's first byte to the string, and from behind the
    // string to the end. With the string at bytes 400 to 699 of a 1000-byte file they are 0 400
    // and 700 300.
    long long range[4] = {0, static_cast<long long>(from), static_cast<long long>(to),
                          static_cast<long long>(bytes.size() - to)};
    // Runs on the correct numbers, so a case states only its deviation, such as taking 10 off the
    // last length.
    if (adjust) adjust(range);
    char text[80];
    std::snprintf(text, sizeof(text), "/ByteRange [%lld %010lld %010lld %010lld]", range[0], range[1], range[2],
                  range[3]);
    // The text printed has the same width as the placeholder, provided the first number stays a
    // single digit. The cross-reference offsets, and the range just computed, hold only because
    // the file keeps its length here; the cut to the placeholder's size enforces that it cannot
    // grow.
    return Replace(bytes, placeholder, std::string(text).substr(0, placeholder.size()));
}

// The bytes with an incremental update appended: one new object, a cross-reference section
// for it and a trailer naming the previous section.
std::string WithIncrementalUpdate(const std::string& bytes) {
    // Searched from the end, since the last startxref is the one in force. Adding 10 skips the
    // keyword and its LF, and the number read there becomes /Prev of the new trailer.
    const size_t startxref = bytes.rfind("startxref");
    const std::string prev = std::to_string(std::stoll(bytes.substr(startxref + 10)));
    const size_t size = bytes.rfind("/Size ");
    // /Size is one more than the highest object number, so it is also the next free number. With
    // an old /Size of 7 the new object is 7, its subsection header "7 1" and the new /Size 8.
    const long long objects = std::stoll(bytes.substr(size + 6));
    std::string update = std::to_string(objects) + " 0 obj\n(added later)\nendobj\n";
    // The update is appended directly behind the old bytes, so its object starts at the old length
    // and its cross-reference section behind that object. The old bytes stay as they are, and with
    // them the range of any signature in them.
    const size_t objectAt = bytes.size();
    const size_t xrefAt = objectAt + update.size();
    char entry[32];
    // A cross-reference entry is exactly 20 bytes: ten digits, a space, five digits, a space, the
    // letter, and a two-byte line end, here a space and LF.
    std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", objectAt);
    // The new trailer repeats /Root as object 1, which relies on the builder giving the catalog
    // that number.
    update += "xref\n" + std::to_string(objects) + " 1\n" + entry + "trailer\n<< /Size " +
              std::to_string(objects + 1) + " /Root 1 0 R /Prev " + prev + " >>\nstartxref\n" +
              std::to_string(xrefAt) + "\n%%EOF\n";
    return bytes + update;
}

// Used by two cases that differ only in whether the catalog's /Perms names the signature, which
// shows that these digest entries count as a breach for a DocMDP signature alone.
const std::string kDigestReference =
    "/Reference [<< /Type /SigRef /TransformMethod /DocMDP /DigestMethod /MD5 /DigestValue <00> >>]";

// Runs each RuleCase through the fixture's Check, once for each of the two standards.
class FileStructureRules : public StandardFileChecks, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(FileStructureRules, ReportEachBreachOnce) {
    const RuleCase& c = GetParam();
    // Built once and checked under both standards, so a difference between the two results comes
    // from the rules and not from the file.
    const std::string bytes = c.file();
    for (long version : {GOPDFXSupport::kPDFA1b, GOPDFXSupport::kPDFA2b}) {
        const auto& rules = version == GOPDFXSupport::kPDFA1b ? c.part1 : c.part2;
        std::vector<int32_t> expected;
        // Turns the case's rule numbers into the message ids the visitor reports, which are
        // numbered upwards from kStrFileStructureFirst.
        for (long rule : rules) expected.push_back(int32_t(kStrFileStructureFirst + rule));
        EXPECT_EQ(Check(c.name, bytes, new GOVCheckPDFAFileStructure(version)), expected) << "version " << version;
    }
}

// Limit cases sit on or just past the boundary. A string of 70000 bytes exceeds the 65535 of
// PDF/A-1 and the 32767 of PDF/A-2, one of 40000 only the latter. 2147483648 is 2^31, one above
// the largest integer, while -2147483648 is still allowed. 8192 array elements and 4096 dictionary
// entries are each one over limits that apply to PDF/A-1 only. Faults made by text replacement
// keep the length or change bytes behind the objects, so that no cross-reference offset goes wrong
// and adds a second finding.
INSTANTIATE_TEST_SUITE_P(
    StandardFileStructure, FileStructureRules,
    ::testing::Values(
        RuleCase{"clean", [] { return OnePage().Build(); }, {}, {}},
        RuleCase{"stream keyword then CR",
                 [] { return Replace(OnePage().Build(), "stream\n0 0 1 rg", "stream\r0 0 1 rg"); },
                 {kRuleStreamKeywords},
                 {kRuleStreamKeywords}},
        RuleCase{"wrong stream length",
                 [] { return WithObject("<< /Length 5 >>\nstream\nabcdefgh\nendstream"); },
                 {kRuleStreamLength},
                 {kRuleStreamLength}},
        RuleCase{"endstream without EOL",
                 [] { return WithObject("<< /Length 4 >>\nstream\nabc endstream"); },
                 {kRuleStreamKeywords},
                 {kRuleStreamKeywords}},
        RuleCase{"obj without EOL",
                 [] { return Replace(OnePage().Build(), "3 0 obj\n", "3 0 obj "); },
                 {kRuleObjectKeywords},
                 {kRuleObjectKeywords}},
        RuleCase{"two EOLs after xref",
                 [] { return Replace(OnePage().Build(), "xref\n", "xref\n\n"); },
                 {kRuleXRefKeyword},
                 {kRuleXRefKeyword}},
        RuleCase{"two spaces in subsection header",
                 [] { return Replace(OnePage().Build(), "xref\n0 ", "xref\n0  "); },
                 {kRuleXRefKeyword},
                 {kRuleXRefKeyword}},
        RuleCase{"external stream",
                 [] { return WithObject("<< /F (data.bin) /Length 0 >>\nstream\n\nendstream"); },
                 {kRuleExternalStream},
                 {kRuleExternalStream}},
        RuleCase{"LZW stream",
                 [] { return WithObject("<< /Filter /LZWDecode /Length 2 >>\nstream\n\x80\x0B\nendstream"); },
                 {kRuleLZW},
                 {kRuleLZW}},
        RuleCase{"string of 70000 bytes",
                 [] { return WithObject("(" + Repeat("a", 70000) + ")"); },
                 {kRuleStringLength},
                 {kRuleStringLength}},
        RuleCase{"string of 40000 bytes",
                 [] { return WithObject("(" + Repeat("a", 40000) + ")"); },
                 {},
                 {kRuleStringLength}},
        RuleCase{"name of 128 bytes",
                 [] { return WithObject("/" + Repeat("N", 128)); },
                 {kRuleNameLength},
                 {kRuleNameLength}},
        RuleCase{"name of 127 bytes", [] { return WithObject("/" + Repeat("N", 127)); }, {}, {}},
        RuleCase{"integer above 2^31-1",
                 [] { return WithObject("[2147483648]"); },
                 {kRuleIntegerLimit},
                 {kRuleIntegerLimit}},
        RuleCase{"integer -2^31", [] { return WithObject("[-2147483648]"); }, {}, {}},
        RuleCase{"real above 32767", [] { return WithObject("[32767.5]"); }, {kRuleRealLimit}, {}},
        RuleCase{
            "array of 8192 elements", [] { return WithObject("[" + Repeat("0 ", 8192) + "]"); }, {kRuleArrayLimit}, {}},
        RuleCase{"dictionary of 4096 entries", [] { return WithObject(ManyKeys(4096)); }, {kRuleDictLimit}, {}},
        RuleCase{"odd hexadecimal string", [] { return WithObject("[<ABC>]"); }, {kRuleHexString}, {kRuleHexString}},
        RuleCase{"hexadecimal string with other bytes",
                 [] { return WithObject("[<AB X0>]"); },
                 {kRuleHexString},
                 {kRuleHexString}},
        RuleCase{"hexadecimal string with spaces", [] { return WithObject("<< /S <AB CD\nEF> /T (<a>) >>"); }, {}, {}},
        RuleCase{"odd hexadecimal string in the trailer",
                 [] { return Replace(OnePage().Build(), "trailer\n<<", "trailer\n<< /X <ABC>"); },
                 {kRuleHexString},
                 {kRuleHexString}},
        RuleCase{"even hexadecimal string in the trailer",
                 [] { return Replace(OnePage().Build(), "trailer\n<<", "trailer\n<< /X <AB C0>"); },
                 {},
                 {}},
        // Keywords inside strings are text, not keywords.
        RuleCase{"endobj in a string value",
                 [] { return WithObject("<< /Title (Chapter endobj one) /Alt (a\\) endobj) >>"); },
                 {},
                 {}},
        RuleCase{"endobj after a string without EOL",
                 [] {
                     // The LF before endobj becomes a space, so the length and all offsets stay as
                     // they were. The string is part of the search text so that the endobj of this
                     // object is hit and not that of an earlier one.
                     return Replace(WithObject("<< /Title (Chapter one) >>"), "(Chapter one) >>\nendobj",
                                    "(Chapter one) >> endobj");
                 },
                 {kRuleObjectKeywords},
                 {kRuleObjectKeywords}},
        RuleCase{"stream in a string of the stream dictionary",
                 [] { return WithObject("<< /T (x>> stream) /Length 4 >>\nstream\nabcd\nendstream"); },
                 {},
                 {}},
        // Data that end in a CR before LF endstream: /Length may count the CR as data.
        RuleCase{"data ending in CR before LF endstream",
                 [] { return WithObject("<< /Length 5 >>\nstream\nabcd\r\nendstream"); },
                 {},
                 {}},
        RuleCase{"CR LF before endstream not counted",
                 [] { return WithObject("<< /Length 4 >>\nstream\nabcd\r\nendstream"); },
                 {},
                 {}},
        RuleCase{"EOL before endstream counted as data",
                 [] { return WithObject("<< /Length 5 >>\nstream\nabcd\nendstream"); },
                 {kRuleStreamLength},
                 {kRuleStreamLength}},
        // An object the cross-reference table does not list stands between a stream and the
        // next listed object: its stream is not the one measured.
        RuleCase{"unlisted object after a stream",
                 [] {
                     // The body closes its own object and opens object 90, whose endobj the
                     // builder then supplies. The table lists only the first object, so a search
                     // for endstream backwards from the next listed offset would end up at the ten
                     // bytes of object 90 and not at the four of "abcd".
                     return WithObject(
                         "<< /Length 4 >>\nstream\nabcd\nendstream\nendobj\n"
                         "90 0 obj\n<< /Length 10 >>\nstream\n0123456789\nendstream");
                 },
                 {},
                 {}},
        RuleCase{"header of version 1.7", [] { return Replace(OnePage().Build(), "%PDF-1.4", "%PDF-1.7"); }, {}, {}},
        RuleCase{"header of version 1.8",
                 [] { return Replace(OnePage().Build(), "%PDF-1.4", "%PDF-1.8"); },
                 {},
                 {kRuleHeader}},
        // ISO 19005-1 asks only for the header at the start of the file; ISO 19005-2 for
        // versions 1.0 to 1.7.
        RuleCase{"header of version 2.0",
                 [] { return Replace(OnePage().Build(), "%PDF-1.4", "%PDF-2.0"); },
                 {},
                 {kRuleHeader}},
        RuleCase{"header of no version",
                 [] { return Replace(OnePage().Build(), "%PDF-1.4", "%PDF-x.y"); },
                 {kRuleHeader},
                 {kRuleHeader}},
        RuleCase{"header with text after the version",
                 [] {
                     PdfBuilder b = OnePage();
                     // Set through the builder and not by replacement, since the longer header
                     // line moves every object and the offsets have to be computed with it in
                     // place.
                     b.SetVersion("1.4 x");
                     return b.Build();
                 },
                 {},
                 {kRuleHeader}},
        RuleCase{"header ending in CR LF",
                 [] {
                     PdfBuilder b = OnePage();
                     // The CR joins the LF the builder writes after the version, which makes the
                     // header line end in CR LF.
                     b.SetVersion("1.4\r");
                     return b.Build();
                 },
                 {},
                 {}},
        // Document requirements: none in the catalog under ISO 19005-2 6.11 (PDF 1.4 knows
        // none).
        RuleCase{"catalog with requirements",
                 [] {
                     PdfBuilder b = OnePage();
                     b.SetCatalogEntries("/Requirements [<< /Type /Requirement /S /EnableJavaScripts >>]");
                     return b.Build();
                 },
                 {},
                 {kRuleRequirements}},
        // Signatures (ISO 19005-2 6.4.3): the byte range covers the file less /Contents, up
        // to the end of the revision signed; one signer in a PKCS#7 object.
        RuleCase{"signed by one signer", [] { return SignedFile(SignedData(1)); }, {}, {}},
        RuleCase{"signed, then updated incrementally",
                 [] { return WithIncrementalUpdate(SignedFile(SignedData(1))); },
                 {},
                 {}},
        RuleCase{"signed by two signers", [] { return SignedFile(SignedData(2)); }, {}, {kRuleSignatureSigners}},
        RuleCase{"signed in BER with indefinite lengths", [] { return SignedFile(SignedData(1, "-stream")); }, {}, {}},
        RuleCase{"signed data cut short",
                 [] {
                     const std::string whole = SignedData(1);
                     // Cutting 40 bytes is more than the 32 zero bytes SignedFile adds as padding.
                     // The outer length in the DER object therefore reaches 8 bytes past the end
                     // of /Contents and cannot be satisfied by the zeros.
                     return SignedFile(whole.substr(0, whole.size() - 40));
                 },
                 {},
                 {kRuleSignatureSigners}},
        RuleCase{"signature value not signed data",
                 [] { return SignedFile(Der(0x04, "raw signature bytes")); },
                 {},
                 {kRuleSignatureSigners}},
        RuleCase{"byte range short of the end",
                 [] { return SignedFile(SignedData(1), "", false, [](long long* r) { r[3] -= 10; }); },
                 {},
                 {kRuleSignatureByteRange}},
        RuleCase{"byte range leaving out more than the contents",
                 [] { return SignedFile(SignedData(1), "", false, [](long long* r) { r[1] -= 5; }); },
                 {},
                 {kRuleSignatureByteRange}},
        // DocMDP (ISO 19005-2 6.1.12): no digest entries in the signature references.
        RuleCase{"DocMDP without digest entries",
                 [] {
                     // The counterpart of kDigestReference: also a DocMDP reference named by
                     // /Perms, but with neither /DigestMethod nor /DigestValue.
                     return SignedFile(SignedData(1),
                                       "/Reference [<< /Type /SigRef /TransformMethod /DocMDP "
                                       "/TransformParams << /Type /TransformParams /P 2 /V /1.2 >> >>]",
                                       true);
                 },
                 {},
                 {}},
        RuleCase{"DocMDP with digest entries",
                 [] { return SignedFile(SignedData(1), kDigestReference, true); },
                 {},
                 {kRuleDocMDPDigest}},
        // Cross-reference streams: not in PDF/A-1 (ISO 19005-1 6.1.4, on PDF 1.4).
        RuleCase{"cross-reference stream",
                 [] { return WithCrossReferenceStream(OnePage().Build(), true, false); },
                 {kRuleXRefStream},
                 {}},
        RuleCase{"digest entries without DocMDP",
                 [] { return SignedFile(SignedData(1), kDigestReference, false); },
                 {},
                 {}}),
    ParamCaseName());

// A cross-reference offset that points elsewhere: the table is rebuilt on open, and the
// check says so.
TEST_F(StandardFileChecks, RebuiltCrossReferenceTableIsReported) {
    std::string bytes = OnePage().Build();
    const size_t xref = bytes.find("xref\n");
    // Object 0's entry is a free one ending in f, so the first entry ending in n belongs to object
    // 1. The match begins at the space behind the ten-digit offset.
    const size_t entry = bytes.find(" 00000 n \n", xref);  // object 1's entry
    ASSERT_NE(entry, std::string::npos);
    // Goes back over the ten digits and writes ten others, so nothing moves. Offset 3 lies inside
    // the "%PDF-" header, where no object can start.
    bytes.replace(entry - 10, 10, "0000000003");
    const auto ids = Check("xrefoffset", bytes, new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b));
    EXPECT_EQ(ids, std::vector<int32_t>{int32_t(kStrFileStructureFirst + kRuleXRefOffset)});
}

// Objects kept in an object stream are judged as the stream's data write them: the PDF library
// packs a file's objects into an uncompressed object stream, and the hexadecimal string of one
// of them is then written with an odd count of digits or with a byte that is no digit.
TEST_F(StandardFileChecks, HexadecimalStringsInsideObjectStreams) {
    // Skips the test where the tool is absent, so its lack does not count as a failure.
    if (!HasTestTool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    PdfBuilder b = OnePage();
    b.SetCatalogEntries("/Extra " + std::to_string(b.AddObject("[<ABCDEF01>]")) + " 0 R");
    const std::string plain = ::testing::TempDir() + "stdvis_objstm_plain.pdf";
    const std::string packed = ::testing::TempDir() + "stdvis_objstm_packed.pdf";
    ASSERT_TRUE(PdfBuilder::WriteFile(plain, b.Build()));
    // With --qdf the streams are left uncompressed, so the string inside the object stream can be
    // found and changed as plain text.
    RunTestCommand("qpdf --qdf --object-streams=generate " + ShellQuote(plain) + " " + ShellQuote(packed));
    const std::string bytes = PdfBuilder::ReadFile(packed);
    // These two checks make sure the file has the form the test depends on: an object stream is
    // there, and the string is written in hexadecimal with lower-case digits.
    ASSERT_NE(bytes.find("/ObjStm"), std::string::npos);
    ASSERT_NE(bytes.find("<abcdef01>"), std::string::npos);
    // The length must not change, because the object stream holds the offsets of its objects and a
    // /Length. The odd case therefore puts a space in place of the last digit, which leaves seven
    // digits.
    const struct Case {
        const char* name;
        const char* written;  // the string as the object stream holds it, of the same length
        bool breach;
    } cases[] = {{"even", "<abcdef01>", false}, {"odd", "<abcdef0 >", true}, {"other byte", "<abcdef0x>", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ids = Check(std::string("objstm_") + c.name, Replace(bytes, "<abcdef01>", c.written),
                               new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b));
        // Only findings of the hexadecimal rule are counted, so anything else the visitor may say
        // about the repacked file does not affect the result.
        const auto hex = std::count(ids.begin(), ids.end(), int32_t(kStrFileStructureFirst + kRuleHexString));
        EXPECT_EQ(hex, c.breach ? 1 : 0);
    }
}

// Cross-reference streams: one that does not list itself is sound (the PDF library remarks on
// its /Size, which is right); an offset that points elsewhere is a fault. Judged by the
// file-structure rules and by the document's damaged flag.
TEST_F(StandardFileChecks, CrossReferenceStreamsAreJudgedOnWhatTheFileHolds) {
    const struct {
        const char* name;
        bool listsItself, wrongOffset;
        bool fault;
    } cases[] = {
        {"xrefstm listing itself", true, false, false},
        {"xrefstm not in its own Index", false, false, false},
        {"xrefstm with a wrong offset", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two flags are passed on to the helper that replaces the table by a stream, so the
        // three files hold the same page and differ only in their cross-reference data.
        const std::string bytes = WithCrossReferenceStream(OnePage().Build(), c.listsItself, c.wrongOffset);
        const auto structure = Check(c.name, bytes, new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b));
        EXPECT_EQ(structure, c.fault ? std::vector<int32_t>{int32_t(kStrFileStructureFirst + kRuleXRefOffset)}
                                     : std::vector<int32_t>{});
        // The damaged flag is asked on the same bytes to show that both checks agree: the file
        // that lacks its own entry raises neither, the wrong offset raises both.
        std::vector<const GrLoggedValues*> logged;
        const auto damaged =
            Check(c.name, bytes, new GOVCheckDocumentFlags(GOVCheckDocumentFlags::kDamaged, true), &logged);
        EXPECT_EQ(damaged, c.fault ? std::vector<int32_t>{kStrDocumentFlag} : std::vector<int32_t>{});
        // The detail names the file as the job knows it, not the folder it was read from.
        if (c.fault && !logged.empty() && logged[0]->GetValue("Details")) {
            const std::string detail = logged[0]->GetValue("Details")->GetString().GetUTF8();
            EXPECT_NE(detail.find(std::string("stdvis_") + c.name + ".pdf"), std::string::npos) << detail;
            EXPECT_EQ(detail.find(::testing::TempDir()), std::string::npos) << detail;
        }
    }
}

// In a run that writes the document anew, faults of the input's bytes that the save does not
// carry over are not judged; what the save writes is.
TEST_F(StandardFileChecks, FileWrittenAnewIsJudgedAsWritten) {
    const std::string clean = OnePage().Build();
    // Each row gives the findings for both ways of judging. A wrong /Length, odd hexadecimal
    // digits and bytes outside the document go away in a save; an LZW filter and the header's
    // version are carried over. The signed file goes the other way: it has no finding as input and
    // one as written anew.
    const struct {
        const char* name;
        std::string bytes;
        std::function<GOVisitorBase*()> visitor;
        // Asks for the binary comment to be written on save. The two rows without the comment
        // differ only in this, and only the written result changes.
        bool binaryCommentOnSave;
        std::vector<int32_t> input, written;  // findings on the input's bytes, as written anew
    } cases[] = {
        {"header garbage", "JUNK\n" + clean, [] { return new GOVCheckHeaderGarbage; }, false,
         {kStrHeaderGarbage}, {}},
        {"trailing garbage", clean + "tail", [] { return new GOVCheckTrailingGarbage; }, false,
         {kStrTrailingGarbage}, {}},
        {"wrong stream length", WithObject("<< /Length 5 >>\nstream\nabcdefgh\nendstream"),
         [] { return new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b); }, false,
         {int32_t(kStrFileStructureFirst + kRuleStreamLength)}, {}},
        {"odd hexadecimal string", WithObject("[<ABC>]"),
         [] { return new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b); }, false,
         {int32_t(kStrFileStructureFirst + kRuleHexString)}, {}},
        {"LZW stream", WithObject("<< /Filter /LZWDecode /Length 2 >>\nstream\n\x80\x0B\nendstream"),
         [] { return new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b); }, false,
         {int32_t(kStrFileStructureFirst + kRuleLZW)}, {int32_t(kStrFileStructureFirst + kRuleLZW)}},
        {"header of version 2.0", Replace(clean, "%PDF-1.4", "%PDF-2.0"),
         [] { return new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b); }, false,
         {int32_t(kStrFileStructureFirst + kRuleHeader)}, {int32_t(kStrFileStructureFirst + kRuleHeader)}},
        {"no binary comment", Replace(clean, "%\xE2\xE3\xCF\xD3\n", ""),
         [] { return new GOVCheckHighASCIIBytesInHeader; }, false, {kStrHighASCIIBytesMissing},
         {kStrHighASCIIBytesMissing}},
        {"no binary comment, written with one", Replace(clean, "%\xE2\xE3\xCF\xD3\n", ""),
         [] { return new GOVCheckHighASCIIBytesInHeader; }, true, {kStrHighASCIIBytesMissing}, {}},
        // A save anew moves every byte: no signature's byte range covers the written file.
        {"signed file", SignedFile(SignedData(1)),
         [] { return new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b); }, false, {},
         {int32_t(kStrFileStructureFirst + kRuleSignatureByteRange)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "stdvis_anew.pdf";
        ASSERT_TRUE(PdfBuilder::WriteFile(path, c.bytes));
        // The file is opened again for each pass, so the marks set on one document cannot carry
        // over into the next.
        for (bool anew : {false, true}) {
            GODocument doc{GPathName(path)};
            // Nothing is saved in this test: the mark alone tells the visitors whether to judge
            // the bytes read or what a save would write.
            GASetSavedAnew(doc.GetGADoc(), anew);
            // Set in both passes. The input pass still expects the missing comment to be reported,
            // so the option must have no effect on judging the file as read.
            if (c.binaryCommentOnSave) GASetBinaryCommentOnSave(doc.GetGADoc(), true);
            GOVTable table;
            table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
            table.Append(c.visitor());
            // Both passes compare against the same row, and the message tells which of the two
            // went wrong.
            EXPECT_EQ(RunVisitorTable(table, doc), anew ? c.written : c.input) << (anew ? "written anew" : "input");
        }
    }
}

// A linearized file (qpdf linearizes it) whose first-page trailer names another /ID than its
// last trailer breaks ISO 19005-1 6.1.3; ISO 19005-2 asks nothing of it.
TEST_F(StandardFileChecks, LinearizedFileIdentifiersAreCompared) {
    RequireTools("qpdf");
    const std::string plain = ::testing::TempDir() + "stdvis_unlinearized.pdf";
    const std::string linearized = ::testing::TempDir() + "stdvis_linearized.pdf";
    ASSERT_TRUE(OnePage().WriteTo(plain));
    // Object streams are disabled so that the file has plain trailers whose /ID can be found as
    // text. The line end before endstream satisfies the stream keyword rule, which would otherwise
    // add findings to the case that expects none, and --static-id makes the identifier the same in
    // each run.
    RunTestCommand("qpdf --linearize --object-streams=disable --newline-before-endstream --static-id -- " + ShellQuote(plain) + " " +
                   ShellQuote(linearized));
    const std::string same = PdfBuilder::ReadFile(linearized);
    ASSERT_NE(same.find("/Linearized"), std::string::npos);
    // The first /ID in the file is the first-page trailer's: one digit of it changed.
    const size_t id = same.find("/ID [<");
    ASSERT_NE(id, std::string::npos);
    std::string differ = same;
    // "/ID [<" is six characters long, so this is the first hexadecimal digit. A 0 becomes 1 and
    // anything else becomes 0, so the digit differs whatever it was, while the file keeps its
    // length and its offsets.
    differ[id + 6] = differ[id + 6] == '0' ? '1' : '0';
    const int32_t rule = int32_t(kStrFileStructureFirst + kRuleLinearizedID);
    // The unchanged file serves as the control: it shows that linearization by itself breaks
    // neither standard, so the one finding comes from the changed digit.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int32_t> part1, part2;
    } cases[] = {
        {"same identifiers", same, {}, {}},
        {"first-page identifier differs", differ, {rule}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check("linearized", c.bytes, new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA1b)), c.part1);
        EXPECT_EQ(Check("linearized", c.bytes, new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b)), c.part2);
    }
}

// An encrypted file (qpdf encrypts it) breaks the encryption rule.
TEST_F(StandardFileChecks, EncryptionIsReported) {
    RequireTools("qpdf");
    const std::string plain = ::testing::TempDir() + "stdvis_plain.pdf";
    const std::string encrypted = ::testing::TempDir() + "stdvis_encrypted.pdf";
    ASSERT_TRUE(OnePage().WriteTo(plain));
    // The user password is empty, so the file is encrypted and can still be opened without asking
    // for one.
    RunTestCommand("qpdf --encrypt '' owner 128 --use-aes=y -- " + ShellQuote(plain) + " " + ShellQuote(encrypted));
    const auto ids =
        Check("encrypted", PdfBuilder::ReadFile(encrypted), new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b));
    // Looks for the rule among the findings and does not compare the whole list, so other rules
    // may report on the encrypted file as well.
    EXPECT_NE(std::find(ids.begin(), ids.end(), int32_t(kStrFileStructureFirst + kRuleEncryption)), ids.end());
}

// Ghostscript's PDF/A-2b files keep every rule.
TEST_F(StandardFileChecks, GhostscriptPDFAFileKeepsTheRules) {
    RequireTools("gs");
    const std::string ps = ::testing::TempDir() + "stdvis_gs.ps";
    const std::string pdf = ::testing::TempDir() + "stdvis_gs_pdfa.pdf";
    ASSERT_TRUE(PdfBuilder::WriteFile(ps, "%!PS\n0 0 1 setrgbcolor 72 72 200 100 rectfill showpage\n"));
    RunTestCommand(
        "gs -q -dNOPAUSE -dBATCH -dSAFER -dPDFA=2 -dPDFACompatibilityPolicy=1 "
        "-sColorConversionStrategy=RGB -sDEVICE=pdfwrite -sOutputFile=" +
        ShellQuote(pdf) + " " + ShellQuote(ps) + " 2>&1");
    const std::string bytes = PdfBuilder::ReadFile(pdf);
    // The result of the command is not looked at, so this is where a failed conversion shows; the
    // checks below would have no file to judge.
    ASSERT_FALSE(bytes.empty());
    for (GOVisitorBase* v : std::initializer_list<GOVisitorBase*>{
             new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA2b), new GOVCheckHeaderGarbage,
             new GOVCheckHighASCIIBytesInHeader, new GOVCheckTrailingGarbage,
             new GOVCheckNameEncoding(GOVCheckNameEncoding::kDictionaryKeys),
             new GOVCheckNameEncoding(GOVCheckNameEncoding::kNameValues),
             new GOVCheckNameEncoding(GOVCheckNameEncoding::kTextStrings),
             new GOVCheckPDFXStreamFilters(GOPDFXSupport::kPDFAPart2Rules)}) {
        // Read before the visitor is handed to Check, as it is not to be used afterwards.
        const std::string title = v->GetTitle().GetUTF8();
        EXPECT_EQ(Check("gs", bytes, v), std::vector<int32_t>{}) << title;
    }
}

// Names and texts by kind: which kinds report the object.
struct EncodingCase {
    const char* name;
    // The object's PDF syntax, which WithObject puts into the document. A number sign followed by
    // two digits in a name stands for one byte.
    const char* body;
    // Whether the check of that kind reports the object; the three are independent, so a case also
    // shows that the other two kinds stay silent.
    bool keys, values, texts;
};

// Checks one EncodingCase for all three kinds of text.
class NameEncodings : public StandardFileChecks, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(NameEncodings, ReportTheKindThatIsBroken) {
    const EncodingCase& c = GetParam();
    const std::string bytes = WithObject(c.body);
    // The order is that of the kinds 0, 1 and 2 in the loop below, which index this array.
    // Reordering one without the other would compare the wrong pairs.
    const bool expected[] = {c.keys, c.values, c.texts};
    for (long kind : {0L, 1L, 2L}) {
        std::vector<const GrLoggedValues*> logged;
        const auto ids = Check(c.name, bytes, new GOVCheckNameEncoding(kind), &logged);
        // A broken object gives one finding for its kind and no more, whatever the message id.
        EXPECT_EQ(ids.size(), expected[kind] ? 1u : 0u) << "kind " << kind;
    }
}

// C3 opens a two-byte UTF-8 sequence: C3 A9 is complete, C3 followed by "V" or by the end of the
// string is not. FF occurs nowhere in UTF-8, and C0 AF is an overlong form of the slash. After the
// mark FEFF, D800 is half a surrogate pair, D83D DE00 a whole one, and 00 41 00 an odd number of
// bytes. E9 E8 carries no mark, so it is read as PDFDocEncoding, where both bytes are characters.
INSTANTIATE_TEST_SUITE_P(
    StandardFileStructure, NameEncodings,
    ::testing::Values(EncodingCase{"plain", "<< /Key /Value /T (text) >>", false, false, false},
                      EncodingCase{"UTF-8 name", "<< /Caf#C3#A9 /Na#C3#AFve >>", false, false, false},
                      EncodingCase{"bad key", "<< /Bad#FFKey 1 >>", true, false, false},
                      EncodingCase{"bad value", "<< /K /Bad#C3Value >>", false, true, false},
                      EncodingCase{"bad value in array", "[/Ok /Over#C0#AFlong]", false, true, false},
                      EncodingCase{"lone surrogate", "<< /T <FEFFD800> >>", false, false, true},
                      EncodingCase{"odd UTF-16", "<< /T <FEFF0041 00> >>", false, false, true},
                      EncodingCase{"valid UTF-16", "<< /T <FEFFD83DDE00> >>", false, false, false},
                      EncodingCase{"bad UTF-8 text", "<< /T <EFBBBFC3> >>", false, false, true},
                      EncodingCase{"PDFDoc text with high bytes", "<< /T <E9E8> >>", false, false, false}),
    ParamCaseName());

// Stream filters by standard version: LZW only for PDF/X-4 and PDF/A, external data always.
TEST_F(StandardFileChecks, StreamFiltersByVersion) {
    // LZW stands second in the filter array, so a check that looked only at the first filter would
    // miss it.
    const std::string lzw = WithObject("<< /Filter [/ASCIIHexDecode /LZWDecode] /Length 2 >>\nstream\n80\nendstream");
    const std::string external = WithObject("<< /F (data.bin) /Length 0 >>\nstream\n\nendstream");
    // Runs one step past the known versions at both ends. The LZW result changes with the version,
    // while the external stream has to be reported for each value, those outside included.
    for (long v = -1; v <= 8; ++v) {
        const bool lzwForbidden = v == 4 || v == 5 || v == 6 || v == 7;
        std::vector<const GrLoggedValues*> logged;
        const auto ids = Check("lzw", lzw, new GOVCheckPDFXStreamFilters(v), &logged);
        EXPECT_EQ(ids, lzwForbidden ? std::vector<int32_t>{kStrStreamFilterLZW} : std::vector<int32_t>{}) << v;
        if (!logged.empty()) {
            // The value lists the whole filter chain in its order, joined by spaces, and not just
            // the filter at fault.
            EXPECT_EQ(logged[0]->GetValue("Filters")->GetString().GetUTF8(), "/ASCIIHexDecode /LZWDecode");
        }
        EXPECT_EQ(Check("external", external, new GOVCheckPDFXStreamFilters(v)),
                  std::vector<int32_t>{kStrStreamExternal})
            << v;
    }
}

// Damaged and hostile files: every check of this family runs to its end on them.
TEST_F(StandardFileChecks, DamagedFilesAreCheckedWithoutFailing) {
    auto files = HostilePdfs::AllWithGoodLast();
    const std::string good = OnePage().Build();
    // The cuts fall in the first half, in the middle and close to the end, where at least the
    // closing %%EOF line is lost.
    for (size_t cut : {good.size() / 3, good.size() / 2, good.size() - 30})
        files.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
    size_t checked = 0;
    for (const auto& [name, bytes] : files) {
        const std::string path = ::testing::TempDir() + "stdvis_damaged.pdf";
        ASSERT_TRUE(PdfBuilder::WriteFile(path, bytes));
        std::unique_ptr<GODocument> doc;
        // Only a GException on opening counts as a refusal and moves on to the next file; any
        // other exception leaves the loop and fails the test.
        try {
            doc = std::make_unique<GODocument>(GPathName(path));
        } catch (const GException&) {
            continue;  // refused on open, as it should be
        }
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        // All visitors go into one table and run over one opened document, so each also has to
        // cope with what the ones before it have made the document load.
        for (GOVisitorBase* v : std::initializer_list<GOVisitorBase*>{
                 new GOVCheckHeaderGarbage, new GOVCheckHighASCIIBytesInHeader, new GOVCheckTrailingGarbage,
                 new GOVCheckPDFAFileStructure(GOPDFXSupport::kPDFA1b), new GOVCheckNameEncoding(0),
                 new GOVCheckNameEncoding(1), new GOVCheckNameEncoding(2), new GOVCheckPDFXStreamFilters(4),
                 new GOVCheckMetadataPresent, new GOVCheckMetadataWellFormed, new GOVCheckMetadataType,
                 new GOVCheckMetadataFilter, new GOVCheckMetadataDate, new GOVCheckDeprecatedXMPAttr,
                 new GOVCheckFontMetadata, new GOVCheckMetadataConsistent(true, 0, false), new GOVCheckPDFX4XMPPrefixes,
                 new GOVCheckPDFAXMPSchemas(7), new GOVCheckPDFAVersionKey(3)})
            table.Append(v);
        GrReportDatabase database;
        GOVDocModelAccess access(*doc);
        GOVRun run(table, access, GOVScope(), &database);
        // A throw is recorded under the file's name and the loop goes on, so one bad file does not
        // hide the others. The findings themselves are not compared.
        EXPECT_NO_THROW(run.Execute()) << name;
        ++checked;
    }
    // Keeps the test from passing when nearly all files are refused on open, in which case the
    // checks would hardly have run.
    EXPECT_GE(checked, 4u);  // the good document and the cut ones open (repaired)
}

// A document read from memory is checked on the bytes it holds.
TEST_F(StandardFileChecks, DocumentFromMemoryIsCheckedOnItsBytes) {
    for (bool damaged : {false, true}) {
        // Both ends of the bytes are spoiled at once, so a single run covers the header check and
        // the trailing check.
        const std::string bytes = (damaged ? "JUNK" : "") + OnePage().Build() + (damaged ? "tail" : "");
        GADoc memory;
        memory.OpenFromMemory(GBuffer(bytes), GString("memory"));
        GODocument doc(memory, true);
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVCheckHeaderGarbage);
        table.Append(new GOVCheckTrailingGarbage);
        const std::vector<int32_t> ids = RunVisitorTable(table, doc);
        // The header finding comes first because its check stands first in the table.
        const std::vector<int32_t> expected =
            damaged ? std::vector<int32_t>{kStrHeaderGarbage, kStrTrailingGarbage} : std::vector<int32_t>{};
        EXPECT_EQ(ids, expected);
    }
}

// Every finding marks the standard's shared verdict; a clean file leaves it alone.
TEST_F(StandardFileChecks, FindingsMarkTheSharedVerdict) {
    for (bool damaged : {false, true}) {
        // The test keeps its own hold on the shared flag, which lets it read the verdict after the
        // visitor has been handed over and run.
        GSmartPtr<bool> failed(new bool(false));
        auto* check = new GOVCheckTrailingGarbage;
        // Must come before Check, which runs the visitor at once.
        check->SetSharedPDFXCheckStatus(failed);
        std::string bytes = OnePage().Build();
        if (damaged) bytes += "tail";
        Check("verdict", bytes, check);
        // Starting from false, the flag has to turn true for the damaged file and remain false for
        // the clean one, so both directions are covered.
        EXPECT_EQ(*failed, damaged);
    }
}

}  // namespace stdvis_structure
