#pragma once
#include <vector>

#include "GException.h"
#include "GGeometry.h"
#include "GString.h"

class GOVisitorBase;

// The process-wide receivers of what runs report besides findings. Each has an installed
// instance (SetInstance takes it over and deletes the previous one; null removes it);
// GetInstance gives a default object when none is installed, so callers never test.

// Receives problems that a run meets and goes past (a visitor that failed on a page, a
// page that could not be parsed).
class GOErrorReporter {
public:
    virtual ~GOErrorReporter() = default;
    virtual void ReportError(const GException& error) { ++fNumErrors; }
    virtual void ReportWarning(const GString& text) { ++fNumWarnings; }
    long GetNumErrors() const { return fNumErrors; }
    long GetNumWarnings() const { return fNumWarnings; }

    static GOErrorReporter* GetInstance();
    static void SetInstance(GOErrorReporter* reporter);

private:
    long fNumErrors = 0;
    long fNumWarnings = 0;
};

// The error reporter that writes every problem to the trace log (category "doctools").
class GOErrorReporterDebugLog : public GOErrorReporter {
public:
    void ReportError(const GException& error) override;
    void ReportWarning(const GString& text) override;
};

// Receives the changes that fixes make: the visitor and the boxes of what it changed
// before and after. The certification keeps an edit history through its own logger.
class GOVChangeLogger {
public:
    virtual ~GOVChangeLogger() = default;
    // Turns logging on or off process-wide; returns the previous state.
    bool SetEnabled(bool enabled) {
        bool previous = fEnabled;
        fEnabled = enabled;
        return previous;
    }
    bool IsEnabled() const { return fEnabled; }
    // Records a change when enabled (LogChangeSelf does the recording).
    void LogChange(const GOVisitorBase& visitor, const GRect& before, const GRect& after);
    long GetNumChanges() const { return fNumChanges; }

    static GOVChangeLogger* GetInstance();
    static void SetInstance(GOVChangeLogger* logger);

protected:
    virtual void LogChangeSelf(const GOVisitorBase& visitor, const GRect& before, const GRect& after) {}

private:
    bool fEnabled = true;
    long fNumChanges = 0;
};

// Receives the boxes of changed objects (before and after a change), for the reports that
// mark changed areas.
class GOVBBoxLogger {
public:
    virtual ~GOVBBoxLogger() = default;
    virtual void LogBBoxes(const GRect& before, const GRect& after) { fBoxes.push_back({before, after}); }
    const std::vector<std::pair<GRect, GRect>>& GetBoxes() const { return fBoxes; }
    void Clear() { fBoxes.clear(); }

    static GOVBBoxLogger* GetInstance();
    static void SetInstance(GOVBBoxLogger* logger);

private:
    std::vector<std::pair<GRect, GRect>> fBoxes;
};
