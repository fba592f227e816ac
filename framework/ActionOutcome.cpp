/*
 * Turns the last data row of a reply into a flag and two texts; without such a row the defaults
 * stay, so Refused() is false.
 */
#include "ActionOutcome.h"

#include "CRuntime.h"
#include "ResultReader.h"

#include <QList>

ActionOutcome ActionOutcome::Read(const uint8_t* data, int length, NetBuffer* scratch) {
    ActionOutcome outcome;
    QList<QByteArray> cells;
    if (!ResultReader::GetLastRowFromResult(data, length, &cells, scratch) || cells.isEmpty()) return outcome;
    outcome.hasRow = true;
    outcome.flag = CRuntime::Atoi(cells.value(0));
    outcome.title = cells.value(1);
    outcome.text = cells.value(2);
    return outcome;
}
