#include "PermPageKit.h"

#include "App.h"
#include "Brush.h"
#include "CKORVELDlg.h"
#include "Dc.h"
#include "GbkText.h"
#include "NetBuffer.h"
#include "Pen.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "SkinDialog.h"
#include "SkinListCtrl.h"
#include "SkinPainter.h"
#include "SqlLiteral.h"
#include "TreeFiller.h"

namespace {


void ShowNote(const QByteArray& title, const QByteArray& text, BOOL hold) {
    if (CKORVELDlg* main = AfxGetMainWnd()) main->ShowMessage(title, text, hold);
}

}  // namespace

const char* const PermPageKit::kTooManyText = "  选择的权限过多,无法保存!";

BOOL PermPageKit::SetupList(SkinListCtrl& list, Wnd& page, int id, bool pickSet) {
    if (pickSet) {
        list.SetHeaderBitmaps("IDB_LISTHEADER_N2", "IDB_LISTHEADER_D2", "IDB_LISTHEADER_SEP2", 0);
    } else {
        list.SetHeaderBitmaps("IDB_LISTHEADER_N", "IDB_LISTHEADER_D", "IDB_LISTHEADER_SEP", 0);
    }
    if (!list.IsCreated() && !list.SubclassDlgItem(id, &page)) return FALSE;
    list.ModifyStyle(LVS_SINGLESEL, LVS_REPORT | LVS_SHOWSELALWAYS | (pickSet ? 0 : LVS_SINGLESEL));
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, " ", LVCFMT_LEFT, 20);
    return TRUE;
}

int PermPageKit::FindColumn(const ListCtrl& list, const QByteArray& title) {
    if (title.isEmpty()) return -1;
    const int n = list.GetColumnCount();
    for (int c = 0; c < n; ++c) {
        LVCOLUMN col;
        col.mask = LVCF_TEXT;
        if (list.GetColumn(c, &col) && col.text == title) return c;
    }
    return -1;
}

int PermPageKit::SelectedRow(const ListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

HTREEITEM PermPageKit::OnTreeClick(TreeCtrl& tree) {
    Point pt;
    GetCursorPos(&pt);
    tree.ScreenToClient(&pt);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(pt, &flags);
    if (!item) return nullptr;
    tree.SelectItem(item);
    if (flags & TVHT_ONITEMSTATEICON) {
        // The tree flips the node once this returns; its subtree takes the new state now.
        const BOOL next = tree.GetCheck(item) ? FALSE : TRUE;
        if (HTREEITEM child = tree.GetChildItem(item)) {
            // The first child, then everything below it and its siblings below theirs.
            tree.SetCheck(child, next);
            TreeFiller::SetSubtreeCheck(&tree, child, next);
        }
    }
    return item;
}

void PermPageKit::UntickAll(TreeCtrl& tree) {
    if (HTREEITEM first = tree.GetRootItem()) {
        tree.SetCheck(first, FALSE);
        TreeFiller::SetSubtreeCheck(&tree, first, FALSE);
    }
}

QByteArray PermPageKit::CollectSet(TreeCtrl& tree) {
    QByteArray text;
    if (HTREEITEM first = tree.GetRootItem()) TreeFiller::CollectCheckedIds(&tree, first, text, TRUE);
    return text;
}

QByteArray PermPageKit::SetLiteralOrRefuse(TreeCtrl& tree) {
    const QByteArray set = CollectSet(tree);
    if (set.size() > SqlLiteral::kMemo) {
        ShowNote(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooManyText), TRUE);
        return {};
    }
    return SqlQuoteMemo(set);
}

BOOL PermPageKit::SendOrRefuse(const RequestBlock& block) {
    CKORVELDlg* main = AfxGetMainWnd();
    if (!main) return FALSE;
    if (block.Size() > RequestBlock::kMaxSize) {
        main->ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooManyText), TRUE);
        return FALSE;
    }
    return main->SendRequest(block);
}

QList<QByteArray> PermPageKit::ShowAnswer(const uint8_t* data, int length, NetBuffer& scratch, BOOL hold) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &scratch);
    if (cells.isEmpty()) {
        ShowNote(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"), hold);
    } else {
        ShowNote(cells.value(1), cells.value(2), hold);
    }
    return cells;
}

void PermPageKit::FrameControls(Dc& dc, Wnd& page, const std::vector<int>& framed) {
    static const Pen grey(PS_SOLID, 1, 0xA9A9A9);
    const Pen* old = dc.SelectObject(&grey);
    for (int id : framed) {
        if (!page.GetDlgItem(id)) continue;
        Rect r = SkinDialog::ChildRect(page, id);
        r.InflateRect(1, 1);
        SkinPainter::PenFrame(dc, r);
    }
    dc.SelectObject(old);
}

void PermPageKit::PaintLook(Dc& dc, Wnd& page, const std::vector<int>& framed, const std::vector<int>& edits) {
    static const Brush white(RGB(255, 255, 255));
    const Brush* oldBrush = dc.SelectObject(&white);
    SkinPainter::DrawShadowBox(dc, page.GetClientRect());
    dc.SelectObject(oldBrush);
    FrameControls(dc, page, framed);
    for (int id : edits) SkinDialog::OutlineControl(dc, page, id);
}

void PermPageKit::Stretch(Wnd& page, int id, bool right, bool down, int cx, int cy) {
    Wnd* ctl = page.GetDlgItem(id);
    Wnd* heading = page.GetDlgItem(1000);
    if (!ctl || !heading) return;
    const Rect h = SkinDialog::ChildRect(page, 1000);
    Rect r = SkinDialog::ChildRect(page, id);
    if (right) r.right = cx - h.left;
    if (down) r.bottom = cy - h.top;
    ctl->MoveWindow(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()), FALSE);
}

QByteArray PermPageKit::EmployeeText() {
    App* app = App::Instance();
    return QByteArray::number(app ? app->User().number : -1);
}

void PermPageKit::ShareAppImages(ImageList& images, std::initializer_list<TreeCtrl*> trees) {
    if (App* app = App::Instance()) images = ImageList::FromImages(app->ImageList(), RGB(255, 255, 255));
    for (TreeCtrl* tree : trees) tree->SetImageList(&images, TVSIL_NORMAL);
}
