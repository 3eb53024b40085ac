/*
 * Supplies the default sizes and spacings for new text, taken from a sample that a registered
 * factory makes. One shared record, guarded by a mutex, holds the factory and the measured values.
 * SetTextFactory only marks the record as unmeasured; the next getter measures it and stores the
 * result for later calls. Each getter then converts its value through the inverse of the caller's
 * matrix.
 */
#include "GtxDefaultTextMetrics.h"

#include <cmath>
#include <mutex>

#include "GODocument.h"
#include "GOPage.h"
#include "GOText.h"

namespace {

constexpr double kMetricsDefaultPointSize = 12.0;
// The em size of new text before a text factory has been measured: the object model's own
// estimate for a font without data (0.7 of the point size).
constexpr double kMetricsDefaultMSizeFactor = 0.7;

// Counts as measured from the start, because without a factory the defaults are the answer: size
// 12, em 8.4 and line height 13.2.
struct GtxDefaultTextMetricsRecord {
    bool measured = true;
    double pointSize = kMetricsDefaultPointSize;
    double mSize = kMetricsDefaultMSizeFactor * kMetricsDefaultPointSize;
    double charSpacing = 0;
    double spaceSpacing = 0;
    double lineHeight = kMetricsDefaultPointSize * 1.1;
    GtxTextFactory factory;
};

std::mutex& MetricsRecordLock() {
    static std::mutex lock;
    return lock;
}

// Callers must hold MetricsRecordLock while using the slot. It is null until first needed and
// again after DeleteDefaultTextMetrics.
std::unique_ptr<GtxDefaultTextMetricsRecord>& MetricsRecordSlot() {
    static std::unique_ptr<GtxDefaultTextMetricsRecord> slot;
    return slot;
}

// Rejects NaN and infinity as well as zero and negative values.
bool IsUsableMetric(double v) {
    return std::isfinite(v) && v > 0;
}

// Measures a text of the factory on a scratch page and stores what it finds. Values that are
// not usable (no text, zero or broken sizes) leave the defaults in place.
void MeasureFactoryText(const GtxTextFactory& factory, GtxDefaultTextMetricsRecord& record) {
    GODocument* scratch = GOScratchDoc::GetInstance();
    if (!scratch) return;
    std::shared_ptr<GOPage> page = scratch->InsertPage(-1, GRect(0, 0, 100, 100));
    try {
        // Declared inside the try block so that the text is destroyed before its page is removed,
        // on both the normal and the failing path.
        std::unique_ptr<GOText> text = factory(GString(), page.get());
        if (text) {
            double size = text->GetRealPointSize();
            double fontSize = text->GetFontSize();
            if (IsUsableMetric(size)) {
                record.pointSize = size;
                double em = text->GetMSizeEstimate();
                record.mSize = IsUsableMetric(em) ? em : kMetricsDefaultMSizeFactor * size;
                // Converts spacings from font units to the real size. A real size of 24 with a
                // font size of 12 gives 2, so a character spacing of 0.5 becomes 1. A font size of
                // zero gives 0 and so no spacing.
                double perUnit = (fontSize != 0 && std::isfinite(fontSize)) ? size / fontSize : 0;
                record.charSpacing = text->GetCharSpacing() * perUnit;
                // A space receives the character spacing as well as the word spacing: 1 plus 1.5 *
                // 2 makes 4.
                record.spaceSpacing = record.charSpacing + text->GetWordSpacing() * perUnit;
                record.lineHeight = size * GetLineSpacingFactor();
            }
        }
    } catch (...) {
        // The scratch page must go even on failure. The exception also skips the storing step, so
        // the record stays unmeasured and the next getter tries again.
        scratch->RemovePage(scratch->GetPageIndex(*page));
        throw;
    }
    scratch->RemovePage(scratch->GetPageIndex(*page));
}

// A copy of the record, measured first when it has to be.
GtxDefaultTextMetricsRecord CurrentMetricsRecord() {
    GtxTextFactory factory;
    {
        std::lock_guard<std::mutex> guard(MetricsRecordLock());
        auto& slot = MetricsRecordSlot();
        if (!slot) slot.reset(new GtxDefaultTextMetricsRecord);
        if (slot->measured) return *slot;
        factory = slot->factory;
    }
    // Measured outside the lock: the factory may ask for defaults itself.
    GtxDefaultTextMetricsRecord measured;
    measured.factory = factory;
    if (factory) MeasureFactoryText(factory, measured);
    measured.measured = true;
    std::lock_guard<std::mutex> guard(MetricsRecordLock());
    auto& slot = MetricsRecordSlot();
    // The slot may have been emptied while the lock was released.
    if (!slot) slot.reset(new GtxDefaultTextMetricsRecord);
    *slot = measured;
    return *slot;
}

// Returns a length, so the direction and sign of v drop out. Under a matrix that scales by 2, a
// value of 12 comes back as 6.
double MetricsLengthThroughInverse(const GMatrix& matrix, const GSize& v) {
    GSize t = matrix.GetInverse().Transform(v);
    return std::hypot(t.width, t.height);
}

}  // namespace

double GetLineSpacingFactor() {
    // The record's default line height repeats this number, so the two have to change together.
    return 1.1;
}

void SetTextFactory(GtxTextFactory factory) {
    std::lock_guard<std::mutex> guard(MetricsRecordLock());
    auto& slot = MetricsRecordSlot();
    if (!slot) slot.reset(new GtxDefaultTextMetricsRecord);
    slot->factory = std::move(factory);
    // Makes the next getter measure again; until then the old values stay in the record but are
    // not handed out.
    slot->measured = false;
}

bool HasTextFactory() {
    std::lock_guard<std::mutex> guard(MetricsRecordLock());
    return MetricsRecordSlot() && static_cast<bool>(MetricsRecordSlot()->factory);
}

// The factory is copied under the lock and called after its release, so it can use the functions
// here without blocking on the mutex. The result is null when no factory is set.
std::unique_ptr<GOText> CreateText(const GString& text, void* context) {
    GtxTextFactory factory;
    {
        std::lock_guard<std::mutex> guard(MetricsRecordLock());
        if (MetricsRecordSlot()) factory = MetricsRecordSlot()->factory;
    }
    if (!factory) return nullptr;
    return factory(text, context);
}

double MeasureHorizontalThrough(const GMatrix& matrix, double x) {
    return MetricsLengthThroughInverse(matrix, GSize(x, 0));
}

double MeasureVerticalThrough(const GMatrix& matrix, double y) {
    return MetricsLengthThroughInverse(matrix, GSize(0, y));
}

double GetDefaultFontSize(const GMatrix& matrix) {
    return MeasureVerticalThrough(matrix, CurrentMetricsRecord().pointSize);
}

double GetDefaultMSize(const GMatrix& matrix) {
    return MeasureVerticalThrough(matrix, CurrentMetricsRecord().mSize);
}

double GetDefaultLeading(const GMatrix& matrix) {
    return MeasureVerticalThrough(matrix, CurrentMetricsRecord().lineHeight);
}

double GetDefaultCharacterSpacing(const GMatrix& matrix) {
    return MeasureHorizontalThrough(matrix, CurrentMetricsRecord().charSpacing);
}

double GetDefaultWordSpacing(const GMatrix& matrix) {
    return MeasureHorizontalThrough(matrix, CurrentMetricsRecord().spaceSpacing);
}

// Drops the factory together with the values, so the getters fall back to the built-in defaults
// until a new factory is set.
void DeleteDefaultTextMetrics() {
    std::lock_guard<std::mutex> guard(MetricsRecordLock());
    MetricsRecordSlot().reset();
}
