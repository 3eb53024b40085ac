// Line recognition: items grouped by baseline direction and height, ordered along the
// baseline and cut where the gap reaches one and a half em.
#include "GtxTextRecognizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GMathLib.h"
#include "GOContent.h"
#include "GOFontResource.h"
#include "GOPage.h"
#include "GOText.h"
#include "GOutline.h"
#include "GtxGlyphPoints.h"
#include "GtxTextInfo.h"

namespace {

using GtxGlyphPoints::EqualWithin;

bool EqualAtLocalPrecision(double a, double b) {
    return EqualWithin(a, b, GLocalPrecisionSetter::GetPrecision());
}

// The page turned by -angle: a baseline of that direction runs along x.
GMatrix LineFrame(double angle) {
    return GMatrix(GMatrix::kRotation, -GMathLib::degrees(angle));
}

// Sorts items by the x of their start in the line frame of the angle.
void SortAlong(GTable<GtxTextInfo*>& items, double angle) {
    const GMatrix frame = LineFrame(angle);
    std::vector<std::pair<double, GtxTextInfo*>> keyed;
    keyed.reserve(items.GetSize());
    for (GtxTextInfo* item : items) keyed.emplace_back(frame.Transform(item->GetStartPoint()).x, item);
    std::sort(keyed.begin(), keyed.end(),
              [](const std::pair<double, GtxTextInfo*>& a, const std::pair<double, GtxTextInfo*>& b) {
                  return a.first < b.first;
              });
    for (size_t i = 0; i < keyed.size(); ++i) items[i] = keyed[i].second;
}

// Weighted buckets: the value that carries the most glyphs, the first opened among equals;
// false when no bucket carries any glyph.
template <class Value, class Same>
bool Heaviest(const std::vector<std::pair<Value, long>>& weighted, Same same, Value& out) {
    std::vector<std::pair<Value, long>> buckets;
    for (const auto& entry : weighted) {
        auto it = std::find_if(buckets.begin(), buckets.end(),
                               [&](const std::pair<Value, long>& b) { return same(b.first, entry.first); });
        if (it == buckets.end())
            buckets.push_back(entry);
        else
            it->second += entry.second;
    }
    long best = 0;
    bool found = false;
    for (const auto& bucket : buckets)
        if (bucket.second > best) {
            best = bucket.second;
            out = bucket.first;
            found = true;
        }
    return found;
}

}  // namespace

// Lines

GtxTextRecognitionLine::GtxTextRecognitionLine(const GTable<GtxTextInfo*>& items, int32_t mode)
    : fItems(items), fMode(mode) {
    double sum = 0;
    for (GtxTextInfo* item : fItems) {
        sum += item->GetAngle();
        fLargestPointSize = std::max(fLargestPointSize, item->GetPointSize());
    }
    fAngle = fItems.IsEmpty() ? 0 : sum / double(fItems.GetSize());
    SortItems();
}

GMatrix GtxTextRecognitionLine::ToLineFrame() const {
    return LineFrame(fAngle);
}

void GtxTextRecognitionLine::SortItems() {
    SortAlong(fItems, fAngle);
}

void GtxTextRecognitionLine::SetAngle(double angle) {
    if (EqualAtLocalPrecision(angle, fAngle)) return;
    fAngle = angle;
    fBaseStart.x = kNotComputedSmall;
    fExtentLeft = kNotComputedSmall;
    SortItems();
}

double GtxTextRecognitionLine::GetMeanItemAngle() const {
    if (fItems.IsEmpty()) return 0;
    double sum = 0;
    for (GtxTextInfo* item : fItems) sum += item->GetAngle();
    return sum / double(fItems.GetSize());
}

void GtxTextRecognitionLine::GetBaseLine(GPoint& start, GPoint& end) {
    if (fBaseStart.x == kNotComputedSmall && !fItems.IsEmpty()) {
        const GMatrix frame = ToLineFrame();
        fBaseStart = frame.Transform(fItems[0]->GetStartPoint());
        fBaseEnd = frame.Transform(fItems.Last()->GetEndPoint());
    }
    start = fBaseStart;
    end = fBaseEnd;
}

GRect GtxTextRecognitionLine::GetRect() {
    GPoint start, end;
    GetBaseLine(start, end);
    return GRect(start.x, start.y, end.x, start.y + fLargestPointSize);
}

void GtxTextRecognitionLine::GetGlyphExtent(double& left, double& right) {
    if (fExtentLeft == kNotComputedSmall) {
        GPoint start, end;
        GetBaseLine(start, end);
        const GMatrix frame = ToLineFrame();
        double l = start.x, r = start.x;
        auto baselineRule = [&](const GtxTextInfo& item) {
            const GPoint s = frame.Transform(item.GetStartPoint());
            const GPoint e = frame.Transform(item.GetEndPoint());
            if (EqualAtLocalPrecision(l, r)) l = s.x;
            r = std::max(r, e.x);
        };
        for (GtxTextInfo* item : fItems) {
            GOTextBase* text = item->GetTextObject();
            const std::shared_ptr<GOFontResource> font = text ? text->GetFont() : nullptr;
            // Clip texts have no content of their own to place them on the page: their
            // baselines serve.
            const bool outlines = fMode == 0 && font && font->GetType() != GOFontResource::eType3 &&
                                  font->IsEmbedded() && text->GetParentContent();
            if (!outlines) {
                baselineRule(*item);
                continue;
            }
            const GMatrix toPage = text->GetContentToPageMatrix() * frame;
            const GMatrix textToContent = text->GetStartMatrix() * text->GetMatrix();
            const bool vertical = font->IsVertical();
            GOTextIterator it(*text);
            for (; it.IsValid(); it.Next()) {
                GOutline outline;
                if (!it.GetGlyphOutLine(outline) || outline.GetNumNodes() < 1) continue;
                const double from = it.GetOffset(), to = it.GetOffset() + it.GetCharWidth();
                const GPoint origin = vertical ? GPoint(0, from) : GPoint(from, 0);
                const GPoint advance = vertical ? GPoint(0, to) : GPoint(to, 0);
                const GPoint o = toPage.Transform(textToContent.Transform(origin));
                const GPoint a = toPage.Transform(textToContent.Transform(advance));
                if (!std::isfinite(o.x) || !std::isfinite(a.x)) continue;
                if (EqualAtLocalPrecision(l, r)) l = o.x;
                r = std::max(r, a.x);
            }
            if (it.CharStringToCharCodesFailed()) baselineRule(*item);
        }
        fExtentLeft = l;
        fExtentRight = r;
    }
    left = fExtentLeft;
    right = fExtentRight;
}

GRect GtxTextRecognitionLine::GetGlyphRect() {
    double left = 0, right = 0;
    GetGlyphExtent(left, right);
    GPoint start, end;
    GetBaseLine(start, end);
    return GRect(left, start.y, right, start.y + fLargestPointSize);
}

double GtxTextRecognitionLine::GetGlyphCenter() {
    double left = 0, right = 0;
    GetGlyphExtent(left, right);
    return (left + right) / 2;
}

bool GtxTextRecognitionLine::IsBlank() {
    double left = 0, right = 0;
    GetGlyphExtent(left, right);
    return EqualAtLocalPrecision(left, right);
}

double GtxTextRecognitionLine::GetDominantPointSize() {
    if (fDominantPointSize == kNotComputedLarge) {
        std::vector<std::pair<double, long>> weighted;
        for (GtxTextInfo* item : fItems)
            weighted.emplace_back(item->GetPointSize(),
                                  item->GetTextObject() ? item->GetTextObject()->GetNumberOfGlyphs() : 0);
        double size = kNotComputedLarge;
        if (Heaviest(
                weighted, [](double a, double b) { return EqualWithin(a, b, 0.01); }, size))
            fDominantPointSize = size;
    }
    return fDominantPointSize;
}

GBuffer GtxTextRecognitionLine::GetDominantFontName() {
    if (fDominantFontName.empty()) {
        std::vector<std::pair<std::string, long>> weighted;
        for (GtxTextInfo* item : fItems) {
            GOTextBase* text = item->GetTextObject();
            if (!text) continue;
            const std::shared_ptr<GOFontResource>& font = text->GetFont();
            weighted.emplace_back(font ? font->GetFontName(true).GetUTF8() : std::string(), text->GetNumberOfGlyphs());
        }
        std::string name;
        if (Heaviest(
                weighted, [](const std::string& a, const std::string& b) { return a == b; }, name))
            fDominantFontName = name;
    }
    return GBuffer(fDominantFontName);
}

double GtxTextRecognitionLine::GetMinMSize() {
    if (fMinMSize == kNotComputedLarge)
        for (GtxTextInfo* item : fItems) fMinMSize = std::min(fMinMSize, item->GetMSize());
    return fMinMSize;
}

double GtxTextRecognitionLine::GetFirstWordWidth() {
    if (fFirstWordWidth == kNotComputedSmall && !fItems.IsEmpty()) {
        const GMatrix frame = ToLineFrame();
        const double a = frame.Transform(fItems[0]->GetStartPoint()).x;
        double b = a;
        for (GtxTextInfo* item : fItems) {
            const double m = item->GetMSize();
            const GPoint s = frame.Transform(item->GetStartPoint());
            const GPoint e = frame.Transform(item->GetEndPoint());
            if (s.x > b + 0.5 * m) break;
            b = frame.Transform(item->GetFirstSpacePoint()).x;
            if (e.x > b + 0.0001) break;
        }
        fFirstWordWidth = b - a;
    }
    return fFirstWordWidth;
}

bool GtxTextRecognitionLine::HasSelectedItem() const {
    for (GtxTextInfo* item : fItems)
        if (item->IsSelected()) return true;
    return false;
}

// The recognizer

GtxTextRecognizer::GtxTextRecognizer(GtxTextInfoReport* report, int32_t mode) : fMode(mode), fReport(report) {}

GtxTextRecognizer::GtxTextRecognizer(GOPage& page, int32_t mode)
    : fMode(mode), fOwnsReport(true), fReport(new GtxTextInfoReport(0)) {
    // Outside a run every text counts as selected.
    GtxGatherTextItemsVisitor gatherer(0, fReport);
    gatherer.GatherContent(page.GetContent());
}

GtxTextRecognizer::~GtxTextRecognizer() {
    DeleteLines();
    DeleteBlocks();
    if (fOwnsReport) delete fReport;
}

void GtxTextRecognizer::DeleteLines() {
    for (GtxTextRecognitionLine* line : fLines) delete line;
    fLines.Clear();
    for (GtxTextRecognitionLine* line : fBlankLines) delete line;
    fBlankLines.Clear();
}

void GtxTextRecognizer::DeleteBlocks() {
    for (GtxRecognitionBlock* block : fBlocks) delete block;
    fBlocks.Clear();
}

void GtxTextRecognizer::Recognize() {
    RecognizeLines();
    if (fMode != 0) BuildBlocks();
}

void GtxTextRecognizer::RecognizeLines() {
    GTable<GTable<BaselineEntry>> groups;
    GroupByBaseline(groups);
    BuildLines(groups);
    SeparateBlankLines();
}

void GtxTextRecognizer::GroupByBaseline(GTable<GTable<BaselineEntry>>& groups) const {
    groups.Clear();
    if (!fReport) return;
    std::vector<BaselineEntry> entries;
    for (GtxTextInfo* item : fReport->GetItems()) {
        const GMatrix frame = LineFrame(item->GetAngle());
        entries.push_back(BaselineEntry{item, frame.Transform(item->GetStartPoint()),
                                        frame.Transform(item->GetEndPoint()), item->GetAngle()});
    }
    std::vector<bool> used(entries.size(), false);
    for (size_t j = 0; j < entries.size(); ++j) {
        if (used[j]) continue;
        const BaselineEntry& seed = entries[j];
        GTable<BaselineEntry> group;
        group.Add(seed);
        for (size_t i = j + 1; i < entries.size(); ++i) {
            if (used[i]) continue;
            const BaselineEntry& e = entries[i];
            const double em = std::min(seed.item->GetMSize(), e.item->GetMSize());
            if (EqualWithin(seed.angle, e.angle, 0.1) && EqualWithin(seed.start.y, e.start.y, 0.25 * em)) {
                group.Add(e);
                used[i] = true;
            }
        }
        used[j] = true;
        groups.Add(std::move(group));
    }
}

void GtxTextRecognizer::BuildLines(GTable<GTable<BaselineEntry>>& groups) {
    DeleteLines();
    for (GTable<BaselineEntry>& group : groups) {
        if (group.IsEmpty()) continue;
        double sum = 0;
        for (const BaselineEntry& e : group) sum += e.angle;
        const double a = sum / double(group.GetSize());
        const GMatrix frame = LineFrame(a);
        for (BaselineEntry& e : group)
            if (!EqualAtLocalPrecision(e.angle, a)) {
                e.start = frame.Transform(e.item->GetStartPoint());
                e.end = frame.Transform(e.item->GetEndPoint());
                e.angle = a;
            }
        std::sort(group.begin(), group.end(),
                  [](const BaselineEntry& x, const BaselineEntry& y) { return x.start.x < y.start.x; });

        GTable<GtxTextInfo*> open;
        open.Add(group[0].item);
        for (size_t i = 1; i < group.GetSize(); ++i) {
            const GtxTextInfo& p = *group[i - 1].item;
            const GtxTextInfo& c = *group[i].item;
            const double dx = c.GetStartPoint().x - p.GetEndPoint().x;
            const double dy = c.GetStartPoint().y - p.GetEndPoint().y;
            const double m = std::min(p.GetMSize(), c.GetMSize());
            if ((1.5 * m) * (1.5 * m) > dx * dx + dy * dy) {
                open.Add(group[i].item);
            } else {
                fLines.Add(new GtxTextRecognitionLine(open, fReport->GetMode()));
                open.Clear();
                open.Add(group[i].item);
            }
        }
        fLines.Add(new GtxTextRecognitionLine(open, fReport->GetMode()));
    }
}

void GtxTextRecognizer::SeparateBlankLines() {
    for (size_t i = fLines.GetSize(); i > 0; --i) {
        GtxTextRecognitionLine* line = fLines[i - 1];
        if (line->IsBlank()) {
            fBlankLines.Add(line);
            fLines.RemoveAt(i - 1);
        }
    }
}
