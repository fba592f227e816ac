// A long reading can be ended: the box a reading shows once it lasts more than a moment, with how
// far it came, and its 取消 or Esc, which end the reading at once and leave the page as it was:
// EXCEL导入 with a reader that stalls, and 文件导入 of a file on a share that stops answering
// (held at the picked file's own seam).
#include "DXPT_SmsImport.h"
#include "Dlg_Input.h"
#include "Dlg_Reading.h"
#include "ExcelWorkbook.h"
#include "FileDialog.h"
#include "PickedFile.h"
#include "ReadingWait.h"
#include "SmsFixture.h"
#include "hostile/HostileReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <csignal>

namespace {

using namespace sms_test;

enum class ReadingEnding { kPress, kEsc };

const char* ReadingEndingName(ReadingEnding how) { return how == ReadingEnding::kPress ? "取消 pressed" : "Esc"; }

// The processes below this one that run `program` and have not ended.
QList<pid_t> RunningBelow(const QString& program) {
    QHash<long, long> parents;
    QHash<long, QString> programs;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const long pid = name.toLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[0] == "Z") continue;
        parents.insert(pid, fields[1].toLong());
        programs.insert(pid, QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath());
    }
    const QString wanted = QFileInfo(program).canonicalFilePath();
    QList<pid_t> found;
    for (auto it = programs.cbegin(); it != programs.cend(); ++it) {
        if (it.value() != wanted) continue;
        for (long up = parents.value(it.key()), depth = 0; up > 1 && depth < 64; up = parents.value(up), ++depth) {
            if (up == ::getpid()) {
                found << pid_t(it.key());
                break;
            }
        }
    }
    return found;
}

class ReadingCancel : public SmsTest {
protected:
    // Ends the box as the clerk does, from within its own loop.
    static void EndBox(Dlg_Reading& box, ReadingEnding how) {
        if (how == ReadingEnding::kPress) {
            Click(box, IDCANCEL);
            return;
        }
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != box.GetWidget()) focus = box.GetDlgItem(IDCANCEL)->GetWidget();
        QTest::keyClick(focus, Qt::Key_Escape);
    }

    // While the box shows: once its status holds `progress`, `seen` is called and the box ended
    // as `how` says. What the box showed is kept.
    struct BoxSeen {
        int shown = 0;
        QString title;
        QString status;
        bool progressed = false;
    };
    // The answer to the dialogs of the way to the reading (OK) and to its box.
    static Dialog::OpenHook EndTheBox(const QString& progress, ReadingEnding how, BoxSeen* seen, std::function<void()> whileShown = {}) {
        return [=](Dialog& d) {
            if (auto* input = dynamic_cast<Dlg_Input*>(&d)) {
                Click(*input, IDOK);
                return;
            }
            auto* box = dynamic_cast<Dlg_Reading*>(&d);
            if (!box) return;
            ++seen->shown;
            const HWND handle = box->GetSafeHwnd();
            QTimer::singleShot(0, [=] {
                const auto current = [handle] { return dynamic_cast<Dlg_Reading*>(Wnd::FromHandle(handle)); };
                seen->progressed = testutil::WaitUntil(
                    [&] { return current() && FromGbk(current()->Status()).contains(progress); }, 30000);
                Dlg_Reading* shown = current();
                if (!shown) return;
                seen->title = shown->GetWidget()->windowTitle();
                seen->status = FromGbk(shown->Status());
                if (whileShown) whileShown();
                EndBox(*shown, how);
            });
        };
    }

    // The SMS order page shown with a recipient in it: what an ended reading must leave as it is.
    DXPT_SmsCreate* PageWithARecipient() {
        auto* page = Show<DXPT_SmsCreate>(DXPT_SmsCreate::kFunctionId);
        if (!page) return nullptr;
        const int row = page->Recipients().InsertItem(page->Recipients().GetItemCount(), "");
        page->Recipients().SetItemText(row, 1, Gbk("张三"));
        page->Recipients().SetItemText(row, 2, "13900000009");
        return page;
    }

    QTemporaryDir dir;
    MessageBoxHook boxes;
};

}  // namespace

TEST_F(ReadingCancel, AStalledWorkbookReadingEndsAtOnceByTheBoxAndLeavesThePageAsItWas) {
    auto* page = PageWithARecipient();
    ASSERT_NE(page, nullptr);
    const int recipients = page->Recipients().GetItemCount();
    constexpr int kDeadlineMs = 120000;
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(HOSTILE_SHEET_READER));
    ExcelWorkbook::SetReadingDeadlineOverride(kDeadlineMs);
    ReadingWait::SetMomentOverride(100);
    const QString path = hostile::Write(hostile::kStall, dir.filePath(QStringLiteral("stalls.xls")));
    ASSERT_FALSE(path.isEmpty());
    for (const ReadingEnding how : {ReadingEnding::kPress, ReadingEnding::kEsc}) {
        boxes.Clear();
        FileDialog::Hook files;
        files.PushFileName(path);
        BoxSeen seen;
        bool importShown = false;
        QList<pid_t> readersWhileShown;
        const Dialog::OpenHook box = EndTheBox(QStringLiteral("已读取1行"), how, &seen,
                                               [&] {
                                                   // The reader's child that started it ends by itself.
                                                   testutil::WaitUntil([&] {
                                                       readersWhileShown = RunningBelow(QStringLiteral(HOSTILE_SHEET_READER));
                                                       return readersWhileShown.size() == 2;
                                                   }, 30000);
                                               });
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            if (dynamic_cast<DXPT_SmsImport*>(&d)) {
                importShown = true;
                d.EndDialog(IDCANCEL);
                return;
            }
            box(d);
        });
        const int mark = Mark();
        QElapsedTimer clock;
        clock.start();
        Click(*page, DXPT_SmsCreate::IDC_IMPORT_EXCEL);
        const qint64 elapsed = clock.elapsed();
        EXPECT_EQ(seen.shown, 1) << ReadingEndingName(how);
        EXPECT_TRUE(seen.progressed) << ReadingEndingName(how) << ": the box showed the record that came, " << seen.status.toStdString();
        EXPECT_EQ(seen.title, QStringLiteral("正在读取EXCEL文件")) << ReadingEndingName(how);
        EXPECT_EQ(readersWhileShown.size(), 2) << ReadingEndingName(how)
                                               << ": the reader and what it left in a session of its own ran while the box showed";
        // At once: not at the deadline; nothing kept, nothing said, no dialog, nothing sent.
        EXPECT_LT(elapsed, kDeadlineMs / 2) << ReadingEndingName(how);
        EXPECT_FALSE(importShown) << ReadingEndingName(how) << ": the import dialog ended unseen";
        EXPECT_EQ(boxes.Count(), 0) << ReadingEndingName(how);
        EXPECT_TRUE(RequestsSince(mark).isEmpty()) << ReadingEndingName(how);
        EXPECT_EQ(page->Recipients().GetItemCount(), recipients) << ReadingEndingName(how);
        EXPECT_EQ(RunningBelow(QStringLiteral(HOSTILE_SHEET_READER)), QList<pid_t>()) << ReadingEndingName(how) << ": all of it ended";
        for (pid_t left : readersWhileShown) EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(left))) << "and was waited for";
    }
    ExcelWorkbook::SetReadingDeadlineOverride(0);
    ExcelWorkbook::SetReaderProgramOverride({});
}

TEST_F(ReadingCancel, AStalledPickedFileReadingEndsAtOnceByTheBoxAndAddsNothing) {
    auto* page = PageWithARecipient();
    ASSERT_NE(page, nullptr);
    const int recipients = page->Recipients().GetItemCount();
    // A phone list of 3 MB, whose reading a share stops answering after its first MB.
    const QString path = dir.filePath(QStringLiteral("phones.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray lines;
        for (int i = 0; lines.size() < (3 << 20); ++i) lines += "name" + QByteArray::number(i) + " 1380000" + QByteArray::number(i % 10000) + "\r\n";
        f.write(lines.left(3 << 20));
    }
    struct Share {
        std::mutex lock;
        std::condition_variable answered;
        bool answers = false;
        std::atomic<int> held{0};
    };
    auto share = std::make_shared<Share>();
    PickedFile::SetReadGate([share](qint64 done) {
        if (done < (1 << 20)) return;
        ++share->held;
        std::unique_lock lock(share->lock);
        share->answered.wait(lock, [&] { return share->answers; });
    });
    ReadingWait::SetMomentOverride(100);
    for (const ReadingEnding how : {ReadingEnding::kPress, ReadingEnding::kEsc}) {
        boxes.Clear();
        FileDialog::Hook files;
        files.PushFileName(path);
        BoxSeen seen;
        Dialog::ScopedOpenHook hook(EndTheBox(QStringLiteral("已读取1024KB/3072KB"), how, &seen));
        const int mark = Mark();
        Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
        EXPECT_EQ(seen.shown, 1) << ReadingEndingName(how);
        EXPECT_TRUE(seen.progressed) << ReadingEndingName(how) << ": " << seen.status.toStdString();
        EXPECT_EQ(seen.title, QStringLiteral("正在读取文件")) << ReadingEndingName(how);
        EXPECT_GE(share->held.load(), 1) << ReadingEndingName(how) << ": the reading was held by the share";
        EXPECT_EQ(boxes.Count(), 0) << ReadingEndingName(how);
        EXPECT_TRUE(RequestsSince(mark).isEmpty()) << ReadingEndingName(how);
        EXPECT_EQ(page->Recipients().GetItemCount(), recipients) << ReadingEndingName(how) << ": nothing of the file was added";
    }
    {
        std::lock_guard lock(share->lock);
        share->answers = true;
    }
    share->answered.notify_all();
    PickedFile::SetReadGate({});
    // The next file is read as before.
    const QString small = dir.filePath(QStringLiteral("two.txt"));
    {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a 13800000001\r\nb 13800000002\r\n");
    }
    FileDialog::Hook files;
    files.PushFileName(small);
    Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
    EXPECT_EQ(page->Recipients().GetItemCount(), recipients + 2);
}

// A phone list the clerk ends while the list takes its rows (a block a turn, after the reading):
// the rows taken so far go again, nothing is said or sent, and the next list comes in whole.
TEST_F(ReadingCancel, AListEndedWhileItsRowsComeInLeavesNoneOfThem) {
    auto* page = PageWithARecipient();
    ASSERT_NE(page, nullptr);
    const int recipients = page->Recipients().GetItemCount();
    // Four blocks' worth of rows.
    const QString path = dir.filePath(QStringLiteral("phones.txt"));
    testutil::WriteFile(path, QByteArray("a 1\n").repeated(200000));
    // The box shows at once; the clerk ends it once the list holds the first block.
    ReadingWait::SetMomentOverride(0);
    Dlg_Reading* shownBox = nullptr;
    int seenRows = -1;
    const QMetaObject::Connection landed = QObject::connect(
        page->Recipients().Model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int, int last) {
            if (!shownBox || seenRows >= 0) return;
            seenRows = last + 1;
            Click(*shownBox, IDCANCEL);
        });
    {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            if (auto* box = dynamic_cast<Dlg_Reading*>(&d)) shownBox = box;
        });
        FileDialog::Hook files;
        files.PushFileName(path);
        const int mark = Mark();
        Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
        EXPECT_GT(seenRows, recipients) << "the list had begun to take the rows";
        EXPECT_LT(seenRows, recipients + 200000) << "and had not taken them all";
        EXPECT_EQ(page->Recipients().GetItemCount(), recipients);
        EXPECT_EQ(page->Recipients().GetItemTextW(recipients - 1, 1), QStringLiteral("张三"));
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_TRUE(RequestsSince(mark).isEmpty());
    }
    QObject::disconnect(landed);
    ReadingWait::SetMomentOverride(-1);
    FileDialog::Hook files;
    files.PushFileName(path);
    Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
    EXPECT_EQ(page->Recipients().GetItemCount(), recipients + 200000);
    EXPECT_EQ(page->Recipients().GetItemText(recipients + 199999, 2), "1");
}
