// Every check of a version-2 profile, alone, and the version-3 profile it upgrades to find the
// same problems on a file that carries a little of everything (transparency, device colours,
// a small text in a font that is not embedded, a low-resolution image, an incomplete Info).
#include <gtest/gtest.h>

#include <map>

#include "GmProfile.h"
#include "GpetLegacyKeys.h"
#include "GpetProfileUtilities.h"
#include "LegacyUpgradeFixtures.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

namespace {
namespace TARVEX_UNITY_ID {

class UpgradeEquivalence : public PdfBuilderTestDir {
protected:
    std::string MixedFile() {
        PdfBuilder pdf;
        const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const int image = pdf.AddStream(
            "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8",
            std::string(48, '\x80'));
        pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ExtGState << /G << /ca 0.5 >> >> /Font << /F1 " +
                        std::to_string(font) + " 0 R >> /XObject << /Im1 " + std::to_string(image) + " 0 R >> >>",
                    "/G gs 0 0 1 rg 10 10 50 50 re f 1 0 0 0 k 0 0 300 100 re f "
                    "BT /F1 4 Tf 20 150 Td (tiny) Tj ET q 100 0 0 100 50 50 cm /Im1 Do Q");
        pdf.SetInfoEntries("/Producer (test) /Title ()");
        const std::string path = Path("mixed.pdf");
        EXPECT_TRUE(pdf.WriteTo(path));
        return path;
    }
};

TEST_F(UpgradeEquivalence, EachCheckAloneFindsTheSameProblemsAfterTheUpgrade) {
    PrepareLegacyUpgradeEnvironment();
    const std::string path = MixedFile();
    // Where the two formats' own rules differ, the difference is pinned here.
    const std::map<long, const char*> differing = {
        {16008,
         "the version-2 check of paths and text reports objects whose intent is not the named one, "
         "the current item's check those whose intent is the named one"},
        {16011, "the same difference for images"},
    };
    int withFindings = 0;
    for (long key : GetLegacyCheckKeyList()) {
        SCOPED_TRACE("check key " + std::to_string(key));
        GmProfile legacy;
        MakeFactoryVersion2Profile(legacy);
        for (long category = 1000; category <= 1035; ++category) legacy.Put(category, GString("1"));
        legacy.Put(GpetLegacyKey::kFixesOff, GString("1"));
        legacy.Put(key, GString("1"));
        if (GetLegacyErrorKey(key) != 0) legacy.Put(GetLegacyErrorKey(key), GString("1"));
        LegacyAndUpgradedFindings findings;
        ASSERT_TRUE(FindingsBeforeAndAfterUpgrade(legacy, path, findings));
        if (differing.count(key)) {
            EXPECT_NE(findings.legacy, findings.upgraded) << differing.at(key);
            continue;
        }
        EXPECT_EQ(findings.legacy, findings.upgraded);
        if (!findings.legacy.empty()) ++withFindings;
    }
    // The file gives most families something to find, so that equality says something.
    EXPECT_GE(withFindings, 25) << withFindings;
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
