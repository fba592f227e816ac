// A phone-list workbook read into the import dialog's grid with its personal messages, beside
// its floor, both in the same run: a sheet of 65,536 rows (the .xls limit: the header and 65,535
// records of SJHM, HH, QFQS and QFJE).
//   XlsImport_Dialog  DXPT_SmsImport::ReadWorkbook into the grid of a shown dialog
//   XlsImport_Floor   a library reader's pass (FreeXL): the workbook opened and every cell's
//                     value taken, on each of this process's cores in turn (see smsbench::CoreTurns)
//   XlsImport_Read    a part of the first: the sheet read by the Excel stand-in (the sheet reader
//                     program, the texts sent back and taken apart), without the grid
// The first and the last count page faults per pass: `faults` of this process, `reader_faults`
// of the sheet reader (on a virtual machine a fault costs tens of microseconds).
#include "CoreTurns.h"
#include "ExcelWorkbook.h"
#include "QtBenchMain.h"
#include "SkinLibrary.h"
#include "SmsImportDialog.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <freexl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kXlsRows = 65536;

// Minor page faults so far of this process and of its waited-for children.
struct XlsFaults {
    long self = 0;
    long children = 0;
    static XlsFaults Now() {
        rusage self{}, children{};
        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        return {self.ru_minflt, children.ru_minflt};
    }
    // Per pass since `this`; `timedSelf`, when given, counts this process's instead.
    void Report(benchmark::State& state, long timedSelf = -1) const {
        const XlsFaults now = Now();
        const double passes = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["faults"] = double(timedSelf >= 0 ? timedSelf : now.self - self) / passes;
        state.counters["reader_faults"] = double(now.children - children) / passes;
    }
};

// The benchmark's workbook, written once; the sheet reader is the one of the run folder (the
// benchmark runs from a folder of its own).
const QString& Workbook() {
    static QTemporaryDir dir;
    static const QString path = [] {
        smsbench::UseRunFolderSheetReader();
        const QString p = dir.filePath(QStringLiteral("phones.xls"));
        return smsbench::WritePhoneWorkbook(p, kXlsRows - 1) ? p : QString();
    }();
    return path;
}

// FreeXL's own pass: the workbook opened and every cell's value taken.
bool FreeXlPass(const QByteArray& path) {
    const void* handle = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_open(path.constData(), &handle) != FREEXL_OK || freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        return false;
    }
    FreeXL_CellValue value;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            freexl_get_cell_value(handle, r, c, &value);
            benchmark::DoNotOptimize(value);
        }
    }
    freexl_close(handle);
    return true;
}

void XlsImport_Floor(benchmark::State& state) {
    if (Workbook().isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    const QByteArray path = QFile::encodeName(Workbook());
    smsbench::CoreTurns cores;
    for (auto _ : state) {
        // On its next core the pass runs once untimed first, so that the timed one finds that
        // core as warm as it found its last one.
        state.PauseTiming();
        const bool warmed = !cores.Next() || FreeXlPass(path);
        state.ResumeTiming();
        if (!warmed || !FreeXlPass(path)) {
            state.SkipWithError("FreeXL could not read the workbook");
            break;
        }
    }
}
QT_BENCHMARK(XlsImport_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void XlsImport_Dialog(benchmark::State& state) {
    if (Workbook().isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    SkinLibrary::Load(QStringLiteral(TARNWICK_BENCH_BIN_DIR "/source/Skin.rcc"));
    // This process's faults counted over the timed parts only.
    long timedSelf = 0;
    const XlsFaults start = XlsFaults::Now();
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = smsbench::ShownImportDialog(Workbook());
        timedSelf -= XlsFaults::Now().self;
        state.ResumeTiming();
        if (!smsbench::FillGrid(*dialog, kXlsRows - 1)) {
            state.SkipWithError("the grid was not filled");
            break;
        }
        state.PauseTiming();
        timedSelf += XlsFaults::Now().self;
        dialog->DestroyWindow();
        dialog.reset();
        state.ResumeTiming();
    }
    start.Report(state, timedSelf);
}
QT_BENCHMARK(XlsImport_Dialog)->Unit(benchmark::kMillisecond)->UseRealTime();

void XlsImport_Read(benchmark::State& state) {
    if (Workbook().isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    const XlsFaults start = XlsFaults::Now();
    for (auto _ : state) {
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        if (!ExcelWorkbook::ReadSheet(Workbook(), "Sheet1$", &sheet, &error) || sheet.RecordCount() != kXlsRows - 1) {
            state.SkipWithError("the sheet was not read");
            break;
        }
        benchmark::DoNotOptimize(sheet.texts.data());
    }
    start.Report(state);
}
QT_BENCHMARK(XlsImport_Read)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
