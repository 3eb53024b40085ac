#include "GName.h"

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
}  // namespace

GName::GName() : fName(Intern(std::string())) {}
GName::GName(const char* text) : fName(Intern(std::string(text ? text : ""))) {}
GName::GName(const char* data, size_t size) : fName(Intern(std::string(data, size))) {}
GName::GName(const std::string& text) : fName(Intern(std::string(text))) {}
