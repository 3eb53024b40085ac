#include <qpdf/QPDF.hh>

#include "ContentTestSupport.h"
#include "GException.h"
#include "GOColor.h"
#include "GOColorFunction.h"

namespace {
QPDFObjectHandle P(const std::string& text) {
    return QPDFObjectHandle::parse(text);
}
}  // namespace

TEST(ColorSpaceTest, FamiliesComponentsAndNames) {
    QPDF q;
    q.emptyPDF();
    auto icc = QPDFObjectHandle::newStream(&q, std::string(200, '\0'));
    icc.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
    auto iccRef = q.makeIndirectObject(icc);
    auto iccSpace = QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/ICCBased"), iccRef});
    struct Case {
        QPDFObjectHandle object;
        GOColorSpaceResource::ColorSpaceType type;
        int components;
        const char* shortName;
        const char* detailName;
    };
    const Case cases[] = {
        {P("/DeviceGray"), GOColorSpaceResource::eDeviceGray, 1, "Gray", "Gray"},
        {P("/RGB"), GOColorSpaceResource::eDeviceRGB, 3, "RGB", "RGB"},
        {P("/DeviceCMYK"), GOColorSpaceResource::eDeviceCMYK, 4, "CMYK", "CMYK"},
        {P("[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>]"), GOColorSpaceResource::eCalGray, 1, "CalGray",
         "CalGray"},
        {P("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]"), GOColorSpaceResource::eCalRGB, 3, "CalRGB", "CalRGB"},
        {P("[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]"), GOColorSpaceResource::eLab, 3,
         "Lab", "Lab"},
        {iccSpace, GOColorSpaceResource::eICCBased, 4, "ICC", "ICC (CMYK)"},
        {P("[/Indexed /DeviceRGB 1 <FF000000FF00>]"), GOColorSpaceResource::eIndexed, 1, "Indexed", "Indexed (RGB)"},
        {P("/Pattern"), GOColorSpaceResource::eColoredPattern, 0, "Pattern", "Pattern"},
        {P("[/Pattern /DeviceCMYK]"), GOColorSpaceResource::eUncoloredPattern, 4, "Pattern", "Pattern (CMYK)"},
        {P("[/Separation /Spot#201 /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>]"),
         GOColorSpaceResource::eSeparation, 1, "Separation", "Separation (Spot 1)"},
        {P("[/DeviceN [/Cyan /None /Spot] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>]"),
         GOColorSpaceResource::eDeviceN, 3, "DeviceN", "DeviceN (Cyan, None, Spot)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detailName);
        auto cs = GOColorSpaceResource::Create(c.object);
        EXPECT_EQ(cs->GetType(), c.type);
        EXPECT_EQ(cs->GetNumComponents(), c.components);
        EXPECT_EQ(GOColorSpaceSupport::GetShortColorSpaceName(*cs, false).GetUTF8(), c.shortName);
        EXPECT_EQ(GOColorSpaceSupport::GetShortColorSpaceName(*cs, true).GetUTF8(), c.detailName);
    }
    EXPECT_EQ(GOColorSpaceResource::Create(iccSpace)->GetDefaultValue(), (std::vector<double>{0, 0, 0, 0}));
}

TEST(ColorSpaceTest, SpecialSpacesKeepTheirParts) {
    auto indexed = GOColorSpaceResource::Create(P("[/Indexed /DeviceCMYK 2 <00000000FF000000>]"));
    EXPECT_EQ(indexed->GetHiVal(), 2);
    EXPECT_EQ(indexed->GetBaseSpace()->GetType(), GOColorSpaceResource::eDeviceCMYK);
    EXPECT_EQ(indexed->GetLookup().size(), 8u);

    auto lab = GOColorSpaceResource::Create(P("[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -100 100] >>]"));
    EXPECT_EQ(lab->GetRange(), (std::vector<double>{0, 100, -128, 127, -100, 100}));
    EXPECT_EQ(lab->GetBlackPoint(), (std::vector<double>{0, 0, 0}));
    auto calgray = GOColorSpaceResource::Create(P("[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>]"));
    EXPECT_EQ(calgray->GetGamma(), std::vector<double>{2.2});

    auto devn = GOColorSpaceResource::Create(P(
        "[/DeviceN [/Cyan /Spot] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
        "<< /Subtype /NChannel /Process << /ColorSpace /DeviceCMYK /Components [/Cyan] >> "
        "/Colorants << /Spot [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.5 1 0] /N 1 >>] >> >>]"));
    EXPECT_EQ(devn->GetColorantNames(), (std::vector<std::string>{"Cyan", "Spot"}));
    ASSERT_NE(devn->GetProcessSpace(), nullptr);
    EXPECT_EQ(devn->GetProcessSpace()->GetType(), GOColorSpaceResource::eDeviceCMYK);
    auto spot = devn->GetColorantSpace("Spot");
    ASSERT_NE(spot, nullptr);
    double cmyk[4];
    ASSERT_TRUE(GOColorSpaceSupport::GetAltCMYK(*spot, cmyk));
    EXPECT_DOUBLE_EQ(cmyk[1], 0.5);
    EXPECT_EQ(devn->GetColorantSpace("Cyan"), nullptr);
    EXPECT_EQ(devn->GetDefaultValue(), (std::vector<double>{1, 1}));
    // Initial colours: black for DeviceCMYK, 0 within the ranges for ICC and Lab.
    EXPECT_EQ(GOColorSpaceResource::GetDeviceCMYK()->GetDefaultValue(), (std::vector<double>{0, 0, 0, 1}));
    auto labShifted = GOColorSpaceResource::Create(P("[/Lab << /WhitePoint [0.9505 1 1.089] /Range [10 20 -5 5] >>]"));
    EXPECT_EQ(labShifted->GetDefaultValue(), (std::vector<double>{0, 10, 0}));
    EXPECT_EQ(indexed->GetDefaultValue(), std::vector<double>{0});
}

TEST(ColorSpaceTest, AltCMYKFromEveryFunctionType) {
    QPDF q;
    q.emptyPDF();
    auto calc = QPDFObjectHandle::newStream(&q, "{ dup 0.5 mul exch 0 exch 0 }");
    calc.getDict().replaceKey("/FunctionType", QPDFObjectHandle::newInteger(4));
    calc.getDict().replaceKey("/Domain", P("[0 1]"));
    calc.getDict().replaceKey("/Range", P("[0 1 0 1 0 1 0 1]"));
    auto sampled = QPDFObjectHandle::newStream(&q, std::string("\x00\x00\x00\x00\x40\x80\x20\xff", 8));
    sampled.getDict().replaceKey("/FunctionType", QPDFObjectHandle::newInteger(0));
    sampled.getDict().replaceKey("/Domain", P("[0 1]"));
    sampled.getDict().replaceKey("/Range", P("[0 1 0 1 0 1 0 1]"));
    sampled.getDict().replaceKey("/Size", P("[2]"));
    sampled.getDict().replaceKey("/BitsPerSample", QPDFObjectHandle::newInteger(8));
    struct Case {
        const char* name;
        QPDFObjectHandle function;
        double expected[4];
    };
    const Case cases[] = {
        {"exponential",
         P("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.1 0.2 0.3 0.4] /N 1 >>"),
         {0.1, 0.2, 0.3, 0.4}},
        {"stitching",
         P("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.7 0.6 0.5 0.4] /N 1 >>] >>"),
         {0.7, 0.6, 0.5, 0.4}},
        {"calculator", calc, {0.5, 0, 1, 0}},
        {"sampled", sampled, {0x40 / 255.0, 0x80 / 255.0, 0x20 / 255.0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto arr =
            QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/Separation"), QPDFObjectHandle::newName("/S"),
                                        QPDFObjectHandle::newName("/DeviceCMYK"), c.function});
        auto cs = GOColorSpaceResource::Create(arr);
        double cmyk[4] = {-1, -1, -1, -1};
        ASSERT_TRUE(GOColorSpaceSupport::GetAltCMYK(*cs, cmyk));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(cmyk[i], c.expected[i], 1e-6) << i;
    }
    // A Separation over RGB has no CMYK values.
    auto rgb = GOColorSpaceResource::Create(
        P("[/Separation /S /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 1 >>]"));
    double cmyk[4];
    EXPECT_FALSE(GOColorSpaceSupport::GetAltCMYK(*rgb, cmyk));
    // Hostile calculator programs fail cleanly.
    auto bad = QPDFObjectHandle::newStream(&q, "{ 1 1 1 1 1 roll 99 index pop }");
    bad.getDict().replaceKey("/FunctionType", QPDFObjectHandle::newInteger(4));
    std::vector<double> out;
    EXPECT_FALSE(GOColorFunction::Evaluate(bad, {1}, out));
}

TEST(ColorSpaceTest, InvalidSpacesFailWithGException) {
    const char* bad[] = {
        "/Nonsense",
        "42",
        "[/Indexed /DeviceRGB]",
        "[/Indexed [/Indexed /DeviceRGB 1 <00>] 1 <00>]",
        "[/ICCBased 5]",
        "[/Separation 3 /DeviceCMYK 0]",
        "[/DeviceN [] /DeviceCMYK 0]",
        "[]",
        "[/Indexed [/Indexed [/Indexed [/Indexed [/Indexed [/Indexed [/Indexed [/Indexed [/Indexed [/Indexed /G 1 <00>] 1 <00>] 1 <00>] 1 <00>] 1 <00>] 1 <00>] 1 <00>] 1 <00>] 1 <00>] 1 <00>]",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(GOColorSpaceResource::Create(P(text)), GException);
    }
}

TEST(ColorSpaceTest, ColorSpecsCompareByValueAndSpace) {
    auto cmyk = GOColorSpaceResource::GetDeviceCMYK();
    EXPECT_EQ(GOColorSpec(cmyk, GOCMYKValue(0, 0, 0, 1)), GOColorSpec(cmyk));
    EXPECT_NE(GOColorSpec(cmyk, GOCMYKValue(0, 0, 0, 0.5)), GOColorSpec(cmyk));
    EXPECT_NE(GOColorSpec(GOColorSpaceResource::GetDeviceGray(), GOTintValue(0)),
              GOColorSpec(cmyk, GOCMYKValue(0, 0, 0, 0)));
    auto sep = GOColorSpaceResource::CreateSeparation("Temp Gray", 0, 0, 0, 1);
    EXPECT_EQ(sep->GetColorantNames(), std::vector<std::string>{"Temp Gray"});
    double v[4];
    ASSERT_TRUE(GOColorSpaceSupport::GetAltCMYK(*sep, v));
    EXPECT_DOUBLE_EQ(v[3], 1);
}
