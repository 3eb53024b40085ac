#pragma once
#include <string>

#include "QX_TAny.h"
#include "QX_TString.h"

// Declares the members every framework exception class has: the registry entry, the copy
// and a rethrow that keeps the class (used when an unpacked exception is raised again).
#define QX_DECLARE_EXCEPTION(Cls)              \
    QX_DECLARE_CLASS(Cls)                      \
public:                                        \
    [[noreturn]] void Raise() const override { \
        throw *this;                           \
    }

// Declares the whole body of an exception class that adds nothing but its class to its
// base BASE: the members of QX_DECLARE_EXCEPTION and BASE's constructors (public).
#define QX_DECLARE_PLAIN_EXCEPTION(Cls, Base) \
    QX_DECLARE_EXCEPTION(Cls)                 \
    using Base::Base;                         \
    Cls() = default;

// The framework's exception: a text, an optional argument value and where it was raised.
// Exceptions are framework values: registered by class name, copied, printed and packed,
// so that they can cross to and from the host.
class QX_EException : public QX_TObject {
    QX_DECLARE_CLASS(QX_EException)
public:
    QX_EException() = default;
    explicit QX_EException(const QX_TString& text) : fText(text) {}
    QX_EException(const QX_TString& text, const QX_TAny& argument) : fText(text), fArgument(argument) {}

    const QX_TString& GetText() const { return fText; }
    const QX_TAny& GetArgument() const { return fArgument; }
    const std::string& GetFile() const { return fFile; }
    int GetLine() const { return fLine; }

    // Notes the source file and line that raise the exception.
    QX_EException& PrepareForThrow(const char* file, int line);
    [[noreturn]] virtual void Raise() const { throw *this; }

    // "<class>: <text>", then " (<argument>)" when there is one, then " [<file>:<line>]".
    std::string Print() const override;
    void Pack(QX_TPacker& packer) const override;
    void Unpack(QX_TUnpacker& unpacker) override;

private:
    QX_TString fText;
    QX_TAny fArgument;
    std::string fFile;
    int fLine = 0;
};

// A value is not of the class the caller needs.
class QX_EIllegalCast : public QX_EException {
    QX_DECLARE_PLAIN_EXCEPTION(QX_EIllegalCast, QX_EException)
};

// A dictionary has no value under the key (the text is the key).
class QX_ENoSuchKey : public QX_EException {
    QX_DECLARE_PLAIN_EXCEPTION(QX_ENoSuchKey, QX_EException)
};

// Raises an exception value prepared with the current file and line.
#define QX_THROW(expr)                                     \
    do {                                                   \
        auto qx_exception_ = (expr);                       \
        qx_exception_.PrepareForThrow(__FILE__, __LINE__); \
        throw qx_exception_;                               \
    } while (0)
