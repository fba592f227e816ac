/*
 * Fills a tree from a server reply and records the node the user clicks, with a typed note.
 * OnInitDialog prepares the tree and then sends one request carrying this window's handle; the
 * answer comes later as WM_NET_REPLY to WindowProc, which fills the tree. Clicks go through
 * OnNotify to OnTreeClick, which sets the chosen id, text and path. The request code, kind and
 * title must be set before the dialog opens, since OnInitDialog reads them.
 */
#include "Dlg_TreeChoose.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "DataExchange.h"
#include "Dc.h"
#include "GbkText.h"
#include "Pen.h"
#include "TreeFiller.h"
#include "WireProtocol.h"

namespace {

constexpr DlgItemTemplate kTreeChooseItems[] = {
    {Dlg_TreeChoose::kTreeId, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 15, 36, 190, 130},
    {1001, CtlKind::Edit, "", WS_VISIBLE | ES_MULTILINE | ES_READONLY, 15, 170, 190, 18},
    {0xFFFF, CtlKind::Static, "备注：", WS_VISIBLE | SS_LEFT, 15, 194, 28, 10},
    {1002, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 45, 193, 160, 11},
    {1004, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 105, 212, 45, 14},
    {1005, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 158, 212, 45, 14},
    {1003, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 197, 13, 13, 13},
};

}  // namespace

const DialogTemplate Dlg_TreeChoose::kTemplate{321, WS_POPUP, "宋体", 9, 0, 0, 220, 236, "",
                                               PackedItems<kTreeChooseItems>};

Dlg_TreeChoose::Dlg_TreeChoose(Wnd* parent) : SkinDialog(kTemplate, parent, 1003, 1004, 1005) {}

void Dlg_TreeChoose::DoDataExchange(DataExchange& dx) {
    SkinDialog::DoDataExchange(dx);
    DDX_Control(dx, kTreeId, m_tree);
    DDX_Text(dx, 1001, m_path);
    DDX_Text(dx, 1002, m_note);
}

BOOL Dlg_TreeChoose::OnInitDialog() {
    m_frameTitle = m_title;  // this dialog shows its title in the skin's title band
    const BOOL closeReady = SkinDialog::OnInitDialog();
    m_font.CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
    m_tree.SetFont(&m_font);
    if (App* app = App::Instance()) m_images = ImageList::FromImages(app->ImageList(), RGB(255, 255, 255));
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    // Without a working close button the dialog ends here, before anything is requested.
    if (!closeReady) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Comes last so that the tree has its font and images before a reply can fill it. With no main
    // window nothing is sent and the tree stays empty.
    if (CKORVELDlg* main = AfxGetMainWnd()) {
        main->SendSimpleRequest(uint32_t(m_requestCode), GetSafeHwnd(), uint32_t(m_kind));
    }
    return TRUE;
}

LRESULT Dlg_TreeChoose::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_NET_REPLY) return SkinDialog::WindowProc(msg, wParam, lParam);
    const auto* block = reinterpret_cast<const uint8_t*>(wParam);
    // The block starts with the 4-byte request code, so a shorter one is dropped; a 20-byte block
    // leaves 16 bytes for the tree. A reply with another code is ignored.
    if (!block || lParam < 4) return 0;
    if (int32_t(wire::ReadU32(block)) != m_requestCode) return 0;
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(block + 4), int(lParam) - 4, &m_tree);
    // A tree left empty has no root: m_path then keeps its earlier text.
    if (HTREEITEM root = m_tree.GetRootItem()) {
        m_tree.SelectItem(root);
        m_path = m_tree.GetItemText(root);
    }
    SetDlgItemText(1001, m_path);
    return 0;
}

BOOL Dlg_TreeChoose::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == kTreeId && header && header->code == NM_CLICK) {
        OnTreeClick();
        *result = 0;
        return TRUE;
    }
    return SkinDialog::OnNotify(id, header, result);
}

void Dlg_TreeChoose::OnTreeClick() {
    Point pt;
    GetCursorPos(&pt);
    m_tree.ScreenToClient(&pt);
    UINT flags = 0;
    HTREEITEM item = m_tree.HitTest(pt, &flags);
    // TVHT_ONITEM covers a node's icon and label but not its expand button, so a click on that
    // button clears the choice too.
    if (item && (flags & TVHT_ONITEM)) {
        m_tree.SelectItem(item);
        m_path.clear();
        TreeFiller::GetTreeItemPath(&m_tree, item, m_path);
        SetDlgItemText(1001, m_path);
        m_chosenId = int(LPARAM(m_tree.GetItemData(item)));
        m_chosenText = m_tree.GetItemText(item);
    } else {
        m_chosenId = -1;
        m_chosenText.clear();
    }
}

BOOL Dlg_TreeChoose::OnEraseBkgnd(Dc& dc) {
    // The base paints the skin frame, so it must run first or it would cover the outlines.
    SkinDialog::OnEraseBkgnd(dc);
    if (GetDlgItem(kTreeId)) {
        Rect r = ChildRect(*this, kTreeId);
        r.InflateRect(1, 1);
        static const Pen frame(PS_SOLID, 1, 0xA9A9A9);
        const Pen* oldPen = dc.SelectObject(&frame);
        dc.Rectangle(r);
        dc.SelectObject(oldPen);
    }
    OutlineControl(dc, *this, 1002);
    return TRUE;
}
