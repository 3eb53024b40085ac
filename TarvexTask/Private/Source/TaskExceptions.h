#pragma once
#include "QX_EException.h"

// The task's own failures. The job routine turns each kind into its host message.

// Base of the family.
class TX_EException : public QX_EException {
    QX_DECLARE_EXCEPTION(TX_EException)
public:
    TX_EException() = default;
    explicit TX_EException(const QX_TString& text) : QX_EException(text) {}
    TX_EException(const QX_TString& text, const QX_TAny& argument) : QX_EException(text, argument) {}
};

// A profile or action list cannot be opened or resolved. Text: the parameter name
// ("TarvexTask.Profile" or "TarvexTask.ActionList"); argument: the location or path.
class TX_EBadProfileOrActionListException : public TX_EException {
    QX_DECLARE_EXCEPTION(TX_EBadProfileOrActionListException)
public:
    TX_EBadProfileOrActionListException() = default;
    TX_EBadProfileOrActionListException(const QX_TString& text, const QX_TAny& argument)
        : TX_EException(text, argument) {}
};

// The job would change a normalized PDF. Text: the message key that says how.
class TX_ECannotEditNormalizedPDFException : public TX_EException {
    QX_DECLARE_EXCEPTION(TX_ECannotEditNormalizedPDFException)
public:
    TX_ECannotEditNormalizedPDFException() = default;
    explicit TX_ECannotEditNormalizedPDFException(const QX_TString& text) : TX_EException(text) {}
};

// The colour server does not know an ICC profile. Text: the profile name.
class TX_EIllegalICCProfileException : public TX_EException {
    QX_DECLARE_EXCEPTION(TX_EIllegalICCProfileException)
public:
    TX_EIllegalICCProfileException() = default;
    explicit TX_EIllegalICCProfileException(const QX_TString& text) : TX_EException(text) {}
};

// The report location is unusable. Text: the location; argument: the Runename exception
// that made it unusable, when there is one.
class TX_EIllegalReportLocationException : public TX_EException {
    QX_DECLARE_EXCEPTION(TX_EIllegalReportLocationException)
public:
    TX_EIllegalReportLocationException() = default;
    explicit TX_EIllegalReportLocationException(const QX_TString& text) : TX_EException(text) {}
    TX_EIllegalReportLocationException(const QX_TString& text, const QX_TAny& argument)
        : TX_EException(text, argument) {}
};

// The job has neither a profile nor an action list.
class TX_ENoProfileNoActionListException : public TX_EException {
    QX_DECLARE_EXCEPTION(TX_ENoProfileNoActionListException)
public:
    TX_ENoProfileNoActionListException() = default;
};

// A Runename in a parameter cannot be resolved. Text: the parameter name; argument: the
// value.
class TX_ERNResolveException : public TX_EException {
    QX_DECLARE_EXCEPTION(TX_ERNResolveException)
public:
    TX_ERNResolveException() = default;
    TX_ERNResolveException(const QX_TString& text, const QX_TAny& argument) : TX_EException(text, argument) {}
};

// The verification profile is empty, unresolvable or missing. Text:
// "TarvexTask.Certified.VerifyProfile"; argument: its text or resolved location.
class TX_EVerificationProfileDoesNotExistException : public TX_EException {
    QX_DECLARE_EXCEPTION(TX_EVerificationProfileDoesNotExistException)
public:
    TX_EVerificationProfileDoesNotExistException() = default;
    TX_EVerificationProfileDoesNotExistException(const QX_TString& text, const QX_TAny& argument)
        : TX_EException(text, argument) {}
};

// Marks every class of the family as registered with the class registry.
void RegisterTaskExceptionClasses();
