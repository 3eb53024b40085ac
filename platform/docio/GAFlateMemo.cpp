#include "GAFlateMemo.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <vector>

namespace {
// Shared bytes below this size compress in little time; they are not worth a file.
constexpr size_t kSmallest = 16 * 1024;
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

std::string FileName(std::string_view data, int level) {
    char name[160];
    std::snprintf(name, sizeof name, "%016zx-%zu-zlib%s-%d.flate", std::hash<std::string_view>{}(data), data.size(),
                  zlibVersion(), level);
    return name;
}

bool ReadWhole(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(out.data(), size));
}

// Whether the Flate data are one zlib stream, with nothing after it, of exactly the bytes.
// Inflated piece by piece into a small buffer and compared as it comes, so that checking a
// large profile's kept form needs no buffer of its size.
bool InflatesTo(const std::string& encoded, std::string_view data) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    unsigned char piece[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(encoded.data()));
    z.avail_in = static_cast<uInt>(encoded.size());
    size_t done = 0;
    int rc = Z_OK;
    bool same = encoded.size() == z.avail_in;
    while (same && rc == Z_OK) {
        z.next_out = piece;
        z.avail_out = sizeof piece;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t got = sizeof piece - z.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        if (got > data.size() - done || std::memcmp(piece, data.data() + done, got) != 0) same = false;
        done += got;
        if (rc == Z_OK && got == 0 && z.avail_in == 0) break;  // cut short: no end of the stream
    }
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0 && done == data.size();
    inflateEnd(&z);
    return same && whole;
}

void Keep(const std::filesystem::path& folder, const std::string& name, const std::string& encoded) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path temp = folder / (name + ".part" + std::to_string(getpid()));
    // A new file of this process only: never one (or a link) that is already there, in case
    // the folder is one others can write to.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t written = 0;
    while (written < encoded.size()) {
        const ssize_t n = write(fd, encoded.data() + written, encoded.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    if (close(fd) != 0 || written != encoded.size()) {
        std::filesystem::remove(temp, ec);
        return;
    }
    // Renamed into place whole, so a process reading the folder never sees a part.
    std::filesystem::rename(temp, folder / name, ec);
    if (ec) std::filesystem::remove(temp, ec);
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
    if (ReadWhole(std::filesystem::path(folder) / name, kept) && InflatesTo(kept, data))
        return GBuffer(std::move(kept));
    GBuffer encoded = compress();
    Keep(folder, name, encoded.Str());
    return encoded;
}
}  // namespace GAFlateMemo
