#pragma once
#include <QVariant>

#include "GvOperator.h"
#include "GvVariableLayer.h"

// The operators of this file: Derived is the concrete operator, which the clone makes;
// Environment is the id of the environment that evaluates it (null: the default one).
template <const GName* Environment>
struct GvControlEnvironment {
    static GName Get(const GvOperator&) { return *Environment; }
};
template <>
struct GvControlEnvironment<nullptr> {
    static GName Get(const GvOperator& op) { return op.GvOperator::GetEnvironmentID(); }
};
template <class Derived, const GName* Environment = nullptr>
class GvControlOperator : public GvOperator {
public:
    GName GetEnvironmentID() const override { return GvControlEnvironment<Environment>::Get(*this); }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Derived>(); }
};

// Ends an evaluation with the author's message (first argument, "%1".. filled by the later
// ones), or, without arguments, with "None of the conditions are met for variable '...'".
class GvOperatorFail : public GvControlOperator<GvOperatorFail, &kGvVariableEnvironmentID> {
public:
    GName GetID() const override;
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
};

// Whether the first argument's number lies inside one of the range texts "[a,b]" among
// the arguments (bounds inclusive, in either order).
class GvOperatorInRange : public GvControlOperator<GvOperatorInRange> {
public:
    GName GetID() const override;
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
};

// The value of another variable of the same set, named by the first argument.
class GvOperatorVariable : public GvControlOperator<GvOperatorVariable, &kGvVariableEnvironmentID> {
public:
    GName GetID() const override;
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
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
