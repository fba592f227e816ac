// 导出 of 银行代扣 in a client process that is killed while it exports: at every moment of the
// export the chosen file holds the header and the line of every record the server has answered,
// at most the one in flight missing, and nothing else is left in its folder.
//
// The client runs in a process of its own (this suite's program, running only the child test
// below): the real main window logged in to the stand-in server over TCP, the page, the export.
// Its server stops before each answer to 17314 and tells this test, which lets the answer go or
// kills the process (SIGKILL) at the moment the case names.
#include "BankDebitFixture.h"

#include "BankDebitFile.h"
#include "Clock.h"
#include "TiedProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <iostream>
#include <string>

using namespace bankdebit_test;

namespace killedexport_test {

constexpr char kFileVariable[] = "TARNWICK_KILLED_EXPORT_FILE";
constexpr char kSaid[] = "@@killed-export ";
const QDateTime kTime(QDate(2025, 3, 4), QTime(9, 8, 7));

const QStringList kTitles{"代扣ID", "导出标志", "代扣结果", "户号", "销帐金额"};
const QList<QStringList> kRecords{{"201", "0", "", "501", "10.00"}, {"202", "", "", "502", "20.50"}, {"203", "0", "", "503", "3.25"}};

// What the child tells the killing test, a line on its standard output.
void Say(const QByteArray& what) {
    std::fprintf(stdout, "%s%s\n", kSaid, what.constData());
    std::fflush(stdout);
}

QByteArray ExpectedHeader() { return BankDebitFile::Header(BankDebitFile::ExportTime(kTime), "3", "33.75"); }

QByteArray ExpectedLine(int record) {
    QList<QByteArray> cells;
    for (int c = 1; c < kTitles.size(); ++c) cells << Gbk(kRecords[record][c]);
    return BankDebitFile::RecordLine(kRecords[record][0].toInt(), cells, 0);
}

// The file's lines, each with its CR LF.
QList<QByteArray> Lines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', at);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        lines << bytes.mid(at, end - at);
        at = end;
    }
    return lines;
}

}  // namespace killedexport_test

using namespace killedexport_test;

class BankDebitKilledExportChild : public BankDebitTest {};

// The client the test below kills; it runs only when that test starts it.
TEST_F(BankDebitKilledExportChild, ExportsUntilItIsKilled) {
    const QByteArray file = qgetenv(kFileVariable);
    if (file.isEmpty()) GTEST_SKIP() << "started by BankDebitKilledExport only";
    const Clock::Fixed clock{kTime};
    ASSERT_NE(ShowDebit(), nullptr);
    client.Server().SetHandler(SFXX_BankDebit::MSG_DEBIT_EXPORTED, [](const ParsedRequest& r) {
        const QByteArray id = r.RuleParam(1);
        Say("announced " + id);
        std::string go;
        std::getline(std::cin, go);
        ResultSetBuilder t(QStringList{"代扣ID", "标题", "内容"});
        t.AddRow({QString::fromLatin1(id), "提示", "  已导出."});
        return DevReply::Of(t);
    });
    Fill(SFXX_BankPage::kWriteOff, MakeTable(kTitles, kRecords));
    Select(SFXX_BankPage::kWriteOff, {0, 1, 2});
    FileDialog::Hook dialogs;
    dialogs.PushFileName(QFile::decodeName(file));
    const int mark = Mark();
    Click(SFXX_BankDebit::IDC_EXPORT);
    ASSERT_TRUE(testutil::WaitUntil([&] { return CodesSince(mark).contains(SFXX_BankDebit::MSG_DEBIT_RECORDS); }, 120000));
    Say("ended");
    std::string end;
    std::getline(std::cin, end);
}

TEST(BankDebitKilledExport, KeepsEveryAnsweredRecordWhateverTheMomentOfTheKill) {
    enum class When { OnAnnounce, AfterAnswer, AtTheEnd };
    const struct {
        const char* what;
        When when;
        int record;  // the record (1-based) at whose announcement or answer the client dies
        int fewest, most;  // record lines the file holds
    } cases[] = {
        {"killed as the first record is announced", When::OnAnnounce, 1, 0, 0},
        {"killed as its answer goes", When::AfterAnswer, 1, 0, 1},
        {"killed as the second is announced", When::OnAnnounce, 2, 1, 1},
        {"killed as its answer goes", When::AfterAnswer, 2, 1, 2},
        {"killed as the third is announced", When::OnAnnounce, 3, 2, 2},
        {"killed as its answer goes", When::AfterAnswer, 3, 2, 3},
        {"killed once the export has ended", When::AtTheEnd, 0, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.record));
        QTemporaryDir dir;
        const QString path = dir.filePath("debit.txt");
        {
            // An existing file is emptied first.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(20000, 'x'));
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFileVariable), path);
        child.setProcessEnvironment(env);
        child.setChildProcessModifier(tied::EndWithThisProcess());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=BankDebitKilledExportChild.ExportsUntilItIsKilled")});
        ASSERT_TRUE(child.waitForStarted(30000));

        int announced = 0;
        bool killed = false;
        QByteArray seen;
        while (!killed && child.state() == QProcess::Running) {
            if (!child.canReadLine() && !child.waitForReadyRead(120000)) break;
            while (!killed && child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                seen += line + '\n';
                if (!line.startsWith(kSaid)) continue;
                const QByteArray said = line.mid(qsizetype(sizeof kSaid) - 1);
                if (said.startsWith("announced ")) {
                    ++announced;
                    EXPECT_EQ(said.mid(10), kRecords[announced - 1][0].toLatin1());
                    if (c.when == When::OnAnnounce && announced == c.record) {
                        child.kill();
                        killed = true;
                        break;
                    }
                    child.write("go\n");
                    if (c.when == When::AfterAnswer && announced == c.record) {
                        child.waitForBytesWritten(10000);
                        child.kill();
                        killed = true;
                    }
                } else if (said == "ended" && c.when == When::AtTheEnd) {
                    child.kill();
                    killed = true;
                }
            }
        }
        ASSERT_TRUE(killed) << "the child ended on its own:\n" << seen.toStdString();
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        // Line by line: the header, then the answered records' lines in order, nothing more.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = Lines(file.readAll());
        const QList<QByteArray> header = Lines(ExpectedHeader());
        ASSERT_GE(lines.size(), header.size());
        EXPECT_EQ(lines.mid(0, header.size()), header);
        const QList<QByteArray> records = lines.mid(header.size());
        EXPECT_GE(records.size(), c.fewest);
        EXPECT_LE(records.size(), c.most);
        for (int i = 0; i < records.size() && i < kRecords.size(); ++i) EXPECT_EQ(records[i], ExpectedLine(i)) << "line " << i;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"debit.txt"});
    }
}
