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
// and again. An entry serves a text at its address only while that text still reads the same
// as the entry's name, so a buffer used again for another text is never misread. A slot, once
// filled, is never changed (a reader needs no lock); a text whose slot another holds is
// interned each time.
struct TextName {
    const char* text;
    const std::string* name;
};
constexpr size_t kTextNameSlots = 2048;
std::atomic<const TextName*> gTextNames[kTextNameSlots];

size_t TextNameSlot(const char* text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    return static_cast<size_t>((address ^ (address >> 11)) % kTextNameSlots);
}

const std::string* InternText(const char* text) {
    std::atomic<const TextName*>& slot = gTextNames[TextNameSlot(text)];
    const TextName* known = slot.load(std::memory_order_acquire);
    if (known && known->text == text && std::strcmp(text, known->name->c_str()) == 0) return known->name;
    const std::string* name = Intern(std::string(text));
    if (!known) {
        // Entries come from a pool as large as the table and live as long as the process, as
        // the names do; one a lost race leaves unused stays unused.
        static TextName pool[kTextNameSlots];
        static std::atomic<size_t> used{0};
        const size_t index = used.fetch_add(1, std::memory_order_relaxed);
        if (index < kTextNameSlots) {
            TextName* made = &pool[index];
            *made = TextName{text, name};
            const TextName* expected = nullptr;
            slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel);
        }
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
