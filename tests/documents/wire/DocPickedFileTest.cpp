// 浏览 of the document-creation window with a picked path that is no file to upload: a named
// pipe nobody writes to, /dev/zero, a folder, a file gone before it is opened. The window takes
// the name and shows no length (its upload then fails), and is never held on the pipe; a
// regular file shows its length whatever its size.
#include "DocFixture.h"

#include "Doc_Create.h"
#include "FileDialog.h"
#include "HostilePicks.h"

#include <QTemporaryDir>

using namespace doc_test;
using testutil::HostilePick;
using testutil::HostilePicks;

namespace {

class DocPickedFileTest : public DocTest {};

}  // namespace

TEST_F(DocPickedFileTest, BrowsingToAPathThatIsNoFileShowsNoLength) {
    Answer(7051, ResultSetBuilder({"id", "姓名"}).AddRow({"11", "王芳"}));
    Answer(21534, ResultSetBuilder({"id", "级别"}).AddRow({"1", "普通"}));
    Answer(21544, ResultSetBuilder({"id", "类型"}).AddRow({"5", "制度"}));
    Answer(21554, ResultSetBuilder({"值", "用户", "密码", "主机", "端口", "目录", "名", "尾"})
                      .AddRow({"T001", "u", "p", "127.0.0.1", "21", "up", "2010-05-12 10:20:30.123", ".doc"}));
    Answer(21574, ResultSetBuilder({"名称"}));
    Doc_Browse* browse = ShowBrowse();
    ASSERT_NE(browse, nullptr);
    ASSERT_TRUE(browse->CreateDocument());
    ASSERT_TRUE(WaitIdle());
    Doc_Create* create = browse->CreationWindow();
    ASSERT_NE(create, nullptr);
    QTemporaryDir dir;
    HostilePicks picks(dir.path(), 16);
    for (const HostilePick& pick : picks.All()) {
        FileDialog::Hook files;
        files.PushFileName(pick.path);
        EXPECT_TRUE(picks.Run(pick, [&] { Click(*create, Doc_Create::IDC_BROWSE); })) << pick.what << ": held on the pipe";
        EXPECT_EQ(files.Count(), 1) << pick.what;
        const QString shown = create->GetDlgItem(Doc_Create::IDC_LENGTH)->GetWindowTextW();
        EXPECT_EQ(shown, pick.kind == HostilePick::Kind::PastTheBound ? QStringLiteral("17") : QString()) << pick.what;
    }
}
