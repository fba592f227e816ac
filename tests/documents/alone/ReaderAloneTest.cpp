// EXCEL导入 in a program without a sheet reader beside it: this test program is built into a
// folder of its own, while its working folder (the run folder) holds the build's reader. The
// import ends in the error it shows for a file it cannot open, and no program is started.
#include "../SmsFixture.h"

#include "DXPT_SmsImport.h"
#include "ExcelWorkbook.h"
#include "XlsWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace sms_test;

namespace {

// Child processes of this process that ended since the watch began: each one, whether its
// program ran or could not be run, sends SIGCHLD when it ends (signals that come together count
// once, which is enough to tell none from some).
std::atomic<int> g_childrenEnded{0};

void CountChild(int) { g_childrenEnded.fetch_add(1); }

bool WatchChildren() {
    struct sigaction action {};
    action.sa_handler = CountChild;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_childrenEnded = 0;
    return ::sigaction(SIGCHLD, &action, nullptr) == 0;
}

class ReaderAlone : public SmsTest {
protected:
    QString WriteWorkbook() {
        xls::Workbook wb;
        wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("SJHM\tHH\n#d:13800000001\t#n:501\n"));
        const QString path = dir.filePath(QStringLiteral("phones.xls"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xls::Write(wb));
        return path;
    }

    QTemporaryDir dir;
    MessageBoxHook boxes;
};

}  // namespace

TEST_F(ReaderAlone, WithoutAReaderBesideTheProgramTheImportShowsTheUnreadableWorkbookErrorAndStartsNothing) {
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString runReader = QStringLiteral(TARNWICK_RUN_DIR "/tarnwick-sheet-reader");
    ASSERT_FALSE(QFileInfo::exists(folder + QStringLiteral("/tarnwick-sheet-reader")));
    ASSERT_TRUE(QFileInfo(runReader).isExecutable()) << "the build's reader is there to be found";
    const QString path = WriteWorkbook();
    // The workbook is good: named explicitly, as the tests and benchmarks that run elsewhere
    // name it, the build's reader reads it.
    ExcelWorkbook::SetReaderProgramOverride(runReader);
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    ASSERT_TRUE(ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error));
    ASSERT_EQ(sheet.RecordCount(), 1);
    ExcelWorkbook::SetReaderProgramOverride({});

    ASSERT_NE(OpenModule(), nullptr);
    ASSERT_TRUE(WatchChildren());
    // The watch sees a program started: one that cannot be run, as a reader that is not there.
    char program[] = "/nonexistent/tarnwick-sheet-reader";
    char* const argv[] = {program, nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0) ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(testutil::WaitUntil([] { return g_childrenEnded.load() > 0; }));
    g_childrenEnded = 0;
    DXPT_SmsImport d;
    d.m_title = Gbk("EXCEL文件导入");
    d.m_path = path;
    d.m_template = Gbk("尊敬的&&HH&&客户");
    d.m_retry = 2;
    d.m_phoneColumn = "SJHM";
    d.m_sheet = "Sheet1$";
    d.m_start = "2024-5-6 8:0:0";
    d.m_end = "2024-5-7 18:30:0";
    Dialog::ScopedOpenHook hook([&](Dialog& shown) {
        if (&shown != &d) return;
        EXPECT_EQ(d.List().GetItemCount(), 0);
        EXPECT_TRUE(d.GetDlgItemText(DXPT_SmsImport::IDC_COUNT).isEmpty());
        d.EndDialog(IDCANCEL);
    });
    d.DoModal();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("数据库错误: 无法打开工作簿"));
    QCoreApplication::processEvents();
    EXPECT_EQ(g_childrenEnded.load(), 0) << "no process was started";
}

TEST_F(ReaderAlone, AReaderNamedWhereNoKeeperIsBesideItOrTheProgramReadsNothingAndStartsNothing) {
    // The build's reader copied into a folder of its own: without the reading's keeper beside it
    // or beside this program, nothing is started.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    ASSERT_FALSE(QFileInfo::exists(folder + QStringLiteral("/tarnwick-reader-keeper")));
    const QString copy = dir.filePath(QStringLiteral("tarnwick-sheet-reader"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNWICK_RUN_DIR "/tarnwick-sheet-reader"), copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString path = WriteWorkbook();
    ASSERT_TRUE(WatchChildren());
    ExcelWorkbook::SetReaderProgramOverride(copy);
    EXPECT_TRUE(ExcelWorkbook::KeeperProgram().isEmpty());
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    EXPECT_FALSE(ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error));
    EXPECT_EQ(error, Gbk("无法打开工作簿"));
    EXPECT_EQ(sheet.RecordCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(g_childrenEnded.load(), 0) << "no process was started";
    // With the keeper of the run folder beside it, the same copy reads the workbook.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNWICK_RUN_DIR "/tarnwick-reader-keeper"), dir.filePath(QStringLiteral("tarnwick-reader-keeper"))));
    EXPECT_TRUE(ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error)) << error.constData();
    EXPECT_EQ(sheet.RecordCount(), 1);
    ExcelWorkbook::SetReaderProgramOverride({});
}
