#pragma once
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "GStringPool.h"

// Where an exception was raised.
struct GCodeLocation {
    const char* file = nullptr;
    int line = 0;
    GCodeLocation() = default;
    GCodeLocation(const char* f, int l) : file(f), line(l) {}
};
#define G_CODE_LOCATION GCodeLocation(__FILE__, __LINE__)

// The base framework's exception: a numeric id, a description and a full description.
// When no description is given, the description is the string pool's text of the id
// with the parameters substituted.
class GException : public std::exception {
public:
    GException() = default;
    explicit GException(int32_t id) : fID(id) {}
    GException(int32_t id, const GString& description, const GString& fullDescription = GString());
    GException(int32_t id, std::vector<GString> params);
    // A braced list is always a parameter list, also with one element: without this, a
    // one-element list would pick the description constructor and lose the id's text.
    GException(int32_t id, std::initializer_list<GString> params) : GException(id, std::vector<GString>(params)) {}
    ~GException() override = default;

    int32_t GetExceptionID() const { return fID; }
    int32_t GetID() const { return fID; }
    const std::vector<GString>& GetParams() const { return fParams; }
    void AddParam(const GString& p) {
        fParams.push_back(p);
        fWhat.clear();
    }
    void SetLocation(const GCodeLocation& loc) { fLocation = loc; }
    const GCodeLocation& GetLocation() const { return fLocation; }

    virtual GString GetDescription() const;
    virtual GString GetFullDescription() const;
    GLngString GetLngDescription() const { return GLngString(fID, fParams); }
    GLngString GetLngFullDescription() const { return GLngString(fID, fParams); }
    void SetDescription(const GString& d) {
        fDescription = d;
        fWhat.clear();
    }
    void SetFullDescription(const GString& d) { fFullDescription = d; }

    const char* what() const noexcept override;
    virtual GException* Clone() const { return new GException(*this); }
    [[noreturn]] virtual void Rethrow() const { throw *this; }

protected:
    int32_t fID = 0;
    std::vector<GString> fParams;
    GString fDescription;
    GString fFullDescription;
    GCodeLocation fLocation;
    mutable std::string fWhat;
};

// An exception whose text is always the string pool's text of its id.
class GCustomException : public GException {
public:
    using GException::GException;
    GException* Clone() const override { return new GCustomException(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }
};

// An exception with a plain text and no pooled message.
class GSimpleException : public GException {
public:
    explicit GSimpleException(const GString& text, int32_t id = 0) : GException(id, text, text) {}
    GException* Clone() const override { return new GSimpleException(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }
};

// Raised when a user or a progress receiver asked to stop.
class GAbortException : public GException {
public:
    GAbortException() : GException(kAbortID, GString("Aborted")) {}
    static constexpr int32_t kAbortID = 1;
    GException* Clone() const override { return new GAbortException(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }
};

// Turns whatever is being handled in a catch(...) block into a GException: a GException
// passes unchanged, a standard exception keeps its text, anything else becomes "Unknown error".
// Used at the boundary of outside libraries so that nothing foreign escapes.
[[noreturn]] void GRethrowAsGException(int32_t id = 0);
// Runs step() and answers what it answers; whatever it raises leaves as a GException
// (GRethrowAsGException with `id`).
template <class Step>
auto GRunAsGException(int32_t id, Step&& step) -> decltype(step()) {
    try {
        return step();
    } catch (...) {
        GRethrowAsGException(id);
    }
}
// The same with the error id `id` and its leading parameters: a GException passes unchanged,
// an out-of-memory becomes kGErrOutOfMemory, anything else `id` with `params` and the
// exception's text appended (`unknownText` for an exception without one).
[[noreturn]] void GRethrowWithParams(int32_t id, std::vector<GString> params, const char* unknownText);

// Error ids of the base framework itself.
enum GCorekitErrors : int32_t {
    kGErrFileNotFound = 100001,
    kGErrFileRead = 100002,
    kGErrFileWrite = 100003,
    kGErrFolderCreate = 100004,
    kGErrFileRemove = 100005,
    kGErrUniqueFile = 100006,
    kGErrBadArgument = 100007,
    kGErrOutOfMemory = 100008,
    kGErrStreamEnd = 100009,
    kGErrNoSpecialPath = 100010,
    kGErrBadFormat = 100011,
    kGErrUnknown = 100099,
};
