#pragma once
#include <memory>

#include <QString>
#include <QVariant>

#include "GvEnvironment.h"
#include "GvOperator.h"

class TW_TTask;

// The task's variable environment: Runenames resolved through the running job's name
// resolver. Each job registers a new one of its task; the variable engine evaluates in
// copies of it.
class Environment : public GvEnvironment {
public:
    explicit Environment(TW_TTask& task) : fTask(task) {}
    ~Environment() override = default;
    GName GetID() const override;
    std::unique_ptr<GvEnvironment> Clone() const override { return std::make_unique<Environment>(fTask); }
    void BeginEvaluation() override {}
    void EndEvaluation() override {}

    // The value of a Runename (the query "<name/>" resolved by the job's name resolver)
    // as text; a Runename that cannot be resolved raises GvException 4380108.
    QVariant Resolve(const QString& runename) const;

private:
    TW_TTask& fTask;
};

// The Runename operator: its one argument names a Runename, its value is that Runename's
// value in the running job.
class RunenameOperator : public GvOperator {
public:
    GName GetID() const override;
    GName GetEnvironmentID() const override;
    // Exactly one argument, else GvException 4380150.
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<RunenameOperator>(); }
};
