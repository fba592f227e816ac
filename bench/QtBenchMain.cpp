// The benchmarks' main: a Qt application (offscreen unless told otherwise) around Google
// Benchmark's run.
#include "QtBenchMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {
std::vector<std::function<void()>>& Teardowns() {
    static std::vector<std::function<void()>> list;
    return list;
}
}  // namespace

void QtBench::AtEnd(std::function<void()> teardown) { Teardowns().push_back(std::move(teardown)); }

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    while (!Teardowns().empty()) {
        const std::function<void()> teardown = std::move(Teardowns().back());
        Teardowns().pop_back();
        teardown();
    }
    return 0;
}
