#include "GrWarningLevel.h"

const char* GrWarningLevel::TypeToName(Type type) {
    switch (type) {
        case eNone:
            return "None";
        case eInfo:
            return "Info";
        case eWarning:
            return "Warning";
        case eError:
            return "Error";
        case eNotice:
            return "Notice";
    }
    return "None";
}
