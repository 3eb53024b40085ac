#pragma once
#include <QVariant>

#include "GvOperator.h"
#include "GvVariableLayer.h"

// Ends an evaluation with the author's message (first argument, "%1".. filled by the later
// ones), or, without arguments, with "None of the conditions are met for variable '...'".
class GvOperatorFail : public GvOperator {
public:
    GName GetID() const override;
    GName GetEnvironmentID() const override { return kGvVariableEnvironmentID; }
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<GvOperatorFail>(); }
};

// Whether the first argument's number lies inside one of the range texts "[a,b]" among
// the arguments (bounds inclusive, in either order).
class GvOperatorInRange : public GvOperator {
public:
    GName GetID() const override;
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<GvOperatorInRange>(); }
};

// The value of another variable of the same set, named by the first argument.
class GvOperatorVariable : public GvOperator {
public:
    GName GetID() const override;
    GName GetEnvironmentID() const override { return kGvVariableEnvironmentID; }
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<GvOperatorVariable>(); }
};

// Objects (4380300) to variables holding operators whose data this version did not understand.
class GvOperatorDataChecker : public GvVariableChecker {
public:
    QString Check(const QVariant& context, const GvVariable& variable) override;
};

bool ParseRangeText(const QVariant& value, double& lower, double& upper);
QVariant FormatRangeText(double a, double b);

extern const GName kGvFailOperatorID;      // "com.brenmoor.operator.fail"
extern const GName kGvInRangeOperatorID;   // "com.brenmoor.operator.inrange"
extern const GName kGvVariableOperatorID;  // "com.brenmoor.operator.variable"
