// A workbook file on any bytes, as the phone-list import reads it: the sheet reader's reading,
// run here in this process where the sanitizers see it (the program is its main alone), sends
// frames that the client's checks take whole, and the rows and personal messages are then built
// as the import dialog builds them. Inputs that start with a frame kind ('F', 'R', 'E') are taken
// as what the reader sends instead: the frames are checked, however they come. Inputs that start
// with 'U' are a text in UTF-8 the reader could make: its GBK must be the client's.
#include "ExcelWorkbook.h"
#include "FuzzSupport.h"
#include "GbkText.h"
#include "SheetReading.h"
#include "SmsImportRows.h"
#include "WorkbookStreams.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace {

// The sheet's shape, then its rows as the dialog makes them.
void BuildRows(const ExcelWorkbook::Sheet& sheet) {
    FUZZ_CHECK(sheet.ends.size() == size_t(sheet.RecordCount() * sheet.fields.size()));
    uint32_t last = 0;
    for (uint32_t end : sheet.ends) {
        FUZZ_CHECK(end >= last && end <= uint32_t(sheet.texts.size()));
        last = end;
    }
    for (const QByteArray& field : sheet.fields) FUZZ_CHECK(!field.isEmpty());
    // Within what a sheet may hold, whatever came.
    using Frames = ExcelWorkbook::SheetFrames;
    FUZZ_CHECK(sheet.RecordCount() <= Frames::kMaxRecords && sheet.fields.size() <= Frames::kMaxFields);
    FUZZ_CHECK(sheet.texts.size() + 4 * qsizetype(sheet.ends.size()) <= Frames::kMaxHeld);
    const int found = SmsImportRows::PhoneField(sheet.fields, "SJHM");
    const int phone = found >= 0 ? found : 0;
    SmsImportRows::MessageMaker messages("&&HH&&/$$QFJE$$/&&QFQS&&", sheet.fields, phone);
    std::vector<QByteArrayView> values(size_t(sheet.fields.size()));
    for (qsizetype r = 0; r < sheet.RecordCount(); ++r) {
        for (qsizetype f = 0; f < sheet.fields.size(); ++f) values[size_t(f)] = sheet.Cell(r, f);
        const QByteArrayView mobile = SmsImportRows::CutAtLastDot(values[size_t(phone)]);
        FUZZ_CHECK(!mobile.contains('.') || values[size_t(phone)].count('.') > 1);
        const std::optional<QByteArrayView> message = messages.Make(values.data(), qsizetype(values.size()));
        // The same message as the one-record form gives, or none from either.
        const std::optional<QByteArray> one = SmsImportRows::Message("&&HH&&/$$QFJE$$/&&QFQS&&", sheet.fields, sheet.Record(r), phone);
        FUZZ_CHECK(message.has_value() == one.has_value() && (!message || *message == *one));
        FUZZ_CHECK(!message || message->size() <= SmsImportRows::kMaxMessage);
    }
}

// The sheet `wanted` of the workbook read as the reader program reads it, its frames taken as
// the client takes them, in pieces as the pipe may cut them.
// How it ended.
char ReadWorkbook(const char* bytes, size_t size, const std::string& wanted) {
    ExcelWorkbook::Sheet sheet;
    ExcelWorkbook::SheetFrames frames(&sheet);
    bool fed = true;
    const char how = SheetReading::ReadWorkbookSheet(bytes, size, wanted, [&](const std::string& piece) {
        const size_t cut = piece.size() / 3;
        fed = frames.Feed(piece.data(), qsizetype(cut)) && frames.Feed(piece.data() + cut, qsizetype(piece.size() - cut)) && fed;
    });
    // Whatever the file, the reader's frames are well-formed and say how the reading ended.
    FUZZ_CHECK(fed);
    const ExcelWorkbook::SheetFrames::End end = frames.Ending();
    FUZZ_CHECK(end == (how == SheetReading::kEndRead       ? ExcelWorkbook::SheetFrames::End::Read
                       : how == SheetReading::kEndNoSheet ? ExcelWorkbook::SheetFrames::End::NoSheet
                                                          : ExcelWorkbook::SheetFrames::End::Unopened));
    BuildRows(sheet);
    return how;
}

}  // namespace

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
        // The reader's texts come from its own decoding, so they are well-formed UTF-8.
        const QByteArray text(bytes + 1, qsizetype(size - 1));
        const QString unicode = QString::fromUtf8(text);
        if (unicode.toUtf8() != text) return 0;
        std::string gbk;
        SheetReading::GbkEncoder encoder;
        encoder.Append(text.constData(), size_t(text.size()), &gbk);
        FUZZ_CHECK(QByteArray::fromStdString(gbk) == GbkText::FromUnicode(unicode));
        return 0;
    }
    // Sheet1, else a sheet with a Chinese name (GBK), as the seeds have one.
    if (ReadWorkbook(bytes, size, "sheet1") == SheetReading::kEndNoSheet) ReadWorkbook(bytes, size, "\xc7\xb7\xb7\xd1\xc3\xfb\xb5\xa5");
    return 0;
}
