/*
 * Registers the framework's own message texts and brings foreign exceptions into the GException
 * type. An exception built from an id and parameters stores only those and looks its text up in
 * the string pool when asked, while an explicit description takes precedence. The rethrow
 * functions work on the exception currently being handled, so they belong inside a catch block.
 */
#include "GException.h"

#include <new>

namespace {
const GStringPoolEntry kCorekitStrings[] = {
    {kGErrFileNotFound, "The file \"%1\" does not exist."},
    {kGErrFileRead, "The file \"%1\" cannot be read."},
    {kGErrFileWrite, "The file \"%1\" cannot be written."},
    {kGErrFolderCreate, "The folder \"%1\" cannot be created."},
    {kGErrFileRemove, "\"%1\" cannot be removed."},
    {kGErrUniqueFile, "No unique file can be made from \"%1\"."},
    {kGErrBadArgument, "Invalid argument: %1"},
    {kGErrOutOfMemory, "Out of memory."},
    {kGErrStreamEnd, "Unexpected end of data."},
    {kGErrNoSpecialPath, "The special path %1 is not set."},
    {kGErrBadFormat, "Invalid format: %1"},
    {kGErrUnknown, "Unknown error: %1"},
};

// The base framework's own texts are there before any layer starts.
const GStringPoolRegistrar gCorekitStrings("UTF-8", kCorekitStrings);
}  // namespace

GException::GException(int32_t id, const GString& description, const GString& fullDescription)
    : fID(id), fDescription(description), fFullDescription(fullDescription) {}

GException::GException(int32_t id, std::vector<GString> params) : fID(id), fParams(std::move(params)) {}

GString GException::GetDescription() const {
    if (!fDescription.IsEmpty()) return fDescription;
    return GetLngDescription().GetText();
}

GString GException::GetFullDescription() const {
    if (!fFullDescription.IsEmpty()) return fFullDescription;
    return GetDescription();
}

const char* GException::what() const noexcept {
    try {
        // The text is cached because the returned pointer must stay valid after the call. AddParam
        // and SetDescription clear the cache so that it is built again.
        if (fWhat.empty()) fWhat = GetDescription().GetUTF8();
        return fWhat.c_str();
    } catch (...) {
        // Building the text can itself throw, for instance when memory runs out, and leaving a
        // noexcept function that way would end the process.
        return "GException";
    }
}

void GRethrowAsGException(int32_t id) {
    // The text of kGErrUnknown has one placeholder, which the caught exception's own text fills.
    GRethrowWithParams(id ? id : kGErrUnknown, {}, "Unknown error");
}

void GRethrowWithParams(int32_t id, std::vector<GString> params, const char* unknownText) {
    try {
        // Raises the current exception again just to sort it by type. With no exception being
        // handled, this statement calls std::terminate.
        throw;
    } catch (const GException&) {
        // A bare throw keeps the dynamic type, so a GAbortException stays one.
        throw;
    } catch (const std::bad_alloc&) {
        throw GException(kGErrOutOfMemory);
    } catch (const std::exception& e) {
        // The text comes after the caller's parameters: with one leading parameter it becomes %2.
        params.push_back(GString(e.what()));
    } catch (...) {
        params.push_back(GString(unknownText));
    }
    throw GException(id, std::move(params));
}
