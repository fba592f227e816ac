#pragma once
// The phone-list import dialog as the benchmarks drive it: shown over a workbook of SJHM, HH,
// QFQS and QFJE on Sheet1 with the short message's template, and its grid filled from it.
#include "DXPT_SmsImport.h"

#include <QString>

#include <memory>

namespace smsbench {

// Created and shown, not read yet (the skin is loaded by the caller).
std::unique_ptr<DXPT_SmsImport> ShownImportDialog(const QString& workbook);

// Reads the workbook into the grid and lets it paint; true when the grid holds `records` rows.
bool FillGrid(DXPT_SmsImport& dialog, int records);

}  // namespace smsbench
