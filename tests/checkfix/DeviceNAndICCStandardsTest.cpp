// The DeviceN, NChannel, ICC-version and output-intent colour checks and selections of the
// print and archive standards, run over PDFs built here; outside tools judge what a fix
// after the selection wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <lcms2.h>

#include "FixRunSupport.h"
#include "GOPDFXSupport.h"
#include "GOVColorStandardsIDs.h"
#include "GOVDeviceNVisitors.h"
#include "GOVICCStandardVisitors.h"
#include "GOVICCTagVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "IccTestSupport.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace fs = std::filesystem;

namespace {

// Directory holding default_cmyk.icc and ps_cmyk.icc, which the ICC tests read. These tests
// therefore depend on the profiles being installed on the machine.
const fs::path kGhostscriptIcc = "/usr/share/color/icc/ghostscript";

// Returns the whole profile as bytes. The leaf is joined to the directory with the path operator,
// so it must be a bare file name; an absolute path would replace the directory.
std::string ReadIcc(const char* leaf) {
    return PdfBuilder::ReadFile((kGhostscriptIcc / leaf).string());
}

// An sRGB profile written by lcms2 with the given version in its header.
std::string SRGBBytes(double version) {
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    // The version has to be set before saving, because lcms2 writes it into the header while it
    // serialises the profile.
    cmsSetProfileVersion(h, version);
    cmsUInt32Number size = 0;
    // With a null buffer lcms2 only computes the size needed. The string is then allocated to that
    // size and the second call fills it.
    cmsSaveProfileToMem(h, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(h, bytes.data(), &size);
    cmsCloseProfile(h);
    return bytes;
}

// The same profile with another version in its header (major, minor and bugfix nibbles).
std::string WithVersion(std::string bytes, int major, int minorNibbles) {
    // Bytes 8 and 9 of an ICC header hold the version: the major number, then minor and bugfix as
    // one nibble each. For example 4 and 0x20 give 4.2.0. The input must be at least ten bytes
    // long, and the tags of the profile stay as they were.
    bytes[8] = char(major);
    bytes[9] = char(minorNibbles);
    return bytes;
}

// A PostScript function from n tints to CMYK (black), for tint transforms.
std::string TintFunction(PdfBuilder& pdf, int inputs) {
    // Builds one domain pair and one pop for each input, so the tints are discarded and the result
    // is constant. Two inputs give the domain "0 1 0 1" and the program "{ pop pop 0 0 0 1 }",
    // which leaves exactly the four values the range asks for.
    std::string domain, body;
    for (int i = 0; i < inputs; ++i) {
        domain += "0 1 ";
        body += "pop ";
    }
    // The function becomes a stream object of its own and the caller gets a reference such as "5 0
    // R", ready to be pasted into a colour space array.
    return std::to_string(pdf.AddStream("/FunctionType 4 /Domain [" + domain + "] /Range [0 1 0 1 0 1 0 1]",
                                        "{ " + body + "0 0 0 1 }")) +
           " 0 R";
}

// Fixture that builds small PDFs in a scratch folder and runs visitors over them. The builders
// return the path of the written file, which the tests then hand to Ids or Run. Files are told
// apart by leaf name alone, so a test that writes several must give each its own.
class DeviceNAndICCStandards : public FixRunTest {
protected:
    std::string Path(const std::string& leaf) const { return (fDir.Path() / leaf).string(); }

    // One page filling two squares in a DeviceN space [/DeviceN names /DeviceCMYK tint
    // attributes] (an indirect object; no attributes when the text is empty).
    std::string DeviceNPdf(const std::string& leaf, const std::vector<std::string>& names,
                           const std::string& attributes) {
        PdfBuilder pdf;
        std::string list, tints;
        // The names go into the PDF straight after a slash, so they must be plain PDF names
        // without blanks or delimiters. One tint is added per name, since sc needs as many
        // operands as the space has colorants.
        for (const std::string& name : names) {
            list += "/" + name + " ";
            tints += "0.5 ";
        }
        // A complete Separation space that stands in for the marker SEP in the attributes. It
        // takes a one-input function, as a Separation has a single tint.
        const std::string separation = "[/Separation /Spot1 /DeviceCMYK " + TintFunction(pdf, 1) + "]";
        std::string attrs = attributes;
        // Replaces each SEP and searches again from the start. The loop ends because the inserted
        // text does not contain SEP itself: the search is case-sensitive, so "/Separation" does
        // not match.
        for (size_t at; (at = attrs.find("SEP")) != std::string::npos;) attrs.replace(at, 3, separation);
        // The function for the tint transform is added while the argument is being built, so its
        // object exists before the array that refers to it. Its input count must equal the number
        // of names. Empty attributes simply leave the array with four elements.
        const int space = pdf.AddObject("[/DeviceN [" + list + "] /DeviceCMYK " + TintFunction(pdf, int(names.size())) +
                                        " " + attrs + "]");
        // Both squares are painted in the same indirect space, so a check that reported per
        // painted object instead of per space would give two findings where the cases expect one.
        pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /CS0 " + std::to_string(space) + " 0 R >> >>",
                    "/CS0 cs " + tints + "sc 10 10 50 50 re f 100 100 50 50 re f");
        const std::string path = Path(leaf);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed write is
        // recorded here and the path is still returned.
        EXPECT_TRUE(pdf.WriteTo(path));
        return path;
    }

    // One page filling a square in each given ICC-based space (profile bytes, /N), with an
    // output intent of the subtype whose destination profile is `intent` (none when empty).
    std::string IccPdf(const std::string& leaf, const std::vector<std::pair<std::string, int>>& profiles,
                       const std::string& intent, const std::string& subtype = "/GTS_PDFX",
                       const std::string& identifier = "Custom") {
        PdfBuilder pdf;
        std::string spaces, content;
        // Profile i becomes the resource /CSi and one square painted in it. The squares start at x
        // = 10 + 20i and are 15 wide, so they do not overlap: the second covers 30 to 45. Findings
        // on painted objects follow this order.
        for (size_t i = 0; i < profiles.size(); ++i) {
            const int stream = pdf.AddStream("/N " + std::to_string(profiles[i].second), profiles[i].first);
            spaces += "/CS" + std::to_string(i) + " [/ICCBased " + std::to_string(stream) + " 0 R] ";
            std::string values;
            // sc takes one operand per component, so the given /N decides how many values are
            // written; it must fit the colour space of the profile.
            for (int c = 0; c < profiles[i].second; ++c) values += "0.5 ";
            content +=
                "/CS" + std::to_string(i) + " cs " + values + "sc " + std::to_string(10 + 20 * i) + " 10 15 15 re f\n";
        }
        // An output intent is written when there are profile bytes or when the identifier is not
        // the default. This allows an intent that only names a registered condition, while empty
        // bytes with "Custom" give a document without any output intent.
        if (!intent.empty() || identifier != "Custom") {
            std::string dest;
            // Bytes 16 to 19 of an ICC header name the colour space, padded with a blank as in
            // "RGB ". From them /N becomes 3 or 1; other values, and bytes too short to hold the
            // field, count as four components.
            const std::string space = intent.size() > 20 ? intent.substr(16, 4) : std::string();
            const std::string n = space == "RGB " ? "3" : space == "GRAY" ? "1" : "4";
            // The key is left out without profile bytes, so the intent then has no destination
            // profile at all rather than an empty stream.
            if (!intent.empty())
                dest = " /DestOutputProfile " + std::to_string(pdf.AddStream("/N " + n, intent)) + " 0 R";
            pdf.SetCatalogEntries("/OutputIntents [<< /Type /OutputIntent /S " + subtype +
                                  " /OutputConditionIdentifier (" + identifier + ")" + dest + " >>]");
        }
        pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << " + spaces + ">> >>", content);
        const std::string path = Path(leaf);
        EXPECT_TRUE(pdf.WriteTo(path));
        return path;
    }

    // Runs one check over the document after a selection of everything and returns the ids of its
    // findings in order. Callers allocate a new visitor for each call and do not touch it
    // afterwards.
    std::vector<int32_t> Ids(const std::string& path, GOVisitorBase* check) {
        std::vector<int32_t> ids = IdsAfterSelectingAll(path, {check});
        return ids;
    }

    // Holds the PDFs of one test. GoogleTest constructs the fixture anew for each test, so equal
    // leaf names in different tests belong to different fixture objects.
    ScratchFolder fDir{"devicen"};
};

// NChannel attributes that satisfy the checks: four components for DeviceCMYK, solidities between
// 0 and 1, a printing order naming both colorants, and a dot gain function with one output. SEP is
// filled in by DeviceNPdf. The faulty cases search for exact pieces of this text, so a change of
// spelling or spacing here must be repeated in their Replace calls.
const char* const kCleanNChannel =
    "<< /Subtype /NChannel /Colorants << /Spot1 SEP >> "
    "/Process << /ColorSpace /DeviceCMYK /Components [/Cyan /Magenta /Yellow /Black] >> "
    "/MixingHints << /Solidities << /Spot1 0.5 /Default 0 >> /PrintingOrder [/Cyan /Spot1] "
    "/DotGain << /Spot1 << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >>";

// One row of the DeviceN table: the colorant names and attributes for the PDF, the check to run,
// and the ids it must report, in order.
struct DeviceNCase {
    const char* name;
    std::vector<std::string> names;
    std::string attributes;
    // A factory rather than a visitor, so each row runs a newly made check that carries no state
    // over from another row.
    std::function<GOVStandardCheck*()> check;
    std::vector<int32_t> expected;
};

// Changes the first occurrence only. When the piece is not found the text comes back unchanged, so
// a misspelt piece would run its case on sound attributes and show up as a missing finding.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Runs the table of DeviceN cases, each on a PDF of its own. The ids are compared as a whole list,
// so an extra finding, or the same one reported for the second square too, fails the case.
TEST_F(DeviceNAndICCStandards, DeviceNChecksFindOneFaultEachAndEachSpaceOnce) {
    auto colorants = [] { return new GOVCheckDeviceNColorants; };
    auto process = [] { return new GOVCheckDeviceNProcessCS; };
    auto solidities = [] { return new GOVCheckSolidities; };
    auto order = [] { return new GOVCheckPrintingOrder; };
    auto dotGain = [] {
        // Limited to NChannel spaces. The last case relies on this: it has the two-output dot gain
        // fault but the subtype /DeviceN, and must give no finding.
        return new GOVCheckDeviceNAttr(GOVCheckDeviceNAttr::kNChannel, GOVCheckDeviceNAttr::kDotGain);
    };
    auto nchannel = [] { return new GOVCheckNChannel; };
    const std::vector<std::string> cyanSpot{"Cyan", "Spot1"};
    const std::string clean = kCleanNChannel;
    std::vector<std::string> many;
    // Ink1 to Ink33 is one colorant more than 32. The names are neither process colorants nor
    // described by attributes, so the case expects the missing-colorant finding as well as the one
    // for the count.
    for (int i = 1; i <= 33; ++i) many.push_back("Ink" + std::to_string(i));
    // Most faulty rows alter a single piece of the sound attributes, which ties the finding to
    // that piece. "component named twice", for instance, turns /Black into /Cyan: the count still
    // fits DeviceCMYK, so only the repetition can be at fault.
    const std::vector<DeviceNCase> cases = {
        // A sound NChannel space passes every check but the one for NChannel itself.
        {"clean colorants", cyanSpot, clean, colorants, {}},
        {"clean process", cyanSpot, clean, process, {}},
        {"clean solidities", cyanSpot, clean, solidities, {}},
        {"clean order", cyanSpot, clean, order, {}},
        {"clean dot gain", cyanSpot, clean, dotGain, {}},
        {"nchannel used", cyanSpot, clean, nchannel, {kStrNChannelUsed}},
        {"plain devicen is no nchannel", cyanSpot, "", nchannel, {}},
        // Colorants.
        {"spot without colorant", cyanSpot, Replace(clean, "/Spot1 SEP", ""), colorants, {kStrDeviceNColorantMissing}},
        {"plain spots without attributes", {"Spot1", "Spot2"}, "", colorants, {kStrDeviceNColorantMissing}},
        {"process names need no colorant", {"Cyan", "Magenta"}, "", colorants, {}},
        {"colorant entry no separation",
         cyanSpot,
         Replace(clean, "/Spot1 SEP", "/Spot1 /DeviceCMYK"),
         colorants,
         {kStrDeviceNColorantEntryBad}},
        {"more than 32 colorants", many, "", colorants, {kStrDeviceNColorantMissing, kStrDeviceNTooManyColorants}},
        // Process.
        {"nchannel process names without process",
         cyanSpot,
         Replace(clean, "/Process << /ColorSpace /DeviceCMYK /Components [/Cyan /Magenta /Yellow /Black] >>", ""),
         process,
         {kStrDeviceNProcessMissing}},
        {"process without components",
         cyanSpot,
         Replace(clean, "/Components [/Cyan /Magenta /Yellow /Black]", ""),
         process,
         {kStrDeviceNProcessIncomplete}},
        {"process space a pattern",
         cyanSpot,
         Replace(clean, "/ColorSpace /DeviceCMYK", "/ColorSpace /Pattern"),
         process,
         {kStrDeviceNProcessSpaceBad}},
        {"three components for cmyk",
         cyanSpot,
         Replace(clean, "/Yellow /Black]", "/Yellow]"),
         process,
         {kStrDeviceNProcessComponentsBad}},
        {"component named twice",
         cyanSpot,
         Replace(clean, "/Yellow /Black]", "/Yellow /Cyan]"),
         process,
         {kStrDeviceNProcessComponentsBad}},
        // Solidities.
        {"solidity above one",
         cyanSpot,
         Replace(clean, "/Spot1 0.5", "/Spot1 1.5"),
         solidities,
         {kStrSolidityOutOfRange}},
        {"solidity of an unknown colorant",
         cyanSpot,
         Replace(clean, "/Default 0", "/Spot9 0.2"),
         solidities,
         {kStrSolidityUnknownColorant}},
        {"solidities no dictionary",
         cyanSpot,
         Replace(clean, "<< /Spot1 0.5 /Default 0 >>", "[0.5]"),
         solidities,
         {kStrSolidityNotDictionary}},
        // Printing order.
        {"solidities without order",
         cyanSpot,
         Replace(clean, "/PrintingOrder [/Cyan /Spot1]", ""),
         order,
         {kStrPrintingOrderMissing}},
        {"order lacks a colorant",
         cyanSpot,
         Replace(clean, "[/Cyan /Spot1]", "[/Cyan]"),
         order,
         {kStrPrintingOrderColorantMissing}},
        {"order names one twice",
         cyanSpot,
         Replace(clean, "[/Cyan /Spot1]", "[/Cyan /Spot1 /Cyan]"),
         order,
         {kStrPrintingOrderColorantTwice}},
        {"order no array of names",
         cyanSpot,
         Replace(clean, "[/Cyan /Spot1]", "[/Cyan 1]"),
         order,
         {kStrPrintingOrderNotNames}},
        // Dot gain of NChannel spaces.
        {"dot gain of two outputs",
         cyanSpot,
         Replace(clean, "/C0 [0] /C1 [1]", "/C0 [0 0] /C1 [1 1]"),
         dotGain,
         {kStrDeviceNAttrDotGain}},
        {"dot gain of an unknown colorant",
         cyanSpot,
         Replace(clean, "/DotGain << /Spot1", "/DotGain << /Spot9"),
         dotGain,
         {kStrDeviceNAttrDotGain}},
        {"attributes no dictionary",
         cyanSpot,
         "5",
         [] { return new GOVCheckDeviceNAttr(GOVCheckDeviceNAttr::kAnyDeviceN, GOVCheckDeviceNAttr::kSubtype); },
         {kStrDeviceNAttrSubtype}},
        {"subtype of another kind",
         cyanSpot,
         Replace(clean, "/NChannel", "/Separation"),
         [] { return new GOVCheckDeviceNAttr(GOVCheckDeviceNAttr::kAnyDeviceN, GOVCheckDeviceNAttr::kSubtype); },
         {kStrDeviceNAttrSubtype}},
        {"colorant of a missing object (null: absent)",
         cyanSpot,
         Replace(clean, "/Spot1 SEP", "/Spot1 999 0 R"),
         colorants,
         {kStrDeviceNColorantMissing}},
        {"dot gain fault in a plain devicen",
         cyanSpot,
         Replace(Replace(clean, "/C0 [0] /C1 [1]", "/C0 [0 0] /C1 [1 1]"), "/NChannel", "/DeviceN"),
         dotGain,
         {}},
    };
    int index = 0;
    for (const DeviceNCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The running index gives each case its own file name.
        const std::string path = DeviceNPdf("devicen-" + std::to_string(index++) + ".pdf", c.names, c.attributes);
        // The flag is shared with the check through SharingStatus, so it can still be read after
        // the run. It is created as false for each case, so an earlier failure cannot leak into a
        // later one.
        GSmartPtr<bool> failed(new bool(false));
        EXPECT_EQ(Ids(path, SharingStatus(c.check(), failed)), c.expected);
        // The status must agree with the findings: set when the case expects at least one id,
        // still false when it expects none.
        EXPECT_EQ(*failed, !c.expected.empty());
    }
}

// Checks the version limit against profiles of colour spaces and of output intents, and that a
// profile shared by two spaces counts once.
TEST_F(DeviceNAndICCStandards, IccProfileVersionsAboveTheLimitAreFoundOncePerProfile) {
    const std::string v2 = SRGBBytes(2.1), v4 = SRGBBytes(4.3);
    // These differ from v4 only in the two version bytes: 5.0, 4.2 and 4.4. The differing results
    // therefore rest on the header alone.
    const std::string v5 = WithVersion(v4, 5, 0x00), v42 = WithVersion(v4, 4, 0x20), v44 = WithVersion(v4, 4, 0x40);
    const std::string cmyk2 = ReadIcc("default_cmyk.icc"), cmyk4 = ReadIcc("ps_cmyk.icc");
    // Without these the cases could mislead: empty bytes passed as the intent make IccPdf leave
    // the output intent out, and the case would then test something else.
    ASSERT_FALSE(cmyk2.empty());
    ASSERT_FALSE(cmyk4.empty());
    struct Case {
        const char* name;
        // Highest version allowed, major part first and then minor; -1 leaves a part open. With
        // {4, -1, -1} a 4.3 profile passes, while {4, 2, -1} reports 4.4 and accepts 4.2, which
        // lies exactly on the limit.
        long limit[3];
        std::vector<std::pair<std::string, int>> profiles;
        std::string intent;
        size_t findings;
    };
    // The intent cases show that a destination profile is judged too: the painted 2.1 profile
    // passes under 2, and the single finding comes from the version 4 intent. Two different
    // profiles above the limit give two findings.
    const std::vector<Case> cases = {
        {"v2 under 2", {2, -1, -1}, {{v2, 3}}, "", 0},
        {"v4 under 2", {2, -1, -1}, {{v4, 3}}, "", 1},
        {"v4 under 4", {4, -1, -1}, {{v4, 3}}, "", 0},
        {"v5 under 4", {4, -1, -1}, {{v5, 3}}, "", 1},
        {"4.4 under 4.2", {4, 2, -1}, {{v44, 3}, {v42, 3}}, "", 1},
        {"output intent v4 under 2", {2, -1, -1}, {{v2, 3}}, cmyk4, 1},
        {"output intent v2 under 2", {2, -1, -1}, {{cmyk2, 4}}, cmyk2, 0},
        {"two profiles above", {2, -1, -1}, {{v4, 3}, {cmyk4, 4}}, "", 2},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = IccPdf("iccversion-" + std::to_string(index++) + ".pdf", c.profiles, c.intent);
        GSmartPtr<bool> failed(new bool(false));
        const std::vector<int32_t> ids =
            Ids(path, SharingStatus(new GOVCheckICCProfileVersion(c.limit[0], c.limit[1], c.limit[2]), failed));
        // Builds a list with the same id repeated once per expected finding, so the comparison
        // covers both the number and the kind.
        EXPECT_EQ(ids, std::vector<int32_t>(c.findings, kStrICCProfileVersionTooHigh));
        EXPECT_EQ(*failed, c.findings > 0);
    }
    // A profile used by two spaces is one finding.
    PdfBuilder pdf;
    // Only one stream is added; /A and /B are separate arrays that refer to it. Both are painted,
    // so a count of one shows that the profile is counted and not its uses.
    const int stream = pdf.AddStream("/N 3", v4);
    const std::string tag = "[/ICCBased " + std::to_string(stream) + " 0 R]";
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /A " + tag + " /B " + tag + " >> >>",
                "/A cs 1 0 0 sc 0 0 9 9 re f /B cs 0 1 0 sc 20 20 9 9 re f");
    ASSERT_TRUE(pdf.WriteTo(Path("shared-profile.pdf")));
    EXPECT_EQ(Ids(Path("shared-profile.pdf"), new GOVCheckICCProfileVersion(2, -1, -1)).size(), 1u);
}

// The profile of an ICC-based colour space is an input, display, output or colour space
// conversion profile of Gray, RGB, CMYK or Lab colour (ISO 32000-1 8.6.5.5, which PDF/A asks
// for); destination profiles of output intents are judged by the output-intent check.
TEST_F(DeviceNAndICCStandards, IccBasedProfilesHaveAnAllowedDeviceClassAndColourSpace) {
    // The sRGB profile with another device class and colour space in its header.
    auto header = [](const std::string& deviceClass, const std::string& space) {
        // Overwrites the device class at byte 12 and the colour space at byte 16. Both texts must
        // be exactly four characters, hence the blank in "RGB " and "Lab "; another length would
        // shift the rest of the profile. The tags remain those of an sRGB display profile.
        std::string bytes = SRGBBytes(2.1);
        bytes.replace(12, 4, deviceClass);
        bytes.replace(16, 4, space);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> profiles;
        std::string intent;
        // Passed as the fourth argument of the check. With false, the abstract profile that is
        // reported elsewhere in the table must give nothing.
        bool checkClass;
        size_t findings;
    };
    // The rows vary class and space separately: "display XYZ" has an allowed class and fails on
    // the space, while "abstract" has an allowed space and fails on the class. The last row paints
    // nothing, so its abstract profile is reachable only through the output intent.
    const std::vector<Case> cases = {
        {"display RGB", {{header("mntr", "RGB "), 3}}, "", true, 0},
        {"input RGB", {{header("scnr", "RGB "), 3}}, "", true, 0},
        {"output CMYK", {{ReadIcc("default_cmyk.icc"), 4}}, "", true, 0},
        {"colour space conversion Lab", {{header("spac", "Lab "), 3}}, "", true, 0},
        {"display Gray", {{header("mntr", "GRAY"), 1}}, "", true, 0},
        {"abstract", {{header("abst", "RGB "), 3}}, "", true, 1},
        {"device link", {{header("link", "RGB "), 3}}, "", true, 1},
        {"named colour", {{header("nmcl", "RGB "), 3}}, "", true, 1},
        {"display XYZ", {{header("mntr", "XYZ "), 3}}, "", true, 1},
        {"abstract, check off", {{header("abst", "RGB "), 3}}, "", false, 0},
        {"abstract output intent only", {}, header("abst", "RGB "), true, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = IccPdf("iccclass-" + std::to_string(index++) + ".pdf", c.profiles, c.intent);
        const std::vector<int32_t> ids = Ids(path, new GOVCheckICCProfileVersion(4, -1, -1, c.checkClass));
        size_t found = 0;
        // Counts only the class finding by adding 0 or 1 per id, so a version finding would not
        // disturb the comparison.
        for (int32_t id : ids) found += id == kStrICCProfileClassNotAllowed;
        EXPECT_EQ(found, c.findings);
    }
    // A profile named by an ICC-based space and an output intent is judged as the space's.
    PdfBuilder pdf;
    // One stream serves as both the destination profile and the profile of /A. Being used by an
    // output intent must not exempt it from the class check, and it must be reported once.
    const int stream = pdf.AddStream("/N 3", header("abst", "RGB "));
    pdf.SetCatalogEntries("/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (x) "
                          "/DestOutputProfile " +
                          std::to_string(stream) + " 0 R >>]");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /A [/ICCBased " + std::to_string(stream) +
                    " 0 R] >> >>",
                "/A cs 1 0 0 sc 0 0 9 9 re f");
    ASSERT_TRUE(pdf.WriteTo(Path("shared-abstract.pdf")));
    EXPECT_EQ(Ids(Path("shared-abstract.pdf"), new GOVCheckICCProfileVersion(4, -1, -1, true)),
              std::vector<int32_t>{kStrICCProfileClassNotAllowed});
}

// Compares painted ICC colour with the destination profile of the output intent, with each kind of
// finding switched on or off by the two flags.
TEST_F(DeviceNAndICCStandards, IccColourIsComparedWithTheOutputIntentProfile) {
    const std::string same = ReadIcc("default_cmyk.icc"), other = ReadIcc("ps_cmyk.icc"), rgb = SRGBBytes(2.1);
    // Squares in order: the output intent's own profile, another CMYK profile, an RGB one.
    const std::vector<std::pair<std::string, int>> painted{{same, 4}, {other, 4}, {rgb, 3}};
    struct Case {
        const char* name;
        std::string subtype;
        std::string intent;
        bool differs, equals;
        std::vector<int32_t> expected;
    };
    // The expected ids follow the painting order, the equal square before the differing one. The
    // RGB square yields no finding in any row: against a CMYK intent, only the other CMYK profile
    // counts as differing.
    const std::vector<Case> cases = {
        {"both kinds", "/GTS_PDFX", same, true, true, {kStrICCEqualsOutputIntent, kStrICCDiffersFromOutputIntent}},
        {"differing only", "/GTS_PDFX", same, true, false, {kStrICCDiffersFromOutputIntent}},
        {"equal only", "/GTS_PDFX", same, false, true, {kStrICCEqualsOutputIntent}},
        {"archive output intent", "/GTS_PDFA1", same, true, false, {kStrICCDiffersFromOutputIntent}},
        {"no output intent profile", "/GTS_PDFX", "", true, true, {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without profile bytes the registered identifier still makes IccPdf write an output
        // intent. That row thus tests an intent lacking a profile, not a document lacking an
        // intent.
        const std::string path = IccPdf("iccdiff-" + std::to_string(index++) + ".pdf", painted, c.intent, c.subtype,
                                        c.intent.empty() ? "CGATS TR 001" : "Custom");
        GSmartPtr<bool> failed(new bool(false));
        EXPECT_EQ(Ids(path, SharingStatus(new GOVCheckICCDiffOutputIntent(c.differs, c.equals), failed)), c.expected);
        EXPECT_EQ(*failed, !c.expected.empty());
    }
}

TEST_F(DeviceNAndICCStandards, SelectedDifferingIccColourLosesItsTagAndTheOtherStays) {
    RequireTools("qpdf");
    const std::string same = ReadIcc("default_cmyk.icc"), other = ReadIcc("ps_cmyk.icc");
    const std::string in = IccPdf("iccdiff-fix.pdf", {{same, 4}, {other, 4}}, same);
    GOVTable table;
    // The visitors work in the order they are appended: select everything, keep the selection only
    // for a CMYK output intent, narrow it to colour with a differing profile, then remove the tags
    // of what is left.
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVSelectByOutputIntentCS(GOPDFXSupport::kOutputIntentCMYK));
    table.Append(new GOVSelectICCDiffOutputIntent(true, false));
    // Logging makes the change report what it altered, which is what ids counts after the run.
    table.Append(Logging(new GOVChangeRemoveICCTagColor(GOVChangeRemoveICCTagColor::kRemove)));
    const std::string out = Path("iccdiff-fixed.pdf");
    std::vector<int32_t> ids;
    Run(in, table, out, &ids);
    EXPECT_EQ(ids.size(), 1u);  // the one differing square changed
    EXPECT_TRUE(QpdfCheck(out));
    // Reads the written file back with the checks: the differing tag must be gone, and the tag of
    // the intent's own profile must still be found exactly once.
    EXPECT_TRUE(Ids(out, new GOVCheckICCDiffOutputIntent(true, false)).empty());
    EXPECT_EQ(Ids(out, new GOVCheckICCDiffOutputIntent(false, true)), std::vector<int32_t>{kStrICCEqualsOutputIntent});
}

// The standards' two runs: tags whose profile differs from the output intent's stay (state 2),
// tags of the output intent's own profile go (state 3).
TEST_F(DeviceNAndICCStandards, StandardRunsRemoveOnlyTagsOfTheOutputIntentProfile) {
    RequireTools("qpdf");
    const std::string same = ReadIcc("default_cmyk.icc"), other = ReadIcc("ps_cmyk.icc");
    const std::string in = IccPdf("iccstate-fix.pdf", {{same, 4}, {other, 4}}, same);
    GOVTable table;
    // Each run pairs the two flags of the selection (differing, equal) with the state given to the
    // change. The first selects differing colour and must keep its tag; the second selects equal
    // colour and removes it.
    const std::pair<std::pair<bool, bool>, GOVChangeRemoveICCTagColor::State> runs[] = {
        {{true, false}, GOVChangeRemoveICCTagColor::kKeepDifferingFromIntent},
        {{false, true}, GOVChangeRemoveICCTagColor::kRemoveEqualToIntent},
    };
    for (const auto& [kinds, state] : runs) {
        // Each run begins with a new selection of everything. Without it the second run would
        // start from the differing colour left selected by the first and could not reach the equal
        // square.
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVSelectByOutputIntentCS(GOPDFXSupport::kOutputIntentCMYK));
        table.Append(new GOVSelectICCDiffOutputIntent(kinds.first, kinds.second));
        table.Append(Logging(new GOVChangeRemoveICCTagColor(state)));
    }
    const std::string out = Path("iccstate-fixed.pdf");
    std::vector<int32_t> ids;
    Run(in, table, out, &ids);
    EXPECT_EQ(ids.size(), 1u);  // only the square in the output intent's profile changed
    EXPECT_TRUE(QpdfCheck(out));
    // The result is the reverse of the previous test: no tag equal to the intent's profile
    // remains, and the differing one is still there.
    EXPECT_TRUE(Ids(out, new GOVCheckICCDiffOutputIntent(false, true)).empty());
    EXPECT_EQ(Ids(out, new GOVCheckICCDiffOutputIntent(true, false)),
              std::vector<int32_t>{kStrICCDiffersFromOutputIntent});
}

// Checks which output intents let a document be selected, using the ICC tag check behind the
// selection as a probe.
TEST_F(DeviceNAndICCStandards, DocumentsAreSelectedByTheirOutputIntentColourSpace) {
    const std::string cmyk = ReadIcc("default_cmyk.icc"), rgb = SRGBBytes(2.1);
    struct Case {
        const char* name;
        std::string intent;
        std::string identifier;
        GOPDFXSupport::OutputIntentColorSpace asked;
        bool selected;
    };
    // "registered cmyk condition" has no profile, so its colour space can come only from the
    // identifier. In the last row the empty intent and the default identifier mean that no output
    // intent is written, and even asking for any kind selects nothing.
    const std::vector<Case> cases = {
        {"cmyk profile, cmyk asked", cmyk, "Custom", GOPDFXSupport::kOutputIntentCMYK, true},
        {"cmyk profile, rgb asked", cmyk, "Custom", GOPDFXSupport::kOutputIntentRGB, false},
        {"rgb profile, rgb asked", rgb, "Custom", GOPDFXSupport::kOutputIntentRGB, true},
        {"registered cmyk condition", "", "CGATS TR 001", GOPDFXSupport::kOutputIntentCMYK, true},
        {"any output intent", rgb, "Custom", GOPDFXSupport::kOutputIntentAny, true},
        {"no output intent", "", "Custom", GOPDFXSupport::kOutputIntentAny, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            IccPdf("oics-" + std::to_string(index++) + ".pdf", {{rgb, 3}}, c.intent, "/GTS_PDFX", c.identifier);
        // Every ICC tag of the selected objects is a finding: one square when selected.
        GOVTable table;
        // There is no selection of everything before this one, so what the next check sees depends
        // on this visitor alone.
        table.Append(new GOVSelectByOutputIntentCS(c.asked));
        table.Append(new GOVCheckICCTag(GOVCheckICCTag::kAnyTag));
        std::vector<int32_t> ids;
        Run(path, table, "", &ids);
        // The page has the same single RGB square in each case, so the count depends only on
        // whether the document was selected.
        EXPECT_EQ(ids.size(), c.selected ? 1u : 0u);
    }
}

// A real maker's DeviceN spaces: ghostscript writes a plain DeviceN of a process and a spot
// colorant without attributes, and an NChannel space with its Colorants as given.
TEST_F(DeviceNAndICCStandards, GhostscriptDeviceNSpacesAsItWritesThem) {
    RequireTools("gs");
    const std::string ps = Path("devicen.ps"), pdf = Path("devicen-gs.pdf");
    // The first space mixes the process name Cyan with Spot1 and has no attributes. The second is
    // an NChannel space of two spots, each with its Separation under Colorants. Each tint
    // procedure must use up both tints and leave four CMYK values: in the first, 0.5 0.8 becomes 0
    // 0 0.8 0.
    ASSERT_TRUE(PdfBuilder::WriteFile(
        ps,
        "%!PS\n"
        "[/DeviceN [/Cyan /Spot1] /DeviceCMYK { exch pop 0 0 3 -1 roll 0 } ] setcolorspace\n"
        "0.5 0.8 setcolor 72 72 200 100 rectfill\n"
        "[/DeviceN [/Spot2 /Spot3] /DeviceCMYK { pop 0 exch 0 0 } << /Subtype /NChannel /Colorants << "
        "/Spot2 [/Separation /Spot2 /DeviceCMYK { 0 exch 0 0 }] "
        "/Spot3 [/Separation /Spot3 /DeviceCMYK { 0 0 3 -1 roll 0 }] >> >> ] setcolorspace\n"
        "0.5 0.8 setcolor 72 300 200 100 rectfill\nshowpage\n"));
    // NChannel came with PDF 1.6, so the compatibility level has to be at least that for the
    // second space to keep its subtype.
    RunTestCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -dCompatibilityLevel=1.7 -sDEVICE=pdfwrite -sOutputFile=" +
                   ShellQuote(pdf) + " " + ShellQuote(ps) + " 2>&1");
    ASSERT_TRUE(QpdfCheck(pdf));
    // Exactly one finding is due, for Spot1 in the first space. Cyan is a process name and needs
    // no entry, and both spots of the NChannel space have theirs.
    EXPECT_EQ(Ids(pdf, new GOVCheckDeviceNColorants), std::vector<int32_t>{kStrDeviceNColorantMissing});
    EXPECT_EQ(Ids(pdf, new GOVCheckNChannel), std::vector<int32_t>{kStrNChannelUsed});
    // The remaining checks must find nothing in either space: the NChannel space names no process
    // colorants, and neither space has mixing hints.
    for (GOVisitorBase* clean : std::initializer_list<GOVisitorBase*>{
             new GOVCheckDeviceNProcessCS, new GOVCheckSolidities, new GOVCheckPrintingOrder,
             new GOVCheckDeviceNAttr(GOVCheckDeviceNAttr::kAnyDeviceN, GOVCheckDeviceNAttr::Attribute(63))}) {
        // The title is copied before the run, so the failure message does not need the visitor
        // after it has been handed over.
        const std::string title = clean->GetTitle().GetUTF8();
        EXPECT_TRUE(Ids(pdf, clean).empty()) << title;
    }
}
