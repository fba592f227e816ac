// Writes seed inputs for the fuzz targets from what the stand-in server really sends: its
// login exchange and the data replies of its sample data set, framed and fragmented as on the
// wire. Usage: fuzz_seeds <folder>; writes <folder>/<target>/<name>.
#include "DataSet.h"
#include "ServerWire.h"
#include "WireProtocol.h"
#include "XlsWriter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtEndian>

#include <cstdio>
#include <utility>

namespace {

QString g_root;

void Write(const char* target, const QString& name, const QByteArray& bytes) {
    const QString dir = g_root + '/' + target;
    QDir().mkpath(dir);
    QFile f(dir + '/' + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// Payloads in the fuzz targets' format: u16 length, then the payload (no length word).
QByteArray Payloads(const QByteArray& message, int channel, int fragmentBytes) {
    QByteArray s;
    for (const QByteArray& frame : ServerWire::Fragment(message, channel, fragmentBytes)) {
        const QByteArray payload = frame.mid(4);
        s.append(char(payload.size() & 0xFF)).append(char(payload.size() >> 8)).append(payload);
    }
    return s;
}

QByteArray Stream(const QByteArray& message, int channel, int fragmentBytes) {
    QByteArray s;
    for (const QByteArray& payload : ServerWire::Fragment(message, channel, fragmentBytes)) s += ServerWire::Frame(payload);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    DataSet data;
    QString error;
    if (!DataSet::Load(QStringLiteral(DEVSERVER_DATA_DIR), &data, &error)) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", qPrintable(error));
        return 1;
    }

    const QByteArray ask = ServerWire::LoginAsk();
    const QByteArray accepted = ServerWire::LoginAccepted(data.Users().value(0).Record());
    const QByteArray refused = ServerWire::LoginRefused("  \xb9\xa4\xba\xc5\xbb\xf2\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3");

    // The login exchange as a stream: ask, then the reply.
    Write("frame_cutter", "login-accepted", QByteArray(1, '\x05') + Stream(ask, 0, 6980) + Stream(accepted, 0, 6980));
    Write("frame_cutter", "login-refused", QByteArray(1, '\x83') + Stream(ask, 0, 6980) + Stream(refused, 0, 64));

    Write("login_reply", "accepted", Payloads(ask, 0, 6980) + Payloads(accepted, 0, 6980));
    Write("login_reply", "accepted-fragments", Payloads(accepted, 0, 50));
    Write("login_reply", "refused", Payloads(ask, 0, 6980) + Payloads(refused, 0, 6980));
    Write("dispatcher", "login", Payloads(ask, 0, 6980) + Payloads(accepted, 0, 100));

    // Broadcasts: a chat line (its code is relabelled for every window after the first) and
    // an echo, as the server relays them.
    auto chat = [](uint32_t inner) {
        QByteArray body;
        uint8_t w[4];
        wire::WriteU32(w, inner);
        body.append(reinterpret_cast<const char*>(w), 4);
        for (const QByteArray& s : {QByteArray("\xc4\xe3\xba\xc3"), QByteArray("10001"), QByteArray("")}) {
            wire::WriteU32(w, uint32_t(s.size()));
            body.append(reinterpret_cast<const char*>(w), 4).append(s);
        }
        return body;
    };
    Write("dispatcher", "broadcast-say", Payloads(ServerWire::Broadcast(8, 0, chat(wire::MSG_CHAT_SAY)), 3, 6980));
    Write("dispatcher", "broadcast-echo", Payloads(ServerWire::Broadcast(8, 0, chat(wire::MSG_CHAT_ECHO)), 8, 20));

    constexpr uint32_t kFirstWindow = 0x10000;  // the dispatcher target's first receiver
    QByteArray interleaved;
    for (uint32_t code : data.Codes()) {
        ParsedRequest request;
        request.code = code;
        request.form = ParsedRequest::Form::CodeOnly;
        const QByteArray result = data.Answer(request).ToWire();
        const QString name = QString::number(code);
        Write("result_set", name, result);
        const QByteArray reply = ServerWire::DataReply(0x10001, 1, code, result);
        // Whole-size fragments read in 4096-byte pieces, and small fragments read byte-wise.
        Write("frame_cutter", name + "-large", QByteArray(1, '\x09') + Stream(reply, 1, ServerWire::kMaxFragmentBytes));
        Write("frame_cutter", name + "-small", QByteArray(1, '\x80') + Stream(reply, 2, 100));
        const QByteArray toWindow = ServerWire::DataReply(kFirstWindow, 1, code, result);
        Write("dispatcher", name, Payloads(toWindow, 1, ServerWire::kMaxFragmentBytes));
        Write("dispatcher", name + "-small", Payloads(toWindow, 8, 64));
        interleaved += Payloads(toWindow, int(code % 4), 300);
    }
    Write("dispatcher", "several", interleaved);

    // Workbooks as the tests write them: the run command's phone list, GBK names, both number
    // forms, several sheets, the password mark, formula cells of every result, and an Excel 5
    // copy before the Excel 97 one.
    QFile table(QStringLiteral(DEVSERVER_DATA_DIR "/sms-phone-list-xls.tsv"));
    if (table.open(QIODevice::ReadOnly)) {
        xls::Workbook sample;
        sample.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QString::fromUtf8(table.readAll()));
        Write("xls_workbook", "sample", xls::Write(sample));
    }
    xls::Workbook mixed;
    mixed.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("\t\n户号\t\tSJHM\n#n:1\t.5\t#d:13800000001\n\t1.2.3\t\n"))
                 << xls::SheetFromTable(QStringLiteral("第二页"), QStringLiteral("A\n#n:2\n"));
    Write("xls_workbook", "mixed", xls::Write(mixed));
    mixed.encrypted = true;
    Write("xls_workbook", "encrypted", xls::Write(mixed));
    xls::Workbook formulas;
    formulas.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("SJHM\tHH\tQFQS\tQFJE\n"
                                                                                    "#fn:13900139000\t#ft:0100231\t#fb:1\t#fn:76.25\n"
                                                                                    "#ft:13900139001\t#ft:户名\t#fe:7\t#ft:\n") +
                                                                         QStringLiteral("#n:1\t#ft:") + QString(QStringLiteral("长")).repeated(2100) + QStringLiteral("\n"));
    formulas.excel5Copy = true;
    Write("xls_workbook", "formulas", xls::Write(formulas));
    // Both copies small enough for the compound file's mini stream.
    xls::Workbook small;
    small.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("SJHM\t户名\n#d:13800000001\t张明\n#ft:13800000002\t#fn:3\n"));
    small.excel5Copy = true;
    small.smallStreams = true;
    Write("xls_workbook", "both-small", xls::Write(small));
    // Encrypted under the default password in each of its forms (small: in the mini stream),
    // numbers in the PRC table's built-in date and time formats, a 1904-dated file.
    xls::Workbook locked;
    locked.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("SJHM\t户名\tRQ\tSJ\n"
                                                                                 "#d:13800000001\t张明\t#b31:46027\t#b55:0.35\n"
                                                                                 "#d:13800000002\t李四\t#b57:-5.25\t#b33:46027.5\n"));
    locked.sharedTexts = true;
    locked.smallStreams = true;
    using Password = xls::Workbook::DefaultPassword;
    for (const auto& [name, form] : {std::pair{"default-password-xor", Password::Xor}, std::pair{"default-password-rc4", Password::Rc4},
                                     std::pair{"default-password-cryptoapi40", Password::CryptoApi40},
                                     std::pair{"default-password-cryptoapi128", Password::CryptoApi128}}) {
        locked.defaultPassword = form;
        Write("xls_workbook", name, xls::Write(locked));
    }
    locked.defaultPassword = Password::None;
    locked.from1904 = true;
    Write("xls_workbook", "formats-1904", xls::Write(locked));
    // Workbooks as office programs write them (the tests' files; the small ones): Excel 5 in code
    // page 936 with a Chinese sheet name, both copies, dates and times of formulas, shared texts
    // going on in CONTINUE records, LibreOffice's workbooks with a protected structure and with an
    // open password.
    for (const QFileInfo& file : QDir(QStringLiteral(TARNWICK_WORKBOOK_FILES)).entryInfoList({QStringLiteral("*.xls")}, QDir::Files)) {
        QFile workbook(file.filePath());
        if (file.size() <= 24 * 1024 && workbook.open(QIODevice::ReadOnly)) Write("xls_workbook", file.completeBaseName(), workbook.readAll());
    }
    // What the sheet reader sends back: the field names, two records, the end.
    const auto frame = [](char kind, const QList<QByteArray>& texts) {
        QByteArray payload;
        for (const QByteArray& text : texts) {
            char length[4];
            qToLittleEndian(uint32_t(text.size()), length);
            payload.append(length, 4).append(text);
        }
        char length[4];
        qToLittleEndian(uint32_t(payload.size()), length);
        return QByteArray(1, kind) + QByteArray(length, 4) + payload;
    };
    Write("xls_workbook", "frames",
          frame('F', {"SJHM", "HH", "QFJE"}) + frame('R', {"13800000001.0", "501.0", "1.2.3"}) +
              frame('R', {"", "$$QFJE$$", ""}) + QByteArray("E\x01\x00\x00\x00\x00", 6));
    // A text the reader makes GBK: CJK, a euro sign and an emoji GBK cannot hold.
    Write("xls_workbook", "text", QByteArray("U") + QByteArray("户名 €5 \xF0\x9F\x98\x80 Ελ"));
    return 0;
}
