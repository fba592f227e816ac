// A workbook file on any bytes, as the phone-list import reads it: the Excel stand-in either
// reads a sheet, whose records have one text per field, or ends in its error text; the rows and
// personal messages are then built as the import dialog builds them. FreeXL opens only a path,
// so the bytes go to a file in memory of this process first; the sheet reader program reads them, and its
// crash must end in the error text here. Inputs that start with a frame kind ('F', 'R', 'E')
// are taken as what the reader sends instead: the frames are checked, however they come. Inputs
// that start with 'U' are a text FreeXL could hand the reader: its GBK must be the client's.
// What the reader reads beside FreeXL (the stream it hands FreeXL, the formula cells' stored
// results) is also run here, in this process, where the sanitizers see it.
#include "ExcelWorkbook.h"
#include "FuzzSupport.h"
#include "GbkText.h"
#include "SheetReading.h"
#include "SmsImportRows.h"
#include "WorkbookStreams.h"

#include <QByteArray>
#include <QFile>


#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A file in memory of this process alone (memfd), which the reader opens through /proc: no name
// in a shared folder that another user could plant, and nothing on disk that a crash leaves.
const QString& FuzzPath() {
    static const int fd = memfd_create("tarnwick-xls-fuzz", MFD_CLOEXEC);
    static const QString path = fd >= 0 ? QStringLiteral("/proc/%1/fd/%2").arg(getpid()).arg(fd) : QString();
    return path;
}

// The sheet's shape, then its rows as the dialog makes them.
void BuildRows(const ExcelWorkbook::Sheet& sheet) {
    FUZZ_CHECK(sheet.ends.size() == size_t(sheet.RecordCount() * sheet.fields.size()));
    uint32_t last = 0;
    for (uint32_t end : sheet.ends) {
        FUZZ_CHECK(end >= last && end <= uint32_t(sheet.texts.size()));
        last = end;
    }
    for (const QByteArray& field : sheet.fields) FUZZ_CHECK(!field.isEmpty());
    const int found = SmsImportRows::PhoneField(sheet.fields, "SJHM");
    const int phone = found >= 0 ? found : 0;
    SmsImportRows::MessageMaker messages("&&HH&&/$$QFJE$$/&&QFQS&&", sheet.fields, phone);
    std::vector<QByteArrayView> values(size_t(sheet.fields.size()));
    for (qsizetype r = 0; r < sheet.RecordCount(); ++r) {
        for (qsizetype f = 0; f < sheet.fields.size(); ++f) values[size_t(f)] = sheet.Cell(r, f);
        const QByteArrayView mobile = SmsImportRows::CutAtLastDot(values[size_t(phone)]);
        FUZZ_CHECK(!mobile.contains('.') || values[size_t(phone)].count('.') > 1);
        const QByteArrayView message = messages.Make(values.data(), qsizetype(values.size()));
        // The same message as the one-record form gives.
        FUZZ_CHECK(message == SmsImportRows::Message("&&HH&&/$$QFJE$$/&&QFQS&&", sheet.fields, sheet.Record(r), phone));
    }
}

// The compound file read as the reader reads it beside FreeXL.
void ReadStreams(const char* bytes, size_t size) {
    std::string copy(bytes, size);
    const bool changed = SheetReading::PreferWorkbookStream(copy.data(), copy.size());
    FUZZ_CHECK(changed || copy == std::string(bytes, size));
    FUZZ_CHECK(!SheetReading::PreferWorkbookStream(copy.data(), copy.size()));  // once is enough
    for (unsigned sheet = 0; sheet < 3; ++sheet) {
        const std::vector<SheetReading::FormulaCell> cells = SheetReading::FormulaResults(copy.data(), copy.size(), sheet);
        for (size_t i = 0; i < cells.size(); ++i) {
            const SheetReading::FormulaCell& cell = cells[i];
            FUZZ_CHECK(!cell.value.empty());
            if (i > 0) FUZZ_CHECK(cells[i - 1].row < cell.row || (cells[i - 1].row == cell.row && cells[i - 1].column < cell.column));
            FUZZ_CHECK(SheetReading::FindFormulaCell(cells, cell.row, cell.column) == &cell);
            if (cell.text) FUZZ_CHECK(QString::fromUtf8(cell.value.data(), qsizetype(cell.value.size())).toUtf8() == QByteArray::fromStdString(cell.value));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(TARNWICK_FUZZ_SHEET_READER));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    if (size > 0 && (bytes[0] == 'F' || bytes[0] == 'R' || bytes[0] == 'E')) {
        // As the pipe may cut it: in two pieces, at a place the input names.
        ExcelWorkbook::Sheet sheet;
        ExcelWorkbook::SheetFrames frames(&sheet);
        const size_t cut = size > 1 ? size_t(data[size - 1]) % size : 0;
        const bool fed = frames.Feed(bytes, qsizetype(cut)) && frames.Feed(bytes + cut, qsizetype(size - cut));
        FUZZ_CHECK(fed || frames.Ending() == ExcelWorkbook::SheetFrames::End::None);
        BuildRows(sheet);
        return 0;
    }
    if (size > 0 && bytes[0] == 'U') {
        // FreeXL's texts come from its own conversion, so they are well-formed UTF-8.
        const QByteArray text(bytes + 1, qsizetype(size - 1));
        const QString unicode = QString::fromUtf8(text);
        if (unicode.toUtf8() != text) return 0;
        std::string gbk;
        SheetReading::GbkEncoder encoder;
        encoder.Append(text.constData(), size_t(text.size()), &gbk);
        FUZZ_CHECK(QByteArray::fromStdString(gbk) == GbkText::FromUnicode(unicode));
        return 0;
    }
    ReadStreams(bytes, size);
    {
        QFile file(FuzzPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(bytes, qint64(size));
    }
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    const bool read = ExcelWorkbook::ReadSheet(FuzzPath(), "Sheet1$", &sheet, &error);
    FUZZ_CHECK(read == error.isEmpty());
    BuildRows(sheet);
    return 0;
}
