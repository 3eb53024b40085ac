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

// Defines ClassName::LogConfiguration for a visitor that logs with one configuration: the
// message stringID and the names of the variables its findings log (none when left out).
// Write it where the class's other members are defined:
//
//   GOV_DEFINE_LOG_CONFIGURATION(GOVCheckFoo, kStrFooFound, "Object", "Name")
#define GOV_DEFINE_LOG_CONFIGURATION(ClassName, stringID, ...) \
    void ClassName::LogConfiguration() {                       \
        GOVNewConfiguration(*this, stringID, {__VA_ARGS__});   \
    }

// One logging configuration of a visitor: the message and the names of its variables.
struct GOVConfigurationSpec {
    int32_t stringID;
    std::initializer_list<const char*> variables;
};

// The configurations in their order (the first is the visitor's default one), made as
// GOVNewConfiguration makes each.
inline void GOVNewConfigurations(GrDefaultLogging& logging, std::initializer_list<GOVConfigurationSpec> specs) {
    for (const GOVConfigurationSpec& spec : specs) GOVNewConfiguration(logging, spec.stringID, spec.variables);
}

// Defines ClassName::LogConfiguration for a visitor that logs with several configurations,
// given in order as {message stringID, {variable names}}:
//
//   GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckFoo, {kStrFooMissing, {"Object"}}, {kStrFooWrong, {"Object", "Value"}})
#define GOV_DEFINE_LOG_CONFIGURATIONS(ClassName, ...) \
    void ClassName::LogConfiguration() {              \
        GOVNewConfigurations(*this, {__VA_ARGS__});   \
    }
