#include "GAFlateMemo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "GCheckValue.h"
#include "GFileSystemBase.h"
#include "GScopeExit.h"

namespace {
// Shared bytes below this size compress in little time; they are not worth a file. Above it
// (a colour profile of a few kilobytes), zlib's setup alone (some 270 KB of state allocated
// and cleared, its pages faulted in) costs more than reading a kept file.
constexpr size_t kSmallest = 1024;
// How many shared byte strings are remembered (a job's profiles).
constexpr size_t kRemembered = 8;

struct Memo {
    std::mutex lock;
    std::string folder;
    std::deque<std::shared_ptr<const std::string>> shared;
};

Memo& TheMemo() {
    static Memo memo;
    return memo;
}

bool IsShared(std::string_view data) {
    Memo& memo = TheMemo();
    std::lock_guard<std::mutex> guard(memo.lock);
    for (const std::shared_ptr<const std::string>& s : memo.shared)
        if (s->size() == data.size() && (s->data() == data.data() || std::string_view(*s) == data)) return true;
    return false;
}

// A kept file: a header (the mark, the sizes of the bytes and of their Flate data, the
// check value of the Flate data), the bytes themselves, then their Flate data. Serving it asks
// for exactly these bytes (compared whole) and Flate data of the recorded check value, in a
// file of exactly this size: a damaged, cut or foreign file compresses anew instead. The Flate
// data are the ones compress() gave for these bytes when the file was written, so they need
// not be inflated again.
constexpr char kMark[8] = {'z', 'm', 'e', 'm', 'o', '0', '2', '\n'};
struct Header {
    char mark[8];
    uint64_t size;
    uint64_t encodedSize;
    uint64_t check;
};
static_assert(sizeof(Header) == 32, "the header of a kept file has no padding");

std::string FileName(std::string_view data, int level) {
    char name[160];
    std::snprintf(name, sizeof name, "%016llx-%zu-zlib%s-%d.zmemo", static_cast<unsigned long long>(GCheckValue(data)),
                  data.size(), zlibVersion(), level);
    return name;
}

// The Flate data of the kept file when it is one for exactly these bytes, written by this
// user and writable by nobody else. The kept bytes are compared a piece at a time; only the
// Flate data are read whole, straight into the result.
bool ReadKept(const std::filesystem::path& file, std::string_view data, std::string& out) {
    uint64_t size = 0;
    const int fd = GFileSystemBase::OpenOwnFile(file.string(), size);
    if (fd < 0) return false;
    const GScopeExit closer([fd] { close(fd); });
    if (size <= sizeof(Header) || size - sizeof(Header) <= data.size()) return false;
    const size_t encodedSize = size_t(size) - sizeof(Header) - data.size();
    Header header;
    if (!GFileSystemBase::ReadFileAt(fd, reinterpret_cast<char*>(&header), sizeof header, 0)) return false;
    if (std::memcmp(header.mark, kMark, sizeof kMark) != 0 || header.size != data.size() ||
        header.encodedSize != encodedSize || !GFileSystemBase::FileHoldsAt(fd, data, sizeof(Header)))
        return false;
    std::string encoded(encodedSize, '\0');
    if (!GFileSystemBase::ReadFileAt(fd, encoded.data(), encodedSize, int64_t(sizeof(Header) + data.size())) ||
        header.check != GCheckValue(encoded))
        return false;
    out = std::move(encoded);
    return true;
}
}  // namespace

namespace GAFlateMemo {
std::string KeptForm(std::string_view data, std::string_view encoded) {
    Header header{};
    std::memcpy(header.mark, kMark, sizeof kMark);
    header.size = data.size();
    header.encodedSize = encoded.size();
    header.check = GCheckValue(encoded);
    std::string out;
    out.reserve(sizeof header + data.size() + encoded.size());
    out.append(reinterpret_cast<const char*>(&header), sizeof header);
    out.append(data);
    out.append(encoded);
    return out;
}
}  // namespace GAFlateMemo

namespace {
void Keep(const std::filesystem::path& folder, const std::string& name, std::string_view data,
          std::string_view encoded) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    GFileSystemBase::WriteOwnFile((folder / name).string(), GAFlateMemo::KeptForm(data, encoded));
}
}  // namespace

namespace GAFlateMemo {
void SetFolder(const std::string& folder) {
    Memo& memo = TheMemo();
    std::lock_guard<std::mutex> guard(memo.lock);
    memo.folder = folder;
}

const std::string& GetFolder() {
    return TheMemo().folder;
}

void Share(const GBuffer& data) {
    if (data.GetSize() < kSmallest || IsShared(data.View())) return;
    Share(std::make_shared<const std::string>(data.Str()));
}

void Share(GBuffer&& data) {
    if (data.GetSize() < kSmallest || IsShared(data.View())) return;
    Share(std::make_shared<const std::string>(std::move(data.Str())));
}

void Share(std::shared_ptr<const std::string> data) {
    if (!data || data->size() < kSmallest || IsShared(*data)) return;
    Memo& memo = TheMemo();
    std::lock_guard<std::mutex> guard(memo.lock);
    memo.shared.push_back(std::move(data));
    if (memo.shared.size() > kRemembered) memo.shared.pop_front();
}

std::vector<std::shared_ptr<const std::string>> GetShared() {
    Memo& memo = TheMemo();
    std::lock_guard<std::mutex> guard(memo.lock);
    return std::vector<std::shared_ptr<const std::string>>(memo.shared.begin(), memo.shared.end());
}

GBuffer Encoded(std::string_view data, int level, const std::function<GBuffer()>& compress) {
    std::string folder;
    {
        Memo& memo = TheMemo();
        std::lock_guard<std::mutex> guard(memo.lock);
        folder = memo.folder;
    }
    if (folder.empty() || data.size() < kSmallest || !IsShared(data)) return compress();
    const std::string name = FileName(data, level);
    std::string kept;
    if (ReadKept(std::filesystem::path(folder) / name, data, kept)) return GBuffer(std::move(kept));
    GBuffer encoded = compress();
    Keep(folder, name, data, encoded.View());
    return encoded;
}
}  // namespace GAFlateMemo
