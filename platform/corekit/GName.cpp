#include "GName.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {
// The registry lives in a function-local static so that names made by static
// initialisers of any module find it built.
struct NameRegistry {
    std::mutex lock;
    std::unordered_set<std::string> names;
};

NameRegistry& Registry() {
    static NameRegistry* registry = new NameRegistry;  // never destroyed: names outlive main
    return *registry;
}

const std::string* Intern(std::string&& text) {
    NameRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return &*r.names.insert(std::move(text)).first;
}

// Names made from C strings, by the address of the text: most are string literals, named again
// and again. A slot keeps the name a text at such an address gave; it serves a text only when
// the text reads the same as that name, so a buffer used again for another text is never
// misread. A slot, once filled, is never changed (a reader needs no lock); a text whose slot
// another holds is interned each time. The table is small (two pages): a process touches few
// pages of it, and a child process copies few.
constexpr size_t kTextNameSlots = 1024;
alignas(4096) std::atomic<const std::string*> gTextNames[kTextNameSlots];

size_t TextNameSlot(const char* text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    return static_cast<size_t>((address ^ (address >> 10) ^ (address >> 20)) % kTextNameSlots);
}

const std::string* InternText(const char* text) {
    std::atomic<const std::string*>& slot = gTextNames[TextNameSlot(text)];
    const std::string* known = slot.load(std::memory_order_acquire);
    if (known && std::strcmp(text, known->c_str()) == 0) return known;
    const std::string* name = Intern(std::string(text));
    if (!known) {
        const std::string* expected = nullptr;
        slot.compare_exchange_strong(expected, name, std::memory_order_acq_rel);
    }
    return name;
}

const std::string* EmptyName() {
    static const std::string* const empty = Intern(std::string());
    return empty;
}
}  // namespace

GName::GName() : fName(EmptyName()) {}
GName::GName(const char* text) : fName(text ? InternText(text) : EmptyName()) {}
GName::GName(const char* data, size_t size) : fName(Intern(std::string(data, size))) {}
GName::GName(const std::string& text) : fName(Intern(std::string(text))) {}
