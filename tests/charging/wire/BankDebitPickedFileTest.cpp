// 导入 and 导出 of 银行代扣 with a picked path that is no bank file: a named pipe nobody opens,
// /dev/zero, a folder, a file past the bound, a file gone before it is opened. The import keeps
// no row (a file past the bound is refused in words, the others silently, as a file that cannot
// be opened); the export of a path that cannot take a file announces nothing and leaves nothing.
#include "BankDebitFixture.h"

#include "BankDebitFile.h"
#include "ForeignLink.h"
#include "HostilePicks.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace bankdebit_test;
using testutil::HostilePick;
using testutil::HostilePicks;

namespace {

ResultSetBuilder PickedRecords() {
    return MakeTable({"代扣ID", "导出标志", "代扣结果", "户号"}, {{"101", "0", "", "345"}, {"103", "", "", "347"}});
}

class BankDebitPickedFileTest : public BankDebitTest {
protected:
    void SetUp() override {
        BankDebitTest::SetUp();
        ASSERT_NE(ShowDebit(), nullptr);
        client.Server().SetHandler(SFXX_BankDebit::MSG_DEBIT_EXPORTED, [](const ParsedRequest& r) {
            ResultSetBuilder t(QStringList{"代扣ID", "标题", "内容"});
            t.AddRow({QString::fromLatin1(r.RuleParam(1)), "提示", "  已导出."});
            return DevReply::Of(t);
        });
        const ResultSetBuilder columns(QStringList{"代扣ID", "导出标志", "代扣结果", "户号"});
        client.Server().SetHandler(SFXX_BankDebit::MSG_DEBIT_IMPORT_COLUMNS,
                                   [columns](const ParsedRequest&) { return DevReply::Of(columns); });
    }
    QStringList Names(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    FileDialog::Hook dialogs;
    MessageBoxHook boxes;
};

bool PickedIsPipe(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

TEST_F(BankDebitPickedFileTest, AReturnedFileThatCannotBeReadKeepsNoRow) {
    HostilePicks picks(dir.path(), BankDebitFile::kReturnedFileBound);
    for (const HostilePick& pick : picks.All()) {
        Fill(SFXX_BankPage::kWriteOff, PickedRecords());
        ASSERT_EQ(List(SFXX_BankPage::kWriteOff).GetItemCount(), 2);
        const int shown = boxes.Count();
        dialogs.PushFileName(pick.path);
        const int mark = Mark();
        EXPECT_TRUE(picks.Run(pick, [&] { Click(SFXX_BankDebit::IDC_IMPORT); })) << pick.what << ": held on the pipe";
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{SFXX_BankDebit::MSG_DEBIT_IMPORT_COLUMNS}) << pick.what;
        EXPECT_EQ(List(SFXX_BankPage::kWriteOff).GetItemCount(), 0) << pick.what;
        EXPECT_EQ(List(SFXX_BankPage::kWriteOff).GetColumnCount(), 4) << pick.what;
        if (pick.kind == HostilePick::Kind::PastTheBound) {
            ASSERT_EQ(boxes.Count(), shown + 1) << pick.what;
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  文件超过32MB,未导入."));
        } else {
            EXPECT_EQ(boxes.Count(), shown) << pick.what;
        }
    }
}

TEST_F(BankDebitPickedFileTest, AnExportToAPathThatTakesNoFileAnnouncesNothingAndLeavesNothing) {
    HostilePicks picks(dir.path(), 16);
    const QStringList before = Names(dir.path());
    for (const HostilePick& pick : picks.All()) {
        // A regular file (however large) is replaced, a name whose file is gone is made; a pipe,
        // a device or a folder takes nothing, and the export stops before a record is announced.
        const bool writable = pick.kind == HostilePick::Kind::PastTheBound || pick.kind == HostilePick::Kind::Vanished;
        Fill(SFXX_BankPage::kWriteOff, PickedRecords());
        Select(SFXX_BankPage::kWriteOff, {0, 1});
        const int shown = boxes.Count();
        dialogs.PushFileName(pick.path);
        const int mark = Mark();
        EXPECT_TRUE(picks.Run(pick, [&] { Click(SFXX_BankDebit::IDC_EXPORT); })) << pick.what << ": held on the pipe";
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(boxes.Count(), shown) << pick.what;
        if (!writable) {
            EXPECT_TRUE(CodesSince(mark).isEmpty()) << pick.what;
            continue;
        }
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{SFXX_BankDebit::MSG_DEBIT_EXPORTED, SFXX_BankDebit::MSG_DEBIT_EXPORTED,
                                                     SFXX_BankDebit::MSG_DEBIT_RECORDS}))
            << pick.what;
        EXPECT_TRUE(ReadBytes(pick.path).endsWith("->|101|1||345|\r\n->|103|1||347|\r\n")) << pick.what;
    }
    EXPECT_TRUE(PickedIsPipe(picks.Of(HostilePick::Kind::Pipe).path));
    EXPECT_TRUE(QFileInfo(picks.Of(HostilePick::Kind::Folder).path).isDir());
    EXPECT_TRUE(Names(picks.Of(HostilePick::Kind::Folder).path).isEmpty());
    EXPECT_EQ(Names(dir.path()), before) << "nothing unfinished left";
}

// An export chosen into a shared folder (everybody writes there, the sticky bit keeps each one's
// names, as in /tmp) follows no link another user planted there, nor writes through a second
// name of the clerk's file: nothing is announced and the clerk's file stays as it was. The
// clerk's own link there is followed. (A normal user can make no link of another's: a system
// link is mounted over the name instead, see testutil::ForeignLink.)
TEST_F(BankDebitPickedFileTest, AnExportFollowsNoLinkOfAnotherUsersInASharedFolder) {
    const QString own = dir.filePath("own.txt");
    testutil::WriteFile(own, "the clerk's own");
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const testutil::ForeignLink theirs(shared, "theirs", own);
    if (!theirs.Made()) GTEST_SKIP() << theirs.Why().toStdString();
    ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(shared + "/twin").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(own).constData(), QFile::encodeName(shared + "/mine").constData()), 0);
    const struct {
        const char* what;
        QString path;
        bool exported;
    } cases[] = {
        {"another user's link", theirs.Path(), false},
        {"a second name of the clerk's file", shared + "/twin", false},
        {"the clerk's own link", shared + "/mine", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(SFXX_BankPage::kWriteOff, PickedRecords());
        Select(SFXX_BankPage::kWriteOff, {0, 1});
        const int shown = boxes.Count();
        dialogs.PushFileName(c.path);
        const int mark = Mark();
        Click(SFXX_BankDebit::IDC_EXPORT);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(boxes.Count(), shown);
        if (!c.exported) {
            EXPECT_TRUE(CodesSince(mark).isEmpty());
            EXPECT_EQ(ReadBytes(own), "the clerk's own");
            continue;
        }
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{SFXX_BankDebit::MSG_DEBIT_EXPORTED, SFXX_BankDebit::MSG_DEBIT_EXPORTED,
                                                     SFXX_BankDebit::MSG_DEBIT_RECORDS}));
        EXPECT_TRUE(ReadBytes(own).endsWith("->|101|1||345|\r\n->|103|1||347|\r\n"));
    }
    EXPECT_TRUE(QFileInfo(theirs.Path()).isSymLink());
    EXPECT_EQ(Names(shared), (QStringList{"mine", "theirs", "twin"}));
}
