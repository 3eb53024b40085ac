/*
 * Checks how colour spaces are described for the findings database and whether those descriptions
 * survive being stored. ICC descriptions are compared with what Little CMS reads from the same
 * bytes, and damaged data must give an empty description. The other tests parse PDF colour space
 * arrays, describe them, log the result as a value, save the database to a buffer and load it into
 * a second one for comparison. The last test changes the version byte of a saved database to see
 * which versions are accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <lcms2.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GException.h"
#include "GOColor.h"
#include "GStream.h"
#include "GrColorSpaceDescription.h"
#include "GrReportDatabase.h"
#include "GrValueSupport.h"

namespace {
// The description as the colour-management library reads it.
std::string LcmsDescription(const GBuffer& data) {
    cmsHPROFILE profile = cmsOpenProfileFromMem(data.GetData(), static_cast<cmsUInt32Number>(data.GetSize()));
    // Data that Little CMS cannot open give an empty string, the same result the code under test
    // gives for damaged data.
    if (!profile) return std::string();
    // A description of more than 511 characters would not fit and would then differ from the full
    // text it is compared with.
    char text[512] = {0};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    cmsCloseProfile(profile);
    // Trailing blanks are dropped here and on the other side of the comparison, so padding alone
    // is no difference.
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
}  // namespace

TEST(FindingsColorSpace, ICCDescriptionsAgreeWithTheColourLibrary) {
    int checked = 0;
    for (const char* path : {"/usr/share/color/icc/ghostscript/srgb.icc", "/usr/share/color/icc/ghostscript/ps_rgb.icc",
                             "/usr/share/color/icc/ghostscript/default_cmyk.icc", "/usr/share/color/icc/sRGB.icc"}) {
        // The profiles depend on what the machine has installed, so absent ones are passed over
        // and only those compared are counted.
        if (!std::filesystem::exists(path)) continue;
        GFileInStream in{GPathName(path)};
        GBuffer data = in.ReadAll();
        std::string ours = GrColorSpaceDescription::GetICCDescription(data).GetUTF8();
        while (!ours.empty() && ours.back() == ' ') ours.pop_back();
        EXPECT_EQ(ours, LcmsDescription(data)) << path;
        ++checked;
    }
    // With nothing compared the test reports itself as skipped, so a pass means that at least one
    // profile agreed.
    if (checked == 0) GTEST_SKIP() << "no ICC profiles installed";
}

TEST(FindingsColorSpace, DamagedICCDataGiveNoDescription) {
    EXPECT_EQ(GrColorSpaceDescription::GetICCDescription(GBuffer()), GString());
    // An ICC profile starts with a 128-byte header and a four-byte big-endian tag count, 132 bytes
    // together. Setting the last byte makes the count 1.
    std::string header(132, '\0');
    header[131] = 1;  // one tag, but no room for its entry
    EXPECT_EQ(GrColorSpaceDescription::GetICCDescription(GBuffer(header)), GString());
    // The length 8 is given because the literal contains zero bytes, at which the string would
    // otherwise end. The offset is 2147483647 and the size 32, so their sum does not even fit a
    // signed 32-bit number.
    std::string entry = header + "desc" + std::string("\x7f\xff\xff\xff\0\0\0\x20", 8);  // offset far outside
    EXPECT_EQ(GrColorSpaceDescription::GetICCDescription(GBuffer(entry)), GString());
}

TEST(FindingsColorSpace, DescriptionsOfSpacesSurviveStorage) {
    auto separation = GOColorSpaceResource::CreateSeparation("Gold", 0, 0.2, 1, 0);
    GrValueColorSpace gold = GrColorSpaceDescription::Describe(*separation);
    EXPECT_EQ(gold.family, GName("Separation"));
    EXPECT_EQ(gold.familyCode, GOColorSpaceResource::eSeparation);
    EXPECT_EQ(gold.name, GString("Gold"));
    EXPECT_EQ(gold.alternateFamily, GName("DeviceCMYK"));
    EXPECT_EQ(gold.numComponents, 1);
    // The text form joins the family and the colorant name.
    EXPECT_EQ(GrValueSupport::ToString(GrValue(gold), -1, -1), GString("Separation (Gold)"));

    auto lab = GOColorSpaceResource::Create(
        QPDFObjectHandle::parse("[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>]"));
    GrValueColorSpace labSpace = GrColorSpaceDescription::Describe(*lab);
    // /Range holds four numbers, the limits of a and b only; L is the third component.
    EXPECT_EQ(labSpace.numComponents, 3);
    EXPECT_EQ(labSpace.whitePoint, (std::vector<double>{0.9505, 1, 1.089}));

    // The highest index 1 means two entries of three RGB bytes each, which is the six bytes of the
    // table.
    auto indexed = GOColorSpaceResource::Create(QPDFObjectHandle::parse("[/Indexed /DeviceRGB 1 <FF000000FF00>]"));
    GrValueColorSpace indexedSpace = GrColorSpaceDescription::Describe(*indexed);
    EXPECT_EQ(indexedSpace.hiVal, 1);
    EXPECT_EQ(indexedSpace.alternateFamily, GName("DeviceRGB"));

    GrReportDatabase db;
    auto* c = db.GetConfigMgr().GetNewConfiguration(1, false);
    GrLoggedValues& v = db.AddLog(*c, GrContentObjectID(1), 0);
    v.SetValue(GName("ColorSpace"), GrValue(gold));
    // The list form is stored beside the single value, so both ways of holding colour spaces go
    // through saving and loading.
    v.SetValue(GName("ColorSpaces"), GrValue(std::vector<GrValueColorSpace>{labSpace, indexedSpace}));
    GrReportDatabase back;
    back.Load(db.Save());
    // Compares the complete set of values; v still belongs to the first database, which is alive
    // here.
    EXPECT_TRUE(*back.GetLog(0).values == v);
}

// What report writers show and paint with survives storage: the CMYK values of a
// Separation, the names of alternate spaces and the colorant spaces of DeviceN; the space
// to paint with is rebuilt from the CMYK values.
TEST(FindingsColorSpace, ReportDetailsSurviveStorage) {
    // Two colorants, but only Gold has an entry under /Colorants, so the description has to cope
    // with one colorant that lacks a space.
    auto spaces = GOColorSpaceResource::Create(QPDFObjectHandle::parse(
        "[/DeviceN [/Cyan /Gold] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >> "
        "<< /Colorants << /Gold [/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
        "/C1 [0 0.25 1 0] /N 1 >>] >> >>]"));
    GrValueColorSpace deviceN = GrColorSpaceDescription::Describe(*spaces);
    EXPECT_EQ(deviceN.alternateName, GString("CMYK"));
    // The spaces run parallel to the colorant names, Cyan at 0 and Gold at 1, with an empty
    // description filling the gap. The assertion guards the indexing that follows.
    ASSERT_EQ(deviceN.colorantSpaces.size(), 2u);
    EXPECT_EQ(deviceN.colorantSpaces[0].familyCode, 0);  // Cyan has no space of its own
    const GrValueColorSpace& gold = deviceN.colorantSpaces[1];
    EXPECT_EQ(gold.name, GString("Gold"));
    // These are the values at full tint: the function gives C0 + 1 * (C1 - C0), so yellow-heavy
    // gold comes out as 0, 0.25, 1, 0.
    EXPECT_EQ(gold.altCMYK, (std::vector<double>{0, 0.25, 1, 0}));
    ASSERT_TRUE(gold.resource);
    EXPECT_EQ(gold.resource->GetType(), GOColorSpaceResource::eSeparation);

    GrReportDatabase db;
    auto* c = db.GetConfigMgr().GetNewConfiguration(1, false);
    GrLoggedValues& v = db.AddLog(*c, GrContentObjectID(1), 0);
    v.SetValue(GName("ColorSpace"), GrValue(deviceN));
    GrReportDatabase back;
    back.Load(db.Save());
    EXPECT_TRUE(*back.GetLog(0).values == v);
    const GrValue* read = back.GetLog(0).values->GetValue(GName("ColorSpace"));
    ASSERT_TRUE(read && read->GetColorSpace());
    const GrValueColorSpace& goldBack = read->GetColorSpace()->colorantSpaces.at(1);
    // The loaded description must again hold a space object, since the two checks below ask that
    // object and not the stored numbers.
    ASSERT_TRUE(goldBack.resource);
    // Starting from zeros, an array left untouched would fail the comparison with 0.25 and 1.
    double cmyk[4] = {0, 0, 0, 0};
    ASSERT_TRUE(GOColorSpaceSupport::GetAltCMYK(*goldBack.resource, cmyk));
    EXPECT_EQ(std::vector<double>(cmyk, cmyk + 4), (std::vector<double>{0, 0.25, 1, 0}));
    EXPECT_EQ(GOColorSpaceSupport::GetShortColorSpaceName(*goldBack.resource, true), GString("Separation (Gold)"));
}

// Only Separation spaces under a DeviceN space's /Colorants are described as its colorants'
// spaces: the DeviceN space itself there (an object that holds itself) or another DeviceN or
// device space gives no colorant space, and the description ends.
TEST(FindingsColorSpace, ColorantsThatAreNoSeparationSpacesAreNotDescribed) {
    // /Colorants is left empty so that each case can put its own /Gold there; the same text also
    // serves as the other DeviceN space.
    const char* const kDeviceN =
        "[/DeviceN [/Gold] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.25 1 0] /N 1 >> "
        "<< /Colorants << >> >>]";
    struct Case {
        const char* name;
        const char* colorant;  // nullptr: the DeviceN space itself
    };
    const Case cases[] = {
        {"the DeviceN space itself", nullptr},
        {"another DeviceN space", kDeviceN},
        {"a device space", "/DeviceCMYK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPDF pdf;
        pdf.emptyPDF();
        // As an indirect object the array can be referred to from inside itself, which is how the
        // first case forms its loop.
        QPDFObjectHandle space = pdf.makeIndirectObject(QPDFObjectHandle::parse(kDeviceN));
        // Item 4 of a DeviceN array is the attributes dictionary, after the family, the names, the
        // alternate space and the tint function.
        space.getArrayItem(4).getKey("/Colorants").replaceKey(
            "/Gold", c.colorant ? QPDFObjectHandle::parse(c.colorant) : space);
        GrValueColorSpace deviceN = GrColorSpaceDescription::Describe(*GOColorSpaceResource::Create(space));
        EXPECT_EQ(deviceN.familyCode, GOColorSpaceResource::eDeviceN);
        EXPECT_EQ(deviceN.colorants, std::vector<GString>{GString("Gold")});
        // The list is empty altogether, with no blank entry for Gold, while the colorant's name is
        // still reported.
        EXPECT_TRUE(deviceN.colorantSpaces.empty());
    }
}

// Databases stored before colour spaces carried report details are still read.
TEST(FindingsColorSpace, TheEarlierFormatVersionIsRead) {
    GrReportDatabase db;
    // One configuration and no logs: the database holds no colour space, so changing only the
    // version number leaves no colour space data to be read in another layout.
    db.GetConfigMgr().GetNewConfiguration(1, false);
    GBuffer bytes = db.Save();
    std::string raw = bytes.Str();
    // Byte 8 holds the format version. If a new version is written, this stops the test before it
    // patches a byte on a wrong assumption.
    ASSERT_EQ(raw[8], '\x03');
    raw[8] = '\x02';
    GrReportDatabase back;
    EXPECT_NO_THROW(back.Load(GBuffer(raw)));
    // One version further back is refused with an exception.
    raw[8] = '\x01';
    GrReportDatabase older;
    EXPECT_THROW(older.Load(GBuffer(raw)), GException);
}
