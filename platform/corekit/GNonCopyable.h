#pragma once

// Base of classes whose instances have an identity and must not be copied.
class GNonCopyable {
protected:
    GNonCopyable() = default;
    ~GNonCopyable() = default;

public:
    GNonCopyable(const GNonCopyable&) = delete;
    GNonCopyable& operator=(const GNonCopyable&) = delete;
};
