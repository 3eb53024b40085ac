#include "GStringPool.h"

#include "GUnitSupport.h"

#include <algorithm>
#include <iterator>
#include <fstream>
#include <sstream>
#include <system_error>

GStringPool& GStringPool::GetInstance() {
    static GStringPool* pool = new GStringPool;  // lives until the process ends
    return *pool;
}

void GStringPool::AddString(const GBuffer& language, int32_t id, const GString& text) {
    std::lock_guard<std::mutex> guard(fLock);
    Table& table = fTables[language];
    const GString& owned = table.owned.emplace_back(text);
    table.recent.push_back(Text{id, table.added++, nullptr, nullptr, &owned});
}

void GStringPool::AddStrings(const GBuffer& language, const GStringPoolEntry* entries, size_t count,
                             const GEncoding& encoding) {
    std::lock_guard<std::mutex> guard(fLock);
    Table& table = fTables[language];
    // The layers add some fifty tables one after another: the vector grows geometrically, not
    // by each table (which would copy it at every addition).
    std::vector<Text>& recent = table.recent;
    const size_t needed = recent.size() + count;
    if (needed > recent.capacity()) recent.reserve(std::max(needed, 2 * recent.capacity()));
    for (size_t i = 0; i < count; ++i)
        recent.push_back(Text{entries[i].id, table.added++, entries[i].text, &encoding, nullptr});
}

namespace {
// By id, the texts of one id in the order they were added.
struct Before {
    template <class T>
    bool operator()(const T& a, const T& b) const {
        return a.id != b.id ? a.id < b.id : a.added < b.added;
    }
};

// Puts texts[first, last) (contiguous) in the order of `before` (a strict total order). The
// texts come as whole tables, one after another, each mostly in id order: the runs already in
// order are merged pairwise, a few passes over the texts where a sort of some thousands of them
// was most of what the layers' start cost. Each pass merges from the texts into one buffer or
// back, so that no pass takes memory of its own.
template <class It, class Less>
void OrderRuns(It first, It last, Less before) {
    const size_t n = static_cast<size_t>(last - first);
    if (n < 2) return;
    using T = typename std::iterator_traits<It>::value_type;
    T* const texts = &*first;
    std::vector<size_t> bounds{0};
    for (size_t i = 1; i < n; ++i)
        if (!before(texts[i - 1], texts[i])) bounds.push_back(i);
    bounds.push_back(n);
    if (bounds.size() <= 2) return;
    std::vector<T> buffer(n);
    T* from = texts;
    T* to = buffer.data();
    std::vector<size_t> merged;
    while (bounds.size() > 2) {
        merged.assign(1, 0);
        size_t i = 0;
        for (; i + 2 < bounds.size(); i += 2) {
            std::merge(from + bounds[i], from + bounds[i + 1], from + bounds[i + 1], from + bounds[i + 2],
                       to + bounds[i], before);
            merged.push_back(bounds[i + 2]);
        }
        if (i + 1 < bounds.size()) {
            // The last run has no partner in this pass.
            std::copy(from + bounds[i], from + bounds[i + 1], to + bounds[i]);
            merged.push_back(bounds.back());
        }
        bounds.swap(merged);
        std::swap(from, to);
    }
    if (from != texts) std::copy(from, from + n, texts);
}

// Of the texts of one id (in the order of Before), the one added last counts; a removed one
// (neither raw nor text) goes.
template <class T>
void KeepLastOfEachId(std::vector<T>& texts) {
    size_t kept = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i + 1 < texts.size() && texts[i + 1].id == texts[i].id) continue;
        if (!texts[i].raw && !texts[i].text) continue;
        // Up to the first text that goes, every text stays where it is.
        if (kept != i) texts[kept] = texts[i];
        ++kept;
    }
    texts.resize(kept);
}

template <class T>
typename std::vector<T>::iterator FirstOfId(std::vector<T>& texts, int32_t id) {
    return std::lower_bound(texts.begin(), texts.end(), id, [](const T& t, int32_t wanted) { return t.id < wanted; });
}
}  // namespace

void GStringPool::Order(Table& table) {
    std::vector<Text>& texts = table.recent;
    if (table.recentOrdered == texts.size()) return;
    // The texts added since the last ordering (mostly whole tables, each in id order already)
    // are ordered on their own and merged into the ordered part.
    const Before before;
    const auto middle = texts.begin() + static_cast<std::ptrdiff_t>(table.recentOrdered);
    OrderRuns(middle, texts.end(), before);
    if (middle != texts.begin() && before(*middle, *(middle - 1)))
        std::inplace_merge(texts.begin(), middle, texts.end(), before);
    KeepLastOfEachId(texts);
    table.recentOrdered = texts.size();
}

void GStringPool::Merge(Table& table) {
    Order(table);
    std::vector<Text>& recent = table.recent;
    if (recent.empty()) return;
    std::vector<Text>& texts = table.texts;
    if (texts.empty()) {
        // Ordered already, one text per id (a text removed since stays marked, as in `texts`).
        texts.swap(recent);
    } else {
        // The texts of `recent` were added after those of `texts`: of one id, they come second.
        std::vector<Text> merged;
        merged.reserve(texts.size() + recent.size());
        std::merge(texts.begin(), texts.end(), recent.begin(), recent.end(), std::back_inserter(merged), Before());
        KeepLastOfEachId(merged);
        texts.swap(merged);
    }
    std::vector<Text>().swap(recent);
    table.recentOrdered = 0;
}

const GString* GStringPool::Find(Table& table, int32_t id) {
    Order(table);
    // A recent text of the id counts, also a removed one; only without one does `texts` answer.
    for (std::vector<Text>* part : {&table.recent, &table.texts}) {
        auto it = FirstOfId(*part, id);
        if (it == part->end() || it->id != id) continue;
        if (!it->raw && !it->text) return nullptr;
        if (!it->text) {
            it->text = &table.owned.emplace_back(GBuffer(it->raw), *it->encoding);
            it->raw = nullptr;
        }
        return it->text;
    }
    return nullptr;
}

void GStringPool::RemoveStrings(const GBuffer& language, int32_t firstId, int32_t lastId) {
    std::lock_guard<std::mutex> guard(fLock);
    auto it = fTables.find(language);
    if (it == fTables.end()) return;
    Order(it->second);
    // The texts of the range are marked removed where they stand (the next ordering drops
    // them): closing the gap would move, and so write, every text after them.
    for (std::vector<Text>* part : {&it->second.recent, &it->second.texts})
        for (auto first = FirstOfId(*part, firstId); first != part->end() && first->id <= lastId; ++first) {
            first->raw = nullptr;
            first->text = nullptr;
        }
}

GString GStringPool::GetString(const GBuffer& language, int32_t id) const {
    std::lock_guard<std::mutex> guard(fLock);
    auto t = fTables.find(language);
    if (t != fTables.end())
        if (const GString* text = Find(t->second, id)) return *text;
    return GString();
}

GString GStringPool::GetString(int32_t id) const {
    GString s = GetString(GetLanguage(), id);
    if (s.IsEmpty() && GetLanguage() != "enUS") s = GetString(GBuffer("enUS"), id);
    if (s.IsEmpty()) s = GetString(GBuffer(cNeutral), id);
    return s;
}

void GStringPool::OrderAll() {
    std::lock_guard<std::mutex> guard(fLock);
    for (auto& table : fTables) Merge(table.second);
}

bool GStringPool::HasString(int32_t id) const {
    return !GetString(id).IsEmpty();
}

GBuffer GStringPool::GetLanguage() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fLanguage;
}

void GStringPool::SetLanguage(const GBuffer& language) {
    std::lock_guard<std::mutex> guard(fLock);
    fLanguage = language;
}

std::vector<GBuffer> GStringPool::GetAvailableLanguages() const {
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<GBuffer> out;
    for (const auto& t : fTables)
        if (t.first != cNeutral) out.push_back(t.first);
    return out;
}

GStringPool::TempLanguageForcer::TempLanguageForcer(const GBuffer& language)
    : fPrevious(GStringPool::GetInstance().GetLanguage()) {
    GStringPool::GetInstance().SetLanguage(language);
}

GStringPool::TempLanguageForcer::~TempLanguageForcer() {
    GStringPool::GetInstance().SetLanguage(fPrevious);
}

void GStringPoolSupport::AddStringPoolData(const char* language, const char* encoding, const GStringPoolEntry* entries,
                                           size_t count, bool) {
    const GEncoding* enc = GEncoding::GetByName(encoding ? encoding : "");
    if (!enc) enc = &GWinAnsiEncoding::GetInstance();
    GStringPool::GetInstance().AddStrings(GBuffer(language), entries, count, *enc);
}

namespace {
std::string UnescapeLngText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char c = text[++i];
            out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}
}  // namespace

int GStringPoolSupport::ReadStringFiles(const GPathName& folder, const GBuffer& productCode, int32_t minVersion,
                                        int32_t maxVersion, int32_t) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder.Path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".lng" && it->is_regular_file(ec)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    int read = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        if (!std::getline(in, line)) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream head(line);
        std::string mark, language, code;
        long version = -1;
        if (!(head >> mark >> language >> code >> version) || mark != "#LNG") continue;
        if ((code != "*" && code != productCode.Str()) || version < minVersion || version > maxVersion) continue;
        GStringPool& pool = GStringPool::GetInstance();
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            bool ok = false;
            int32_t id = GBuffer(line.substr(0, tab)).GetInt32(&ok);
            if (!ok) continue;
            pool.AddString(GBuffer(language), id, GString(UnescapeLngText(line.substr(tab + 1))));
        }
        ++read;
    }
    return read;
}

GBuffer GStringPoolSupport::ToIETF(const GBuffer& language) {
    const std::string& s = language.Str();
    if (s.find('-') != std::string::npos || s.size() != 4) return language;
    return GBuffer(s.substr(0, 2) + "-" + s.substr(2));
}

void GLngString::AddStringID(int32_t id) {
    fParams.push_back(GStringPool::GetInstance().GetString(id));
}

void GLngString::AddMeasurement(double points) {
    fParams.push_back(GUnitSupport::FormatValueWithUnit(points, GUnitSupport::GetDefaultUnitCode()));
}

GString GLngString::GetText() const {
    // Id 0 with a parameter is a literal line (a name, not a message of the pools).
    if (fID == 0 && !fParams.empty()) return fParams.front();
    GString text = GStringPool::GetInstance().GetString(fID);
    if (text.IsEmpty()) {
        // An unknown id still says which message it was.
        text = GString("Message %1").SubstituteParams(GString(static_cast<long>(fID)));
        for (const GString& p : fParams) text += GString(": ") + p;
    } else {
        text = text.SubstituteParams(fParams);
    }
    for (const GLngString& next : fFollowing) text += GString(" ") + next.GetText();
    return text;
}

namespace {
const char16_t kLngMark[] = u"\x01LNG";
const char16_t kSep = 0x02;
}  // namespace

GString GLngString::ToString() const {
    std::u16string out(kLngMark);
    out += GString(static_cast<long>(fID)).GetUnicode();
    for (const GString& p : fParams) {
        out.push_back(kSep);
        out += p.GetUnicode();
    }
    return GString(out);
}

bool GLngString::FromString(const GString& text) {
    const std::u16string& t = text.GetUnicode();
    std::u16string mark(kLngMark);
    if (t.compare(0, mark.size(), mark) != 0) return false;
    std::vector<std::u16string> parts;
    std::u16string cur;
    for (size_t i = mark.size(); i < t.size(); ++i) {
        if (t[i] == kSep) {
            parts.push_back(cur);
            cur.clear();
        } else
            cur.push_back(t[i]);
    }
    parts.push_back(cur);
    bool ok = false;
    int32_t id = GString(parts[0]).GetInt32(&ok);
    if (!ok) return false;
    fID = id;
    fParams.clear();
    for (size_t i = 1; i < parts.size(); ++i) fParams.emplace_back(parts[i]);
    return true;
}
