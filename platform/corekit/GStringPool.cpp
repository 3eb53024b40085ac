#include "GStringPool.h"

#include "GUnitSupport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <fstream>
#include <sstream>
#include <system_error>

// One addition to a language: a static table, texts given one by one (consecutive additions
// of single texts share one part), or a removed range of ids. A look-up asks the parts from
// the last one added: the first that has the id answers, a removed range with nothing.
struct GStringPool::Part {
    enum class Kind : uint8_t { eTable, eGiven, eRemoved };
    Kind kind = Kind::eTable;
    bool inIdOrder = true;  // a table: its entries ascend by id
    int32_t firstId = 0;    // the range of ids the part may have (of a removal: the range removed)
    int32_t lastId = -1;
    const GStringPoolEntry* entries = nullptr;  // a table: its entries, as given
    size_t count = 0;
    const GEncoding* encoding = nullptr;
    // A table not in id order: where its runs in id order start (the layers' tables that
    // are not in order are a few runs in order one after another).
    std::vector<uint32_t> runs;
    std::unique_ptr<std::map<int32_t, GString>> given;  // the texts given one by one, the last of each id

    bool MayHave(int32_t id) const { return id >= firstId && id <= lastId; }
};

struct GStringPool::Table {
    Table() { parts.reserve(64); }  // about the number of tables the layers add
    std::vector<Part> parts;        // in the order of addition
    // The texts of the tables decoded so far, by entry and encoding (a table added again, or
    // to another language, shares them).
    std::map<std::pair<const GStringPoolEntry*, const GEncoding*>, GString> decoded;
};

GStringPool::GStringPool() = default;
GStringPool::~GStringPool() = default;

GStringPool& GStringPool::GetInstance() {
    static GStringPool* pool = new GStringPool;  // lives until the process ends
    return *pool;
}

GStringPool::Table& GStringPool::TableOf(const GBuffer& language) {
    // The layers add their tables one after another to the same language.
    if (fLastTable && language == fLastLanguage) return *fLastTable;
    std::unique_ptr<Table>& table = fTables[language];
    if (!table) table = std::make_unique<Table>();
    fLastLanguage = language;
    fLastTable = table.get();
    return *table;
}

void GStringPool::AddString(const GBuffer& language, int32_t id, const GString& text) {
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<Part>& parts = TableOf(language).parts;
    if (parts.empty() || parts.back().kind != Part::Kind::eGiven) {
        Part& part = parts.emplace_back();
        part.kind = Part::Kind::eGiven;
        part.firstId = id;
        part.lastId = id;
        part.given = std::make_unique<std::map<int32_t, GString>>();
    }
    Part& part = parts.back();
    part.given->insert_or_assign(id, text);
    part.firstId = std::min(part.firstId, id);
    part.lastId = std::max(part.lastId, id);
}

void GStringPool::AddStrings(const GBuffer& language, const GStringPoolEntry* entries, size_t count,
                             const GEncoding& encoding) {
    if (count == 0) return;
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<Part>& parts = TableOf(language).parts;
    // The same table added again hides all of its earlier addition: that one goes (and the
    // parts stay as many as the tables however often a layer is started).
    for (auto it = parts.begin(); it != parts.end(); ++it)
        if (it->kind == Part::Kind::eTable && it->entries == entries && it->count == count &&
            it->encoding == &encoding) {
            parts.erase(it);
            break;
        }
    Part& part = parts.emplace_back();
    part.entries = entries;
    part.count = count;
    part.encoding = &encoding;
    // Mostly the table is in id order: its first and last entries give its range.
    size_t descent = 1;
    while (descent < count && entries[descent].id >= entries[descent - 1].id) ++descent;
    part.firstId = entries[0].id;
    part.lastId = entries[descent - 1].id;
    if (descent == count) return;
    part.inIdOrder = false;
    part.runs.push_back(0);
    for (size_t i = descent; i < count; ++i) {
        const int32_t id = entries[i].id;
        if (id < entries[i - 1].id) part.runs.push_back(static_cast<uint32_t>(i));
        part.firstId = std::min(part.firstId, id);
        part.lastId = std::max(part.lastId, id);
    }
}

namespace {
// The position of the last entry of the id in entries[first, last) (in id order), or `last`
// when they have none (of one id, the entry added last counts).
size_t FindInRun(const GStringPoolEntry* entries, size_t first, size_t last, int32_t id) {
    if (first == last || id < entries[first].id || id > entries[last - 1].id) return last;
    const GStringPoolEntry* end = entries + last;
    const GStringPoolEntry* after = std::upper_bound(entries + first, end, id,
                                                     [](int32_t wanted, const GStringPoolEntry& e) { return wanted < e.id; });
    return (after - 1)->id == id ? static_cast<size_t>(after - 1 - entries) : last;
}
}  // namespace

const GString* GStringPool::Find(Table& table, int32_t id) {
    for (auto part = table.parts.rbegin(); part != table.parts.rend(); ++part) {
        if (!part->MayHave(id)) continue;
        switch (part->kind) {
            case Part::Kind::eRemoved:
                return nullptr;
            case Part::Kind::eGiven: {
                auto it = part->given->find(id);
                if (it != part->given->end()) return &it->second;
                break;
            }
            case Part::Kind::eTable: {
                size_t at = part->count;
                if (part->inIdOrder) {
                    at = FindInRun(part->entries, 0, part->count, id);
                } else {
                    // The runs from the last one: the first that has the id has its last entry.
                    for (size_t r = part->runs.size(); r-- > 0;) {
                        const size_t last = r + 1 < part->runs.size() ? part->runs[r + 1] : part->count;
                        const size_t found = FindInRun(part->entries, part->runs[r], last, id);
                        if (found != last) {
                            at = found;
                            break;
                        }
                    }
                }
                if (at == part->count) break;
                const GStringPoolEntry* entry = part->entries + at;
                auto found = table.decoded.find({entry, part->encoding});
                if (found == table.decoded.end())
                    found = table.decoded.emplace(std::make_pair(entry, part->encoding), GString(GBuffer(entry->text), *part->encoding))
                                .first;
                return &found->second;
            }
        }
    }
    return nullptr;
}

void GStringPool::RemoveStrings(const GBuffer& language, int32_t firstId, int32_t lastId) {
    std::lock_guard<std::mutex> guard(fLock);
    if (firstId > lastId) return;
    auto it = fTables.find(language);
    if (it == fTables.end()) return;
    std::vector<Part>& parts = it->second->parts;
    // The parts the range hides whole go; when no part is left that the range touches, it
    // hides nothing and is not kept either.
    const auto within = [&](const Part& part) { return part.firstId >= firstId && part.lastId <= lastId; };
    parts.erase(std::remove_if(parts.begin(), parts.end(), within), parts.end());
    const bool touches = std::any_of(parts.begin(), parts.end(), [&](const Part& part) {
        return part.firstId <= lastId && part.lastId >= firstId;
    });
    if (!touches) return;
    Part& removed = parts.emplace_back();
    removed.kind = Part::Kind::eRemoved;
    removed.firstId = firstId;
    removed.lastId = lastId;
}

GString GStringPool::GetString(const GBuffer& language, int32_t id) const {
    std::lock_guard<std::mutex> guard(fLock);
    auto t = fTables.find(language);
    if (t != fTables.end())
        if (const GString* text = Find(*t->second, id)) return *text;
    return GString();
}

GString GStringPool::GetString(int32_t id) const {
    GString s = GetString(GetLanguage(), id);
    if (s.IsEmpty() && GetLanguage() != "enUS") s = GetString(GBuffer("enUS"), id);
    if (s.IsEmpty()) s = GetString(GBuffer(cNeutral), id);
    return s;
}

void GStringPool::OrderAll() {
    // The tables are looked up as they stand: there is nothing to put in order.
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
    // The layers' tables name one of two encodings.
    const GEncoding* enc = nullptr;
    if (encoding && std::strcmp(encoding, "WinAnsiEncoding") == 0)
        enc = &GWinAnsiEncoding::GetInstance();
    else if (encoding && std::strcmp(encoding, "UTF-8") == 0)
        enc = &GUTF8Encoding::GetInstance();
    else
        enc = GEncoding::GetByName(encoding ? encoding : "");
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
