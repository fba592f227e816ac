// A picture of 抄表录入 as the reader sees it with customer 1001 loaded and its book listed,
// saved into the build folder (reading_entry_page.png) and checked for what is on it.
#include "ReadingFixture.h"
#include "PagePicture.h"

#include "SkinDialog.h"

#include <QDir>

using namespace reading_test;
using namespace page_picture;

TEST_F(ReadingEntryTest, ScreenshotOfALoadedCustomerWithItsBook) {
    ASSERT_NE(ShowEntry(), nullptr);
    module->MoveWindow(0, 0, 1400, 1000, TRUE);
    Load(1001);
    TypeAndEnter(SFXX_ReadingEntry::IDC_CURRENT, "120");
    QApplication::processEvents();

    const QImage shot = entry->GetWidget()->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("reading_entry_page.png")));

    // The pointer on the loaded customer's row, in the picture, and the book's five rows.
    SkinListCtrl& list = entry->CustomerList();
    ASSERT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemTextW(0, 0), QStringLiteral(">"));
    for (int r = 1; r < 5; ++r) EXPECT_TRUE(list.GetItemTextW(r, 0).isEmpty()) << r;
    const Rect pointer = CellOnPage(*entry, list, 0, 0);
    EXPECT_TRUE(InsidePicture(shot, pointer));
    EXPECT_GT(DarkPixels(shot, pointer, 160), 0) << "the pointer is drawn";
    EXPECT_EQ(DarkPixels(shot, CellOnPage(*entry, list, 1, 0), 160), 0) << "no pointer on the next row";
    EXPECT_EQ(list.GetItemTextW(0, 2), QStringLiteral("张明远"));
    for (int r = 0; r < 5; ++r) EXPECT_TRUE(InsidePicture(shot, CellOnPage(*entry, list, r, 2))) << r;

    // The count above the list.
    EXPECT_EQ(Field(SFXX_ReadingEntry::IDC_COUNT), QStringLiteral("  5个用户"));
    const Rect count = SkinDialog::ChildRect(*entry, SFXX_ReadingEntry::IDC_COUNT);
    EXPECT_TRUE(InsidePicture(shot, count));
    EXPECT_GT(DarkPixels(shot, count, 160), 5);

    // The name and the readings in their edits, written, each framed in grey on white; 水量 has
    // the focus, its text selected to type over.
    const struct {
        int id;
        const char* text;
    } edits[] = {{1002, "张明远"}, {1023, "90"}, {1028, "120"}, {1059, "25"}, {1029, "25"}, {1022, "10000"}};
    for (const auto& e : edits) {
        EXPECT_EQ(Field(e.id), QString::fromUtf8(e.text)) << e.id;
        const Rect r = SkinDialog::ChildRect(*entry, e.id);
        ASSERT_TRUE(InsidePicture(shot, r)) << e.id;
        EXPECT_GT(DarkPixels(shot, r, 160), 5) << e.id;
    }
    for (int id : SFXX_ReadingEntry::kEditIds) {
        const Rect r = SkinDialog::ChildRect(*entry, id);
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
        EXPECT_EQ(shot.pixel((r.left + r.right) / 2, r.top - 1) & 0xFFFFFF, 0xAAAAAAu) << id;
        // White around the frame, no shadow box.
        EXPECT_EQ(shot.pixel(r.left - 3, r.bottom + 2) & 0xFFFFFF, 0xFFFFFFu) << id;
    }
    EXPECT_EQ(shot.pixel(shot.width() - 3, 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Line(SFXX_ReadingEntry::IDC_VOLUME)->selectedText(), QStringLiteral("25"));
}
