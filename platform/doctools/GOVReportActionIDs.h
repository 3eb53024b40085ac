#pragma once
#include <map>

// The action id a visitor's findings carry. Findings name the check that made them by the
// action id of the report framework's numbering (the one its help topics are filed under),
// which is not always the id the visitor is stored and created by. The visitor libraries
// register, once, the ids of theirs that report under another id; every other visitor
// reports under its own id, and a visitor mapped to -1 reports under none.
class GOVReportActionIDs {
public:
    // Adds entries (visitor id -> report action id); an entry for an id already present
    // replaces it. The entries are kept where they are: they must stay unchanged as long
    // as the process runs (a layer's static table).
    static void Register(const std::map<long, long>& entries);
    // Removes the entries of these visitor ids (kept where they are as well).
    static void Unregister(const std::map<long, long>& entries);
    // The report action id of a visitor id.
    static long ForVisitor(long visitorID);
};
