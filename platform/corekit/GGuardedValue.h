#pragma once
#include <mutex>
#include <utility>

// A value the threads of the process share (a process-wide setting): read and replaced whole,
// under a lock of its own.
template <class T>
class GGuardedValue {
public:
    GGuardedValue() = default;
    explicit GGuardedValue(T value) : fValue(std::move(value)) {}
    GGuardedValue(const GGuardedValue&) = delete;
    GGuardedValue& operator=(const GGuardedValue&) = delete;

    void Set(const T& value) {
        std::lock_guard<std::mutex> lock(fLock);
        fValue = value;
    }
    T Get() const {
        std::lock_guard<std::mutex> lock(fLock);
        return fValue;
    }

private:
    mutable std::mutex fLock;
    T fValue{};
};
