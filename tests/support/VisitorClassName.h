#pragma once
// The class name of a visitor as the tests print it. Header only.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "GOVisitorBase.h"

// The demangled class name of the visitor ("GOVCheckRotated"); the raw type name when it
// cannot be demangled.
inline std::string VisitorClassName(const GOVisitorBase& visitor) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(visitor).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(visitor).name());
}

// The class name without the family prefix "GOV" ("CheckRotated").
inline std::string ShortVisitorClassName(const GOVisitorBase& visitor) {
    const std::string name = VisitorClassName(visitor);
    return name.rfind("GOV", 0) == 0 ? name.substr(3) : name;
}
