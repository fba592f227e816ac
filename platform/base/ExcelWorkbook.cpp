#include "ExcelWorkbook.h"

#include "GbkText.h"

#include <QFile>

#include <freexl.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace ExcelWorkbook {

const char* const kDriverName = "Microsoft Excel Driver (*.xls)";

namespace {

struct FreeXlHandle {
    const void* handle = nullptr;
    ~FreeXlHandle() {
        if (handle) freexl_close(handle);
    }
};

// ASCII letters lowered, every other byte kept (GBK's second bytes included).
QByteArray AsciiLower(const QByteArray& gbk) {
    QByteArray out = gbk;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (GbkText::IsLeadByte(c) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') out[i] = char(c - 'A' + 'a');
    }
    return out;
}

QByteArray CellText(const void* handle, unsigned row, unsigned short column) {
    FreeXL_CellValue value;
    if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) return {};
    switch (value.type) {
    case FREEXL_CELL_INT:
        return NumberText(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? GbkText::FromUnicode(QString::fromUtf8(value.value.text_value)) : QByteArray();
    default:
        return {};
    }
}

}  // namespace

bool InstalledDrivers(QByteArray* list) {
    if (!list) return false;
    *list = QByteArray(kDriverName) + '\0' + '\0';
    return true;
}

QByteArray NumberText(double value) {
    if (!std::isfinite(value)) return {};
    // 15 significant digits, then the decimal point put in by hand: never an exponent.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    QByteArray text(buffer);
    const bool negative = text.startsWith('-');
    if (negative) text.remove(0, 1);
    const qsizetype e = text.indexOf('e');
    if (e < 0) return {};
    QByteArray digits = text.left(e);
    digits.remove(1, 1);  // the point after the first digit
    const int exponent = text.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
    QByteArray whole, fraction;
    if (exponent >= 0) {
        if (digits.size() <= exponent + 1) {
            whole = digits + QByteArray(exponent + 1 - digits.size(), '0');
        } else {
            whole = digits.left(exponent + 1);
            fraction = digits.mid(exponent + 1);
        }
    } else {
        whole = "0";
        fraction = QByteArray(-exponent - 1, '0') + digits;
    }
    if (fraction.isEmpty()) fraction = "0";
    const bool zero = whole == "0" && fraction.count('0') == fraction.size();
    return (negative && !zero ? "-" : "") + whole + "." + fraction;
}

bool ReadSheet(const QString& path, const QByteArray& sheetName, Sheet* sheet, QByteArray* error) {
    Sheet discard;
    Sheet& out = sheet ? *sheet : discard;
    out = {};
    const auto fail = [&](const QByteArray& text) {
        if (error) *error = text;
        return false;
    };
    const QByteArray unopened = GbkText::FromUtf8("无法打开工作簿");
    FreeXlHandle xls;
    if (freexl_open(QFile::encodeName(path).constData(), &xls.handle) != FREEXL_OK) {
        xls.handle = nullptr;
        return fail(unopened);
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK || info != FREEXL_BIFF_PLAIN) {
        return fail(unopened);
    }
    QByteArray wanted = sheetName;
    if (wanted.endsWith('$')) wanted.chop(1);
    wanted = AsciiLower(wanted);
    unsigned int count = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) return fail(unopened);
    int found = -1;
    for (unsigned int i = 0; i < count && found < 0; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name) continue;
        if (AsciiLower(GbkText::FromUnicode(QString::fromUtf8(name))) == wanted) found = int(i);
    }
    if (found < 0) return fail(GbkText::FromUtf8("找不到子表 ") + sheetName);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.handle, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        return fail(unopened);
    }
    QList<unsigned short> fieldColumns;
    bool headerSeen = false;
    for (unsigned int r = 0; r < rows; ++r) {
        QList<QByteArray> cells;
        cells.reserve(columns);
        bool any = false;
        for (unsigned short c = 0; c < columns; ++c) {
            cells << CellText(xls.handle, r, c);
            any = any || !cells.last().isEmpty();
        }
        if (!headerSeen) {
            if (!any) continue;
            headerSeen = true;
            for (unsigned short c = 0; c < columns; ++c) {
                if (cells[c].isEmpty()) continue;
                fieldColumns << c;
                out.fields << cells[c];
            }
            continue;
        }
        QList<QByteArray> record;
        record.reserve(fieldColumns.size());
        for (unsigned short c : fieldColumns) record << cells[c];
        out.records << record;
    }
    return true;
}

}  // namespace ExcelWorkbook
