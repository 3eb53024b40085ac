/*
 * Turns a level into its English name; a value without a row in the table gives "None".
 */
#include "GrWarningLevel.h"

#include "GLookupTable.h"

const char* GrWarningLevel::TypeToName(Type type) {
    static const std::pair<Type, const char*> kNames[] = {
        {eNone, "None"}, {eInfo, "Info"}, {eWarning, "Warning"}, {eError, "Error"}, {eNotice, "Notice"},
    };
    return GLookup(kNames, type, "None");
}
