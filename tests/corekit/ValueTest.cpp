/*
 * Checks small value types, unit and date conversions, progress reporting and observer
 * notification through their public calls, often as a round trip: text is parsed and formatted
 * again, a point is transformed and brought back. Tables of cases hold input beside the expected
 * answer, including error codes. The progress tests use recorders that store what they are told,
 * so that the order and number of reports can be checked too. Only the test of nested shares
 * touches process-wide state, and it resets the progress center at its end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GDateTime.h"
#include "GGeometry.h"
#include "GProgress.h"
#include "GRange.h"
#include "GSubject.h"
#include "GUnitSupport.h"
#include "GValue.h"

// The offset is the number that the text gives to stored value 0, so the same one must go to Set
// and ToString. Formatting sorts and joins: "7 - 9 , 2" gives "2,7-9", and "1,2,3" gives "1-3".
TEST(GRange, ParsesAndFormats) {
    struct Case {
        const char* text;
        int offset;
        // 0 is success, 1 malformed text such as an empty item, 2 a range that runs backwards.
        int error;
        const char* formatted;
    } cases[] = {
        {"1-3,5", 1, 0, "1-3,5"}, {" 7 - 9 , 2", 0, 0, "2,7-9"},
        {"4-", 1, 0, "4-"},       {"3-1", 0, 2, ""},
        {"1,,2", 0, 1, ""},       {"a", 0, 1, ""},
        {"1,2,3", 0, 0, "1-3"},
    };
    for (const Case& c : cases) {
        GRange r;
        EXPECT_EQ(r.Set(GString(c.text), c.offset), c.error) << c.text;
        // After a failed parse only the error code counts; the formatted text is not compared.
        if (c.error == 0) {
            EXPECT_EQ(r.ToString(c.offset).GetUTF8(), c.formatted) << c.text;
        }
    }
    // With offset 1 the text "2-" starts at stored value 1, so 0 is outside.
    GRange pages(GString("2-"), 1);
    EXPECT_EQ(pages.IsInRange(0), 0);
    EXPECT_EQ(pages.IsInRange(500), 1);
    // Resolve takes the last value, inclusive: 1, 2 and 3 remain, three values.
    EXPECT_EQ(pages.Resolve(3).GetCount(), 3);
    // A sequence (first, count); count -1 is open to the end.
    auto Seq = [](int64_t first, int64_t count) { return GRange(first, count); };
    // Containment: 0 a proper part, 1 the same values, 2 a value the other lacks.
    struct Containment {
        GRange part;
        GRange whole;
        int result;
    };
    // The ends matter: (10, 1) is the last value of (1, 10), while (11, 1) is one past it. An
    // empty range is a proper part of a filled one and equal to another empty one.
    const Containment containment[] = {
        {Seq(5, 1), Seq(1, 10), 0},  {Seq(1, 10), Seq(5, 1), 2},  {Seq(1, 2), Seq(5, 1), 2},
        {Seq(1, 10), Seq(1, 10), 1}, {GRange(), Seq(1, 3), 0},    {GRange(), GRange(), 1},
        {Seq(3, 5), Seq(0, -1), 0},  {Seq(0, -1), Seq(3, 5), 2},  {Seq(0, 11), Seq(1, 10), 2},
        {Seq(10, 1), Seq(1, 10), 0}, {Seq(11, 1), Seq(1, 10), 2},
    };
    for (const Containment& c : containment)
        EXPECT_EQ(c.part.PartialOrderLessThan(c.whole), c.result)
            << c.part.ToString().GetUTF8() << " in " << c.whole.ToString().GetUTF8();
}

TEST(GValue, TypesAndConversions) {
    EXPECT_EQ(GValue(true).GetType(), GValue::kBool);
    EXPECT_EQ(GValue(GString("x")).GetType(), GValue::kString);
    EXPECT_EQ(GValue(3L).GetDouble(), 3.0);
    // Doubles that no long can hold, NaN as well as 1e300, convert to 0.
    EXPECT_EQ(GValue(std::nan("")).GetLong(), 0);
    EXPECT_EQ(GValue(1e300).GetLong(), 0);
    EXPECT_EQ(GValue(GString("12")).GetLong(), 12);
    EXPECT_EQ(GValue(2.5), GValue(2.5));
    // The type takes part in equality, so a long 2 differs from a double 2.
    EXPECT_NE(GValue(2L), GValue(2.0));
}

TEST(GGeometry, MatricesFollowPdfConvention) {
    GMatrix translate(GMatrix::kTranslation, 10, 20);
    GMatrix scale(GMatrix::kScale, 2, 3);
    // The left matrix applies first: (1, 1) scales to (2, 3), then moves to (12, 23). The other
    // order would give (22, 63).
    GPoint p = (scale * translate).Transform(GPoint(1, 1));  // scale first, then translate
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);
    GMatrix rot(GMatrix::kRotation, 90);
    GPoint q = rot.Transform(GPoint(1, 0));
    // Near 0 this comparison allows next to no error, so a cosine of 90 degrees left at about
    // 6e-17 would fail.
    EXPECT_DOUBLE_EQ(q.x, 0);
    EXPECT_DOUBLE_EQ(q.y, 1);
    GMatrix m(2, 1, -1, 3, 5, 7);
    GPoint back = m.GetInverse().Transform(m.Transform(GPoint(4, -2)));
    EXPECT_NEAR(back.x, 4, 1e-12);
    EXPECT_NEAR(back.y, -2, 1e-12);
    // The corners turn to x from -5 to 0 and y from 0 to 10; the result is the upright rectangle
    // around them.
    GRect r = rot.Transform(GRect(0, 0, 10, 5));
    EXPECT_EQ(r, GRect(-5, 0, 0, 10));
}

TEST(GDateTime, PdfDatesRoundTrip) {
    GDateTime t;
    ASSERT_EQ(t.SetFromPDFDateTime(GBuffer("D:20241231235959+01'30'")), 1);
    EXPECT_EQ(t.GetAsPDFDateTime().Str(), "D:20241231235959+01'30'");
    // The offset is ahead of UTC, so it is subtracted: 23:59:59 less 1:30 is 22:29:59.
    EXPECT_EQ(t.GetUTCSeconds(), GDateTime(2024, 12, 31, 22, 29, 59).GetUTCSeconds());
    ASSERT_EQ(t.SetFromPDFDateTime(GBuffer("D:1999")), 1);
    // Month and day left out of a PDF date count as 01.
    EXPECT_EQ(t.GetDateAsString().GetUTF8(), "1999-01-01");
    EXPECT_EQ(t.SetFromPDFDateTime(GBuffer("yesterday")), 0);
    EXPECT_EQ(t.SetFromPDFDateTime(GBuffer("D:20241341")), 0);
}

TEST(GUnitSupport, SymbolsAndFactors) {
    // Passes only if no two units share a symbol.
    for (int32_t code = 0; code < GUnitSupport::kNumUnits; ++code)
        EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol(GUnitSupport::GetSymbolForUnitCode(code)), code);
    EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol("MM"), GUnitSupport::kMillimeter);
    EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol("furlong"), -1);
    // Values are in points, 72 to the inch, and an inch is 25.4 mm.
    EXPECT_EQ(GUnitSupport::FormatValueWithoutUnit(72.0, GUnitSupport::kMillimeter).GetUTF8(), "25.4");
}

namespace {
struct Recorder : GProgressor {
    // Belongs to the test, which reads it while the center holds the recorder.
    std::vector<double>* values;
    explicit Recorder(std::vector<double>* v) : values(v) {}
    void ValueChanged(double f) override { values->push_back(f); }
};
}  // namespace

TEST(GProgress, StepCountsReportTheirShareOfAPositiveMaximum) {
    std::vector<double> seen;
    Recorder progressor(&seen);
    EXPECT_EQ(progressor.GetCurrentValue(), -1);
    EXPECT_EQ(progressor.GetMaximum(), -1);
    progressor.SetCurrentValue(5);  // no maximum yet: nothing to report
    EXPECT_TRUE(seen.empty());
    progressor.SetMaximum(200);
    progressor.SetCurrentValue(50);
    EXPECT_EQ(progressor.GetCurrentValue(), 50);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0], 0.25);
}

// Each share is a fraction of the enclosing one and is reported when its scope ends, hence the
// inner braces.
TEST(GProgress, NestedSharesAddUp) {
    std::vector<double> seen;
    auto* center = new GDefaultProgressCenter;
    center->SetProgressor(new Recorder(&seen));
    GProgressCenter::SetInstance(center);
    {
        GProgress job(1.0);
        for (int input = 0; input < 2; ++input) {
            GProgress one(0.5);
            { GProgress open(0.1); }
            { GProgress process(0.6); }
        }
    }
    // Three reports for each of two inputs and one for the job: 0.05, 0.35, 0.5, 0.55, 0.85, 1.0,
    // 1.0.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_NEAR(seen[0], 0.05, 1e-12);
    EXPECT_NEAR(seen[1], 0.35, 1e-12);
    EXPECT_NEAR(seen[2], 0.5, 1e-12);
    EXPECT_NEAR(seen[5], 1.0, 1e-12);
    EXPECT_NEAR(seen[6], 1.0, 1e-12);
    // The recorder points to a local vector, so the center must not stay installed after the test.
    GProgressCenter::SetInstance(nullptr);
}

namespace {
struct CountRecorder : GProgressor {
    std::vector<double> values, maxima;
    void ValueChanged(double v) override { values.push_back(v); }
    void MaximumChanged(double m) override { maxima.push_back(m); }
};
}  // namespace

// Work counted in units: a value out of a maximum, both unset (-1) at first.
TEST(GProgress, CountsOutOfAMaximum) {
    CountRecorder p;
    EXPECT_EQ(p.GetCurrentValue(), -1);
    EXPECT_EQ(p.GetMaximum(), -1);
    p.SetMaximum(int64_t(1) << 40);
    p.SetCurrentValue(int64_t(1) << 39);
    // Zero is a real count, unlike the unset -1, and is reported as 0.0.
    p.SetCurrentValue(0);
    EXPECT_EQ(p.GetCurrentValue(), 0);
    EXPECT_EQ(p.GetMaximum(), int64_t(1) << 40) << "larger than 32 bits";
    EXPECT_EQ(p.values, (std::vector<double>{0.5, 0.0}));
    EXPECT_EQ(p.maxima, (std::vector<double>{1099511627776.0}));
}

namespace {
struct SelfDetacher : GObserver {
    int calls = 0;
    void Update(GSubject* s, int32_t, void*) override {
        ++calls;
        // Changes the subject's list of observers while Notify is still at work on it.
        s->Detach(this);
    }
};
}  // namespace

TEST(GSubject, ObserverMayDetachWhileNotified) {
    GSubject subject;
    SelfDetacher a, b;
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Notify(1);
    subject.Notify(1);
    // Each observer leaves during its first call, so two notifications make one call each.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(subject.GetNumObservers(), 0u);
}
