// A picture of 抄表录入 as the reader sees it with customer 1001 loaded and its book listed,
// saved into the build folder (reading_entry_page.png) and checked for what is on it.
#include "ReadingFixture.h"

#include "ListView.h"
#include "SkinDialog.h"

#include <QDir>

using namespace reading_test;

namespace {

// The cell's rectangle in page coordinates, or an empty one when it is not shown.
Rect CellOnPage(SFXX_ReadingEntry& page, SkinListCtrl& list, int row, int column) {
    Rect cell;
    if (!list.GetSubItemRect(row, column, LVIR_LABEL, cell)) return {};
    const QPoint topLeft =
        list.View()->viewport()->mapTo(page.GetWidget(), QPoint(cell.left, cell.top) - list.View()->AreaOffset());
    return Rect{topLeft.x(), topLeft.y(), topLeft.x() + cell.Width(), topLeft.y() + cell.Height()};
}

bool Inside(const QImage& shot, const Rect& r) {
    return r.Width() > 0 && shot.rect().contains(QRect(r.left, r.top, r.Width(), r.Height()));
}

// Pixels well darker than the white background inside the rectangle: something is written
// there (dark text, or the selection's highlight behind a selected text).
int DarkPixels(const QImage& shot, const Rect& r) {
    int dark = 0;
    for (int x = r.left + 1; x < r.right - 1; ++x) {
        for (int y = r.top + 1; y < r.bottom - 1; ++y) dark += qGray(shot.pixel(x, y)) < 160;
    }
    return dark;
}

}  // namespace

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
    EXPECT_TRUE(Inside(shot, pointer));
    EXPECT_GT(DarkPixels(shot, pointer), 0) << "the pointer is drawn";
    EXPECT_EQ(DarkPixels(shot, CellOnPage(*entry, list, 1, 0)), 0) << "no pointer on the next row";
    EXPECT_EQ(list.GetItemTextW(0, 2), QStringLiteral("张明远"));
    for (int r = 0; r < 5; ++r) EXPECT_TRUE(Inside(shot, CellOnPage(*entry, list, r, 2))) << r;

    // The count above the list.
    EXPECT_EQ(Field(SFXX_ReadingEntry::IDC_COUNT), QStringLiteral("  5个用户"));
    const Rect count = SkinDialog::ChildRect(*entry, SFXX_ReadingEntry::IDC_COUNT);
    EXPECT_TRUE(Inside(shot, count));
    EXPECT_GT(DarkPixels(shot, count), 5);

    // The name and the readings in their edits, written, each framed in grey on white; 水量 has
    // the focus, its text selected to type over.
    const struct {
        int id;
        const char* text;
    } edits[] = {{1002, "张明远"}, {1023, "90"}, {1028, "120"}, {1059, "25"}, {1029, "25"}, {1022, "10000"}};
    for (const auto& e : edits) {
        EXPECT_EQ(Field(e.id), QString::fromUtf8(e.text)) << e.id;
        const Rect r = SkinDialog::ChildRect(*entry, e.id);
        ASSERT_TRUE(Inside(shot, r)) << e.id;
        EXPECT_GT(DarkPixels(shot, r), 5) << e.id;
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
