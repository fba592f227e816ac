/*
 * Checks how FileDialog translates filter strings for Qt, and how a FileDialog::Hook supplies the
 * answers to DoModal in the order pushed while recording each request.
 */
#include "FileDialog.h"

#include "GbkText.h"

#include <gtest/gtest.h>

TEST(FileDialog, FiltersAsTheClientWritesThem) {
    EXPECT_EQ(FileDialog::ParseFilter("All Files (*.*)|*.*||"), QStringList{"All Files (*)"});
    EXPECT_EQ(FileDialog::ParseFilter(QString::fromUtf8("图片文件 (*.jpg)|*.jpg||")),
              QStringList{QString::fromUtf8("图片文件 (*.jpg)")});
    // Description and patterns alternate between bars. The semicolon becomes a space and "*.*"
    // becomes "*", because in Qt's matching "*.*" would leave out names without a dot.
    EXPECT_EQ(FileDialog::ParseFilter("Text|*.txt;*.log|All|*.*||"), (QStringList{"Text (*.txt *.log)", "All (*)"}));
    EXPECT_TRUE(FileDialog::ParseFilter("").isEmpty());
}

TEST(FileDialog, HookAnswersInOrderAndRecords) {
    FileDialog::Hook hook;
    hook.PushFileName("/tmp/a.txt");
    hook.PushCancel();
    // The proposed name goes in as GBK bytes and is recorded as Unicode.
    const QByteArray name = GbkText::FromUnicode(QString::fromUtf8("报表.xls"));
    FileDialog save(FALSE, "", name, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "All Files (*.*)|*.*||");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), QString("/tmp/a.txt"));
    EXPECT_EQ(save.GetFileName(), QString("a.txt"));
    EXPECT_EQ(save.DoModal(), IDCANCEL) << "a pushed cancel";
    EXPECT_TRUE(save.GetPathName().isEmpty());
    EXPECT_EQ(save.DoModal(), IDCANCEL) << "nothing left to answer with";
    ASSERT_EQ(hook.Count(), 3);
    EXPECT_FALSE(hook.Records()[0].open);
    EXPECT_EQ(hook.Records()[0].proposedName, QString::fromUtf8("报表.xls"));
    EXPECT_EQ(hook.Records()[0].filters, QStringList{"All Files (*)"});
    {
        // While this inner hook lives it takes the requests, so the outer count stays at 3.
        FileDialog::Hook inner;
        inner.PushFileName("/tmp/b");
        FileDialog open(TRUE);
        EXPECT_EQ(open.DoModal(), IDOK);
        EXPECT_TRUE(inner.Records()[0].open);
    }
    EXPECT_EQ(hook.Count(), 3) << "the newest hook answered";
}
