#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GFSystemFonts.h"

// Fontconfig's answers to the look-ups of GFSystemFonts, kept in a file between processes so
// that a later process answers the same questions without loading fontconfig's configuration
// (some hundred configuration files, a few milliseconds).
//
// The record holds what the answers depend on: the library, the environment fontconfig reads,
// and the state (device, inode, size, modification time) of every configuration file and
// folder, font folder and cache folder the configuration came from, and of the places a new
// configuration file would appear. It is used only while all of these are as recorded; a
// folder's modification time changes when an entry is added or removed (the rule fontconfig's
// own caches follow). Anything amiss with the file (missing, cut short, malformed, too large)
// leaves the record unused: the answers then come from fontconfig, as without a record.
namespace GFSystemFontsRecord {

// The answer to a Find: whether found, and the match given back (also when not found, since
// a failed match may still have filled it in).
struct FindAnswer {
    bool found = false;
    bool filled = false;
    GFSystemFonts::Match match;
};

struct Record {
    // What the answers depend on: "E" environment and program, "P" paths and their state, in
    // order; equal keys mean the same answers.
    std::vector<std::pair<std::string, std::string>> key;
    int version = 0;  // fontconfig's, for whoever reads the file
    std::map<std::string, FindAnswer> finds;  // by FindKey
    std::map<std::string, std::vector<GFSystemFonts::Match>> faces;
    bool listed = false;
    std::vector<std::string> postScriptNames;
};

std::string FindKey(const std::string& name, bool exactOnly);

// The record's file in a folder.
std::string FileIn(const std::string& folder);

// The record of the file, when it is whole and still holds: its environment and every path
// recorded are as they are now. False otherwise (the record is then left empty).
bool ReadValid(const std::string& file, Record& record);
// The record of the file whatever the present state (for merging before a rewrite).
bool Read(const std::string& file, Record& record);

// The environment part of the key as it is now (fontconfig's variables, the program's name).
std::vector<std::pair<std::string, std::string>> EnvironmentKey();
// The state of a path now, as the key holds it ("-" when there is none).
std::string PathState(const std::string& path);
// Whether a path's state shows a change at or after a time (ns since the epoch).
bool ChangedSince(const std::string& state, long long ns);

// The file as text.
std::string Format(const Record& record);
bool Parse(const std::string& text, Record& record);

// Writes the record whole (a new temporary file renamed into place); false when that could
// not be done (nothing is left behind).
bool Write(const std::string& folder, const Record& record);

}  // namespace GFSystemFontsRecord
