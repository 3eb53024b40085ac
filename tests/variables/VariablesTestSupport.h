#pragma once
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <QVariant>

#include "GvException.h"
#include "GvOperatorConstant.h"
#include "GvOperatorGraph.h"
#include "GvVariableEngine.h"
#include "GvVariableLayer.h"
#include "GvVariableSet.h"

// Starts the variable layer for a test and stops it afterwards.
class VariableLayerTest : public testing::Test {
protected:
    void SetUp() override { InitializeVariableEngineLayer(); }
    void TearDown() override { FinalizeVariableEngineLayer(); }
};

inline GvOperatorPtr Const(const QVariant& value) {
    return std::make_shared<GvOperatorConstant>(value, true, false);
}

// A graph whose root is op with the given children (each a leaf).
inline std::shared_ptr<GvOperatorGraph> GraphOf(const GvOperatorPtr& op,
                                                std::initializer_list<GvOperatorPtr> children = {}) {
    auto graph = std::make_shared<GvOperatorGraph>();
    graph->AddOperator(op);
    for (const GvOperatorPtr& child : children) graph->AddChild(op, child);
    return graph;
}

// Adds a variable with that graph and result type to the set.
inline void AddVariableWithGraph(GvVariableSet& set, const char* name, const std::shared_ptr<GvOperatorGraph>& graph,
                                 int resultType = GvVariableTypes::kVariant) {
    GString n(name);
    set.AddVariable(n, kGvSourceTypeRuleBased, resultType);
    set.SetVariableGraph(n, graph);
}

// The message id of the GvException raised by f, or 0 when none was raised.
template <class F>
int32_t RaisedId(F f) {
    try {
        f();
    } catch (const GvException& e) {
        return e.GetExceptionID();
    }
    return 0;
}

// Counts the Changed() signals of a graph.
struct ChangeCounter {
    int count = 0;
    explicit ChangeCounter(GvOperatorGraph& graph) {
        QObject::connect(&graph, &GvOperatorGraph::Changed, [this] { ++count; });
    }
};

// A fresh folder below the system's temporary folder, removed at the end.
struct TestFolder {
    std::filesystem::path path;
    explicit TestFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TestFolder() { std::filesystem::remove_all(path); }
    std::string File(const std::string& leaf) const { return (path / leaf).string(); }
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);
