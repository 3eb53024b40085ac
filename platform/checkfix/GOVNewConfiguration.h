#pragma once
#include <cstdint>
#include <initializer_list>

#include "GrDefaultLogging.h"
#include "GrRecordConfiguration.h"

// A configuration with the message id and the variable names, made for the logging's run
// (null when the logging does not run).
inline GrRecordConfiguration* GOVNewConfiguration(GrDefaultLogging& logging, int32_t stringID,
                                                  std::initializer_list<const char*> variables) {
    GrRecordConfiguration* c = logging.NewLoggingConfiguration(stringID);
    if (c)
        for (const char* v : variables) c->AddVariableName(v);
    return c;
}
