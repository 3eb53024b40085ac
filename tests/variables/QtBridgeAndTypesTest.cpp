/*
 * Checks how texts pass between the G types and Qt, how long text is wrapped, how shared QObjects
 * are counted, and how a QVariant becomes a number, a length or another result type. The
 * conversions are free functions called directly on literal values, so the tests share no state
 * and can run in any order. Length conversion alone runs on a VariableLayerTest fixture. Expected
 * values are mostly exact, and the limits of each rule appear as neighbouring cases.
 */
#include <cmath>
#include <limits>

#include <QCoreApplication>
#include <QPointer>

#include "GUnitSupport.h"
#include "GvQtBridge.h"
#include "GvVariableTypes.h"
#include "VariablesTestSupport.h"

TEST(GvQtBridge, LineEndingsBecomeLineFeedsOnTheWayIntoQt) {
    // A CR LF pair counts as one line ending and a lone CR as another, so four letters stay on
    // four lines.
    EXPECT_EQ(GStringToQString(GString("a\r\nb\rc\nd")), QString("a\nb\nc\nd"));
    GBuffer bytes("x\r\r\ny");
    // The first CR stands alone and the second belongs to the LF, which makes two line feeds and
    // not three.
    EXPECT_EQ(GBufferToQString(&bytes), QString("x\n\ny"));
    // A null buffer is accepted. Qt treats a null QString and an empty one as equal, so this does
    // not tell which of them comes back.
    EXPECT_EQ(GBufferToQString(nullptr), QString(""));
    EXPECT_EQ(QStringToGString(QString::fromUtf8("Grüße €")).GetUTF8(), "Grüße €");
    EXPECT_EQ(QStringToGBuffer(QString::fromUtf8("€")).Str(), "\xE2\x82\xAC");
}

TEST(GvQtBridge, NullAndEmptyTextsGiveNames) {
    EXPECT_TRUE(QStringToGName(QString()).IsEmpty());
    EXPECT_TRUE(QStringToGName(QString("")).IsEmpty());
    EXPECT_EQ(QStringToGName(QString("com.x")), GName("com.x"));
}

TEST(GvQtBridge, WrapTextBreaksOnlyAfterColumn80) {
    const QString word(100, QChar('x'));
    // The limit is soft: a word of 100 characters stays whole.
    EXPECT_EQ(WrapText(word), word);  // nothing to break at

    QStringList words;
    for (int i = 0; i < 90; ++i) words << "ab";
    // 27 words take 27 * 2 + 26 = 80 characters, so the 27th blank is at column 81. It is the
    // first one past the limit and is dropped for the line break.
    const QString wrapped = WrapText(words.join(' '));
    const QStringList lines = wrapped.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 80);  // "ab ab ... ab" up to the blank at column 81
    for (const QString& line : lines) EXPECT_LE(line.size(), 81);

    const QString slashText = QString(85, QChar('a')) + "/rest";
    // Unlike a blank, a slash is kept. It ends the first line, which grows to 86 characters.
    EXPECT_EQ(WrapText(slashText), QString(85, QChar('a')) + "/\nrest");
    // Outer blanks are trimmed and existing line breaks are kept, so short lines are not joined.
    EXPECT_EQ(WrapText("  a\r\nb\rc  "), QString("a\nb\nc"));
}

TEST(GvQtBridge, SharedObjectCountDeletesAtLastRelease) {
    QObject* object = new QObject;
    QPointer<QObject> watch(object);
    EXPECT_EQ(GetSharedObjectRefCount(object), 0u);
    // 3 - 1 leaves 2, and releasing 2 more reaches zero. The QPointer must be null straight after
    // that, so the deletion cannot wait for an event loop.
    AddSharedObjectRefs(object, 3);
    ReleaseSharedObjectRefs(object, 1);
    EXPECT_EQ(GetSharedObjectRefCount(object), 2u);
    ReleaseSharedObjectRefs(object, 2);
    EXPECT_TRUE(watch.isNull());
    QObject* uncounted = new QObject;
    QPointer<QObject> watch2(uncounted);
    // An object that was never counted is deleted by its first release.
    ReleaseSharedObjectRefs(uncounted, 1);
    EXPECT_TRUE(watch2.isNull());
    ReleaseSharedObjectRefs(nullptr, 1);
}

TEST(GvVariableTypes, ResultTypeNamesAreExact) {
    // The position in this array is the numeric result type, so the order must match the codes 0
    // to 4.
    const char* names[] = {"Number", "Length", "String", "Boolean", "Variant"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetResultTypeName(i), names[i]);
        EXPECT_EQ(GetResultTypeFromName(GBuffer(names[i])), i);
    }
    EXPECT_EQ(GetResultTypeName(5), "");
    EXPECT_EQ(GetResultTypeName(-1), "");
    EXPECT_EQ(GetResultTypeFromName(GBuffer("number")), -1);
    // Type 4, Variant, has a name but is not offered for selection.
    EXPECT_EQ(GetSelectableResultTypes(), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_NE(GetVariableSourceTypeNameId(kGvSourceTypeScriptExpression), nullptr);
    EXPECT_EQ(*GetVariableSourceTypeNameId(kGvSourceTypeExternalXml), 4380010);
    EXPECT_EQ(GetVariableSourceTypeNameId(kGvSourceTypeInline), nullptr);
}

TEST(GvVariableTypes, MakeNumberVariantKeepsLargeAndNonFiniteValuesDouble) {
    // The smallest fitting type is expected. The rows step over each limit: 2147483647 is the last
    // Int, and 2147483648 needs LongLong. -2^63 still fits LongLong, but 2^63 is one too large and
    // stays Double.
    struct Case {
        double x;
        QMetaType::Type type;
    } cases[] = {
        {3.0, QMetaType::Int},
        {-2147483648.0, QMetaType::Int},
        {2147483647.0, QMetaType::Int},
        {2147483648.0, QMetaType::LongLong},
        {-9223372036854775808.0, QMetaType::LongLong},
        {9223372036854775808.0, QMetaType::Double},
        {1e300, QMetaType::Double},
        {3.5, QMetaType::Double},
        {std::numeric_limits<double>::quiet_NaN(), QMetaType::Double},
        {std::numeric_limits<double>::infinity(), QMetaType::Double},
        {-std::numeric_limits<double>::infinity(), QMetaType::Double},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<int>(MakeNumberVariant(c.x).type()), c.type) << c.x;
}

TEST(GvVariableTypes, NumberConversion) {
    EXPECT_EQ(ConvertToNumber(QVariant("3")), QVariant(3));
    EXPECT_EQ(ConvertToNumber(QVariant("3.5")), QVariant(3.5));
    EXPECT_EQ(ConvertToNumber(QVariant()), QVariant(0));
    EXPECT_EQ(ConvertToNumber(QVariant(true)), QVariant(1));
    EXPECT_EQ(ConvertToNumber(QVariant(7.25)).type(), QVariant::Double);
    // A value that is already numeric keeps its type: 5 is not narrowed to Int.
    EXPECT_EQ(ConvertToNumber(QVariant(qlonglong(5))).type(), QVariant::LongLong);
}

class LengthTest : public VariableLayerTest {};

TEST_F(LengthTest, LengthsWithUnits) {
    const double mm = GUnitSupport::GetFactorForUnitCode(GUnitSupport::kMillimeter);
    const double pt = GUnitSupport::GetFactorForUnitCode(GUnitSupport::kPoint);
    const double in = GUnitSupport::GetFactorForUnitCode(GUnitSupport::kInch);
    // A unit inside the text wins over the unit argument, so "12 pt" with "mm" gives points. With
    // neither, points apply. Unit case, outer blanks and exponents are tolerated.
    struct Case {
        QVariant value;
        const char* unit;
        double expected;
    } cases[] = {
        {QVariant("12 mm"), "", 12 * mm}, {QVariant("12"), "mm", 12 * mm},       {QVariant("12 pt"), "mm", 12 * pt},
        {QVariant("12MM"), "", 12 * mm},  {QVariant(" 1.5e1 in "), "", 15 * in}, {QVariant(2.0), "in", 2 * in},
        {QVariant(2.0), "", 2 * pt},      {QVariant("1,5 mm"), "in", 1.5 * in},  // decimal comma: the unit is ignored,
                                                                                 // the default applies
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ConvertVariableLength(c.value, GString(c.unit)).toDouble(), c.expected, 1e-9)
            << c.value.toString().toStdString();
    EXPECT_EQ(RaisedId([] { ConvertVariableLength(QVariant("12 XY"), GString()); }), 4380115);
    EXPECT_EQ(RaisedId([] { ConvertVariableLength(QVariant(1), GString("furlong")); }), 4380115);
    // RaisedId above already settles that this call raises. Here the text counts, which shows the
    // unit in lower case.
    try {
        ConvertVariableLength(QVariant("12 XY"), GString());
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetDescription().GetUTF8(), "Unsupported unit type: xy.");
    }
}

TEST(GvVariableTypes, IsVariableLength) {
    EXPECT_TRUE(IsVariableLength(QVariant("12 mm")));
    EXPECT_TRUE(IsVariableLength(QVariant("12 xy")));  // not looked up here
    EXPECT_FALSE(IsVariableLength(QVariant("12")));
    EXPECT_FALSE(IsVariableLength(QVariant(12.0)));
    EXPECT_FALSE(IsVariableLength(QVariant("mm")));
    // A decimal comma does not make a number here, although ConvertVariableLength accepts such
    // text.
    EXPECT_FALSE(IsVariableLength(QVariant("1,5 mm")));
    EXPECT_FALSE(IsVariableLength(QVariant("12 mm x")));
}

TEST(GvVariableTypes, ConvertToEachResultType) {
    EXPECT_EQ(ConvertToResultType(QVariant("42"), GvVariableTypes::kNumber), QVariant(42));
    EXPECT_EQ(ConvertToResultType(QVariant(42), GvVariableTypes::kString), QVariant("42"));
    // An invalid QVariant becomes the empty value of the target type: "" for a string, false for a
    // Boolean.
    EXPECT_EQ(ConvertToResultType(QVariant(), GvVariableTypes::kString), QVariant(""));
    EXPECT_EQ(ConvertToResultType(QVariant(), GvVariableTypes::kBoolean), QVariant(false));
    EXPECT_EQ(ConvertToResultType(QVariant("x"), GvVariableTypes::kVariant), QVariant("x"));
}
