// 文件导入 of the SMS order page with a file that is no phone list: a named pipe nobody writes
// to, /dev/zero, a folder, a file past the bound, a file gone before it is opened. Nothing is
// added and nothing is sent; the file past the bound is refused with a message. From outside:
// the client keeps answering (its timers fire) and its memory stays where it was.
#include "SmsFixture.h"

#include "Dlg_Input2.h"
#include "FileDialog.h"
#include "HostilePicks.h"
#include "ListView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace sms_test;
using testutil::HostilePick;
using testutil::HostilePicks;

namespace {

// A figure of /proc/self/status in KB ("VmHWM", "VmRSS"), or -1.
qint64 SmsPickedStatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpression re(QString::fromLatin1(field) + QStringLiteral(":\\s*(\\d+) kB"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The peak taken back to what is resident now; false where the kernel does not offer it.
bool SmsPickedResetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

class SmsPickedFileTest : public SmsTest {
protected:
    void SetUp() override {
        SmsTest::SetUp();
        page = Show<DXPT_SmsCreate>(DXPT_SmsCreate::kFunctionId);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitIdle());
        // One recipient by hand: what the import must leave as it is.
        Dialog::ScopedOpenHook hook([](Dialog& d) {
            if (!dynamic_cast<Dlg_Input2*>(&d)) return;
            d.GetDlgItem(1001)->SetWindowText(Gbk(QStringLiteral("首位")));
            d.GetDlgItem(1002)->SetWindowText("13800000000");
            d.GetDlgItemAs<Button>(1004)->Click();
        });
        Click(*page, DXPT_SmsCreate::IDC_ADD_BY_HAND);
        ASSERT_EQ(page->Recipients().GetItemCount(), 1);
    }
    // 文件导入 answered with `path`.
    void ImportText(const QString& path) {
        FileDialog::Hook files;
        files.PushFileName(path);
        Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
        EXPECT_EQ(files.Count(), 1);
    }

    DXPT_SmsCreate* page = nullptr;
    QTemporaryDir dir;
    MessageBoxHook boxes;
};

}  // namespace

TEST_F(SmsPickedFileTest, AFileThatIsNoPhoneListAddsNothingAndSendsNothing) {
    HostilePicks picks(dir.path(), DXPT_SmsCreate::kPhoneListBound);
    for (const HostilePick& pick : picks.All()) {
        const int mark = Mark();
        const int shown = boxes.Count();
        EXPECT_TRUE(picks.Run(pick, [&] { ImportText(pick.path); })) << pick.what << ": held on the pipe";
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(page->Recipients().GetItemCount(), 1) << pick.what;
        EXPECT_FALSE(SentSince(mark)) << pick.what;
        // Where the page has nothing to say (a file it cannot open), it says nothing; a file
        // past the bound is refused in words.
        if (pick.kind == HostilePick::Kind::PastTheBound) {
            ASSERT_EQ(boxes.Count(), shown + 1) << pick.what;
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  文件超过64MB,未导入."));
        } else {
            EXPECT_EQ(boxes.Count(), shown) << pick.what;
        }
    }
    // A list within the bound still comes in, after the refusals.
    testutil::WriteFile(dir.filePath("list.txt"), Gbk("甲 13900000001\r\n"));
    ImportText(dir.filePath("list.txt"));
    ASSERT_EQ(page->Recipients().GetItemCount(), 2);
    EXPECT_EQ(page->Recipients().GetItemTextW(1, 2), QStringLiteral("13900000001"));
}

TEST_F(SmsPickedFileTest, APipeOrDevZeroLeavesTheClientAnsweringAndItsMemoryAsItWas) {
    HostilePicks picks(dir.path(), DXPT_SmsCreate::kPhoneListBound);
    for (const HostilePick::Kind kind : {HostilePick::Kind::Pipe, HostilePick::Kind::Device}) {
        const HostilePick& pick = picks.Of(kind);
        const bool peakReset = SmsPickedResetPeak();
        const qint64 before = SmsPickedStatusKb(peakReset ? "VmHWM" : "VmRSS");
        ASSERT_GT(before, 0);
        // A timer due in 10 ms, started as the clerk clicks: the event loop must reach it.
        QElapsedTimer since;
        qint64 firedAfter = -1;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] { firedAfter = since.elapsed(); });
        since.start();
        timer.start(10);
        EXPECT_TRUE(picks.Run(pick, [&] { ImportText(pick.path); })) << pick.what << ": held on the pipe";
        ASSERT_TRUE(testutil::WaitUntil([&] { return firedAfter >= 0; }, HostilePicks::kHeldMs)) << pick.what;
        EXPECT_LT(firedAfter, 2000) << pick.what;
        const qint64 after = SmsPickedStatusKb(peakReset ? "VmHWM" : "VmRSS");
        EXPECT_LT(after - before, 64 * 1024) << pick.what << ": grew by " << (after - before) << " KB";
        EXPECT_EQ(page->Recipients().GetItemCount(), 1) << pick.what;
    }
}

TEST_F(SmsPickedFileTest, ABigOfficesListOfAMillionPhonesWithTenCharacterNamesComesInWhole) {
    // Ten-character names, tab, eleven digits, CR LF: the heaviest list a big office keeps.
    const QString given = QStringLiteral("建华明芳强伟静丽军磊洋勇艳杰娟涛超秀英敏");
    constexpr int kPhones = 1000000;
    const auto name = [&](int i) {
        QString n = QStringLiteral("张");
        for (int k = 1; k < 10; ++k) n += given[(i / (k * 3 + 1) + k) % given.size()];
        return n;
    };
    const auto mobile = [](int i) { return "13" + QByteArray::number(100000000 + i); };
    // Written from each character's bytes: a million names through the converter take longer
    // than the import.
    QList<QByteArray> givenGbk;
    for (const QChar c : given) givenGbk << Gbk(QString(c));
    const QByteArray surname = Gbk(QStringLiteral("张"));
    QByteArray bytes;
    bytes.reserve(qsizetype(kPhones) * 34);
    for (int i = 0; i < kPhones; ++i) {
        bytes += surname;
        for (int k = 1; k < 10; ++k) bytes += givenGbk[(i / (k * 3 + 1) + k) % givenGbk.size()];
        bytes += '\t';
        bytes += mobile(i);
        bytes += "\r\n";
    }
    ASSERT_LE(bytes.size(), DXPT_SmsCreate::kPhoneListBound);
    testutil::WriteFile(dir.filePath("office.txt"), bytes);
    bytes.clear();
    bytes.squeeze();

    const int mark = Mark();
    ImportText(dir.filePath("office.txt"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(SentSince(mark));
    ListCtrl& to = page->Recipients();
    ASSERT_EQ(to.GetItemCount(), 1 + kPhones);
    for (const int i : {0, 1, 4567, kPhones / 2, kPhones - 1}) {
        EXPECT_EQ(to.GetItemTextW(1 + i, 0), QString()) << i;
        EXPECT_EQ(to.GetItemTextW(1 + i, 1), name(i)) << i;
        EXPECT_EQ(to.GetItemText(1 + i, 2), mobile(i)) << i;
    }
    EXPECT_EQ(to.GetItemTextW(0, 1), QStringLiteral("首位")) << "the rows before stay as they were";
}

// A list is bounded by its recipients as well as its bytes: one past a big office's million, or
// 64 MB of the shortest lines there are, is refused in words, nothing added and nothing sent;
// one of a million recipients comes in whole, whatever lines without one it holds besides.
TEST_F(SmsPickedFileTest, AListOfMoreRecipientsThanABigOfficeHasIsRefused) {
    constexpr int kBound = DXPT_SmsCreate::kPhoneListRows;
    ASSERT_EQ(kBound, 1000000);
    const QByteArray row("a 1\n");
    const struct {
        const char* what;
        QByteArray bytes;
        bool taken;
    } cases[] = {
        {"64 MB of one-character names and numbers", row.repeated(int(DXPT_SmsCreate::kPhoneListBound / row.size())), false},
        {"one recipient past the bound", row.repeated(kBound + 1), false},
        {"the bound, with lines that give no recipient", row.repeated(kBound) + QByteArray("x\n\n").repeated(1000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.bytes.size(), DXPT_SmsCreate::kPhoneListBound);
        testutil::WriteFile(dir.filePath("list.txt"), c.bytes);
        const int mark = Mark();
        const int shown = boxes.Count();
        ImportText(dir.filePath("list.txt"));
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(SentSince(mark));
        if (!c.taken) {
            ASSERT_EQ(boxes.Count(), shown + 1);
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  文件超过100万行,未导入."));
            EXPECT_EQ(page->Recipients().GetItemCount(), 1);
            continue;
        }
        EXPECT_EQ(boxes.Count(), shown);
        ASSERT_EQ(page->Recipients().GetItemCount(), 1 + kBound);
        EXPECT_EQ(page->Recipients().GetItemTextW(0, 1), QStringLiteral("首位"));
        for (const int i : {1, kBound / 2, kBound}) {
            EXPECT_EQ(page->Recipients().GetItemText(i, 1), "a") << i;
            EXPECT_EQ(page->Recipients().GetItemText(i, 2), "1") << i;
        }
    }
}
