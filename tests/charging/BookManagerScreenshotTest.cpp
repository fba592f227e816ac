// A picture of 表册管理 as the user sees it with 0101 城东一册 chosen, its users and the users
// without a book listed, saved into the build folder (book_manager_page.png) and checked for
// what is on it.
#include "BookManagerFixture.h"
#include "PagePicture.h"

#include "SkinDialog.h"

#include <QDir>

using namespace bookmanager_test;
using namespace page_picture;

namespace {

QRgb BookShotMiddle(const QImage& shot, const Rect& r) {
    return shot.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2) & 0xFFFFFF;
}

}  // namespace

TEST_F(BookManagerTest, ScreenshotOfABookWithItsUsersAndTheUsersWithoutABook) {
    ASSERT_NE(ShowBooks(), nullptr);
    module->MoveWindow(0, 0, 1400, 1000, TRUE);
    ClickBook(0);
    QApplication::processEvents();

    const QImage shot = books->GetWidget()->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("book_manager_page.png")));

    // ">" on the chosen book, drawn; none on the others.
    ASSERT_EQ(Grid().GetItemCount(), 4);
    EXPECT_EQ(Marked(Grid()), std::vector<int>{0});
    const Rect pointer = CellOnPage(*books, Grid(), 0, 0);
    ASSERT_TRUE(InsidePicture(shot, pointer));
    EXPECT_GT(DarkPixels(shot, pointer, 120), 0) << "the pointer is drawn";
    for (int r = 1; r < 4; ++r) EXPECT_EQ(DarkPixels(shot, CellOnPage(*books, Grid(), r, 0), 120), 0) << r;
    // The deactivated book in grey, written in dark blue; an active one on the pale yellow.
    EXPECT_EQ(Grid().GetItemTextW(2, 1), QStringLiteral("0201 城西一册"));
    const Rect greyEmpty = CellOnPage(*books, Grid(), 2, 2);  // no reader: the bare background
    ASSERT_TRUE(InsidePicture(shot, greyEmpty));
    EXPECT_EQ(BookShotMiddle(shot, greyEmpty), 0xC0C0C0u);
    const Rect greyName = CellOnPage(*books, Grid(), 2, 1);
    int blue = 0;
    for (int x = greyName.left; x < greyName.right; ++x) {
        for (int y = greyName.top; y < greyName.bottom; ++y) {
            const QRgb p = shot.pixel(x, y);
            blue += qBlue(p) > qRed(p) + 60 && qGray(p) < 120;
        }
    }
    EXPECT_GT(blue, 5) << "the name in dark blue";
    const Rect activeEmpty = CellOnPage(*books, Grid(), 3, 5);  // no note
    ASSERT_TRUE(InsidePicture(shot, activeEmpty));
    EXPECT_EQ(BookShotMiddle(shot, activeEmpty), QRgb(0xE1FFFF));

    // Both user lists with their rows, written.
    const struct {
        SkinListCtrl* list;
        const char* first;
    } lists[] = {{&In(), "张明远"}, {&Out(), "钱伟"}};
    for (const auto& l : lists) {
        ASSERT_EQ(l.list->GetItemCount(), 3);
        EXPECT_EQ(l.list->GetItemTextW(0, 2), QString::fromUtf8(l.first));
        for (int r = 0; r < 3; ++r) {
            const Rect cell = CellOnPage(*books, *l.list, r, 2);
            ASSERT_TRUE(InsidePicture(shot, cell)) << r;
            EXPECT_GT(DarkPixels(shot, cell, 120), 5) << r;
        }
    }
    // Their counts and summaries above them, written where they stand.
    const struct {
        int id;
        const char* text;
    } texts[] = {{BM::IDC_BOOK_COUNT, "当前3行记录"}, {BM::IDC_NO_BOOK_COUNT, "当前3行记录"},
                 {BM::IDC_BOOK_SUMMARY, "共7户"},     {BM::IDC_NO_BOOK_SUMMARY, "共5户"},
                 {BM::IDC_BOOK_CAPTION, "该表册用户:"}, {BM::IDC_NO_BOOK_CAPTION, "无表册用户:"},
                 {BM::IDC_NAME, "0101 城东一册"}};
    for (const auto& t : texts) {
        EXPECT_EQ(Text(t.id), QString::fromUtf8(t.text)) << t.id;
        const Rect r = SkinDialog::ChildRect(*books, t.id);
        ASSERT_TRUE(InsidePicture(shot, r)) << t.id;
        EXPECT_GT(DarkPixels(shot, r, 120), 5) << t.id;
    }
    // The users without a book stand right of the book's users, captions over their lists.
    EXPECT_LT(SkinDialog::ChildRect(*books, BM::IDC_BOOK_USERS).right, SkinDialog::ChildRect(*books, BM::IDC_NO_BOOK_USERS).left);
    EXPECT_EQ(SkinDialog::ChildRect(*books, BM::IDC_NO_BOOK_CAPTION).left, SkinDialog::ChildRect(*books, BM::IDC_NO_BOOK_USERS).left);
    // The name box outlined in grey, one pixel outside.
    const Rect name = SkinDialog::ChildRect(*books, BM::IDC_NAME);
    EXPECT_EQ(shot.pixel(name.left - 1, (name.top + name.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu);
    EXPECT_EQ(shot.pixel((name.left + name.right) / 2, name.top - 1) & 0xFFFFFF, 0xAAAAAAu);
}
