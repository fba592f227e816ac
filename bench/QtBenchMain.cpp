// The benchmarks' main: a Qt application (offscreen unless told otherwise) around Google
// Benchmark's run.
#include "QtBenchMain.h"

#include "MessageBoxHook.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::vector<std::function<void()>>& Teardowns() {
    static std::vector<std::function<void()>> list;
    return list;
}

void PrintBoxes(const MessageBoxHook& boxes, const char* where) {
    for (const MessageBoxHook::Shown& box : boxes.Records()) {
        std::fprintf(stderr, "bench: a message box %s: %s\n", where, box.Text().toUtf8().constData());
    }
}
}  // namespace

void QtBench::AtEnd(std::function<void()> teardown) { Teardowns().push_back(std::move(teardown)); }

void QtBench::RunCase(benchmark::State& state, void (*body)(benchmark::State&)) {
    MessageBoxHook boxes;
    body(state);
    if (boxes.Count() == 0) return;
    PrintBoxes(boxes, "in a benchmark");
    // The benchmark's own error, when it gave one, stands: it comes from the same cause.
    if (!state.error_occurred()) {
        state.SkipWithError(("a message box: " + boxes.Records().front().Text().toStdString()).c_str());
    }
}

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Nothing a benchmark run shows waits for an answer, also outside a case (its teardown).
    MessageBoxHook boxes;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    while (!Teardowns().empty()) {
        const std::function<void()> teardown = std::move(Teardowns().back());
        Teardowns().pop_back();
        teardown();
    }
    PrintBoxes(boxes, "outside the benchmarks");
    return 0;
}
