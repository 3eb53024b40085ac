/*
 * Turns visitors into short text lines that tests compare with expected ones.
 * DescribeLegacyVisitor gives operators and type selections a form of their own and returns at
 * once; other visitors get their class name, their arguments in brackets and, depending on their
 * type, a suffix. Two classes have their arguments read through getters, the rest through what
 * Save writes into a scratch dictionary. The list and table overloads both end in the GTable one,
 * so the lines follow the order of the visitors.
 */
#include "VisitorArgumentDump.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <typeinfo>

#include "GADoc.h"
#include "GAFilter.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVFontNameVisitors.h"
#include "GOVImageCompression.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GpetVisitorList.h"
#include "VisitorClassName.h"

namespace visitor_argument_dump {

// Types are compared as whole sets. One that equals none of the named sets is printed as three hex
// words and not given the nearest name, so a test sees the difference.
std::string TypeName(const GOObjectType& type) {
    GOObjectType paths = GOPath::GetClassType();
    paths |= GOSubPath::GetClassType();
    GOObjectType vectors = paths;
    vectors |= GOText::GetClassType();
    if (type == GOTextBase::GetClassType()) return "TextBase";
    if (type == GOText::GetClassType()) return "Text";
    if (type == GOImageInterface::GetClassType()) return "Image";
    if (type == paths) return "Path|SubPath";
    if (type == vectors) return "Path|SubPath|Text";
    // Three words of up to eight hex digits, two colons and the terminator take 27 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%x:%x:%x", type.GetWord(0), type.GetWord(1), type.GetWord(2));
    return text;
}

std::string FilterName(const GAFilter& filter) {
    // The kind decides which parameters are printed. A kind without a case of its own shows its
    // number, so two different unlisted kinds still give different lines.
    switch (filter.GetKind()) {
        case GAFilter::kNone:
            return "-";
        case GAFilter::kDCT:
            return "DCT(" + std::to_string(filter.GetParam(0)) + " " + std::to_string(filter.GetParam(1)) + " " +
                   std::to_string(filter.GetParam(2)) + " " + std::to_string(filter.GetParam(3)) + " q" +
                   std::to_string(filter.GetParam(4)) + ")";
        case GAFilter::kFlate:
            return "Flate(" + std::to_string(filter.GetParam(0)) + " " + std::to_string(filter.GetParam(1)) + " " +
                   std::to_string(filter.GetParam(2)) + " " + std::to_string(filter.GetParam(3)) + ")";
        case GAFilter::kCCITT: {
            // The cast relies on the kind just tested: the CCITT settings have getters of their
            // own in the derived class.
            const auto& ccitt = static_cast<const GACCITTFilter&>(filter);
            std::ostringstream out;
            out << std::boolalpha << "CCITT(" << ccitt.GetK() << " " << ccitt.GetEndOfLine() << " "
                << ccitt.GetEncodedByteAlign() << " " << ccitt.GetColumns() << " " << ccitt.GetRows() << " "
                << ccitt.GetEndOfBlock() << " " << ccitt.GetBlackIs1() << " " << ccitt.GetDamagedRowsBeforeError()
                << ")";
            return out.str();
        }
        case GAFilter::kASCII85:
            return "ASCII85";
        default:
            return "kind" + std::to_string(int(filter.GetKind()));
    }
}

// The visitor's own stored settings (keys below the common ones), by key number.
std::string SavedArguments(const GOVisitorBase& visitor) {
    // The document comes first because the settings dictionary is created in it; declared in this
    // order it also outlives the settings.
    GADoc doc;
    GOVisitorSettings settings{GOPDFDict(doc)};
    visitor.Save(settings);
    std::vector<std::pair<long, std::string>> values;
    for (const GName& name : settings.GetDict().GetKeys()) {
        const std::string& key = name.Str();
        char* end = nullptr;
        const long number = std::strtol(key.c_str(), &end, 10);
        // Drops names that are not wholly numeric, such as 12a, where strtol stops before the end,
        // and the common settings, which start at kKeyActionID.
        if (!end || *end || number >= GOVisitorBase::kKeyActionID) continue;
        const GBuffer text = settings.GetDict().Get(GAKey(name)).Unparse();
        values.emplace_back(number, std::string(text.GetData(), text.GetSize()));
    }
    // Sorted by number, 9 comes before 10; sorted as text it would be the other way round.
    std::sort(values.begin(), values.end());
    std::string out;
    for (const auto& value : values) out += (out.empty() ? "" : " ") + value.second;
    return out;
}

}  // namespace visitor_argument_dump

std::string DescribeLegacyVisitor(const GOVisitorBase& visitor) {
    using namespace visitor_argument_dump;
    if (auto op = dynamic_cast<const GOVSelectOperator*>(&visitor))
        return "Op" + std::to_string(long(op->GetOperation()));
    if (auto select = dynamic_cast<const GOVSelectType*>(&visitor))
        return "SelectType(" + TypeName(select->GetSelectedTypes()) + ")";

    std::string line = VisitorClassName(visitor) + "(";
    if (auto substitute = dynamic_cast<const GOVChangeSubstituteFont*>(&visitor)) {
        bool first = true;
        for (const auto& entry : substitute->GetTable()) {
            line += (first ? "" : " ") + std::string(entry.first.GetData(), entry.first.GetSize()) + "->" +
                    std::string(entry.second.GetData(), entry.second.GetSize());
            first = false;
        }
    } else if (auto compression = dynamic_cast<const GOVChangeImageCompression*>(&visitor)) {
        // Position carries the meaning here: four slot filters, the encoding filter, then the four
        // on flags. A slot without a filter prints "-", so the later ones do not move up.
        for (int slot = 0; slot < 4; ++slot) line += FilterName(compression->GetFilter(slot)) + " ";
        line += FilterName(compression->GetEncodingFilter());
        for (int slot = 0; slot < 4; ++slot) line += compression->GetSlotOn(slot) ? " true" : " false";
    } else {
        line += SavedArguments(visitor);
    }
    line += ")";
    // Checks show their level, and fixes show log only when they log. Visitors of other types,
    // such as the page selections, end at the bracket.
    switch (visitor.GetType()) {
        case GOVisitorBase::kCheck:
            line += " w" + std::to_string(long(visitor.GetWarningLevel()));
            if (visitor.GetAllowSignOff()) line += " signoff";
            break;
        case GOVisitorBase::kChange:
        case GOVisitorBase::kRemove:
        case GOVisitorBase::kAdd:
            if (visitor.GetLogging()) line += " log";
            break;
        default:
            break;
    }
    return line;
}

std::vector<std::string> DescribeLegacyVisitors(const GTable<GOVisitorBase*>& visitors) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < visitors.GetCount(); ++i) lines.push_back(DescribeLegacyVisitor(*visitors[i]));
    return lines;
}

std::vector<std::string> DescribeLegacyVisitors(GpetVisitorList& list) {
    return DescribeLegacyVisitors(VisitorListGetVisitors(list));
}

std::vector<std::string> DescribeLegacyVisitors(const GOVTable& table) {
    return DescribeLegacyVisitors(table.GetVisitors());
}
