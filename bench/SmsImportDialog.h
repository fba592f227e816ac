#pragma once
// The phone-list import as the benchmarks drive it: a workbook of SJHM, HH, QFQS and QFJE on
// Sheet1, the dialog shown over it with the short message's template, and its grid filled.
#include "DXPT_SmsImport.h"

#include <QString>

#include <memory>

namespace smsbench {

// Reads workbooks with the sheet reader of the run folder (the benchmark runs from a folder of
// its own, without one beside it). Every benchmark that reads a workbook calls it first.
void UseRunFolderSheetReader();

// Writes a workbook of the header and `records` phone records to `path`, the phones numbered on
// from `firstPhone`; FALSE when it cannot.
bool WritePhoneWorkbook(const QString& path, int records, double firstPhone = 13800000000.0);

// Created and shown, not read yet (the skin is loaded by the caller); it reads with the run
// folder's sheet reader.
std::unique_ptr<DXPT_SmsImport> ShownImportDialog(const QString& workbook);

// Reads the workbook into the grid and lets it paint; true when the grid holds `records` rows.
bool FillGrid(DXPT_SmsImport& dialog, int records);

}  // namespace smsbench
