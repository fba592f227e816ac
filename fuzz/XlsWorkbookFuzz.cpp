// A workbook file on any bytes, as the phone-list import reads it: the Excel stand-in either
// reads a sheet, whose records have one text per field, or ends in its error text; the rows and
// personal messages are then built as the import dialog builds them. FreeXL opens only a path,
// so the bytes go to a file of this process first. (Debian's FreeXL is not instrumented: what
// is found is what reaches the project's code and the sanitizers' interceptors.)
#include "ExcelWorkbook.h"
#include "FuzzSupport.h"
#include "SmsImportRows.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

const QString& FuzzPath() {
    static const QString path = QDir::tempPath() + QStringLiteral("/tarnwick-xls-fuzz-%1.xls").arg(getpid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    {
        QFile file(FuzzPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    const bool read = ExcelWorkbook::ReadSheet(FuzzPath(), "Sheet1$", &sheet, &error);
    FUZZ_CHECK(read == error.isEmpty());
    if (!read) return 0;
    const int phone = SmsImportRows::PhoneField(sheet.fields, "SJHM") >= 0 ? SmsImportRows::PhoneField(sheet.fields, "SJHM") : 0;
    const QByteArray messageTemplate("&&HH&&/$$QFJE$$/&&QFQS&&");
    for (const QList<QByteArray>& record : sheet.records) {
        FUZZ_CHECK(record.size() == sheet.fields.size());
        const QByteArray mobile = SmsImportRows::Phone(record, phone);
        FUZZ_CHECK(!mobile.contains('.') || record.value(phone).count('.') > 1);
        SmsImportRows::Message(messageTemplate, sheet.fields, record, phone);
    }
    return 0;
}
