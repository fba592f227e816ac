/*
 * Turns a reply into one OutcomeRow and, for a result of 0 or more, marks the dialog's input
 * saved.
 */
#include "OutcomeRow.h"

#include "CRuntime.h"
#include "Dialog.h"
#include "ResultReader.h"

#include <QList>

OutcomeRow OutcomeRow::Read(const uint8_t* data, int length, NetBuffer* scratch) {
    OutcomeRow row;
    QList<QByteArray> cells;
    // hasRow stays false, so neither Refused nor Saved holds.
    if (!ResultReader::GetLastRowFromResult(data, length, &cells, scratch) || cells.isEmpty()) return row;
    row.hasRow = true;
    row.resultText = cells.value(0);
    row.result = CRuntime::Atoi(row.resultText);
    row.title = cells.value(1);
    row.text = cells.value(2);
    if (row.Saved()) Dialog::MarkAnsweredInputSaved();
    return row;
}
