/*
 * Gives module pages their shared behaviour: creating their skinned lists, painting the
 * background, taking in server replies and laying out controls. A reply arrives as a window
 * message, WindowProc splits off the request code, and OnReply passes the rest to the derived
 * page, which usually hands it back to the fill and outcome helpers here. Those helpers share one
 * scratch buffer. Lists, sort columns and the look are registered by the derived page beforehand,
 * because window creation, header clicks and erasing only walk what was registered.
 */
#include "ModulePage.h"

#include "Brush.h"
#include "ComboBox.h"
#include "Dc.h"
#include "GbkText.h"
#include "ListCtrl.h"
#include "ModuleWnd.h"
#include "PermPageKit.h"
#include "ResultReader.h"
#include "RubberBandTracker.h"
#include "SkinDialog.h"
#include "SkinPainter.h"
#include "TreeCtrl.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// One hook serves every page; as a function-local static it is constructed on first use.
ModulePage::DragHook& PageDragHook() {
    static ModulePage::DragHook hook;
    return hook;
}

}  // namespace

void ModulePage::SetDragHook(DragHook hook) { PageDragHook() = std::move(hook); }

// With a hook set, its answer is returned as it is, and band and direction play no part.
Point ModulePage::TrackSplitter(Point start, const Rect& band, bool horizontal) {
    if (PageDragHook()) return PageDragHook()(start);
    return RubberBandTracker::Track(GetWidget(), QRect(band.left, band.top, band.Width(), band.Height()), horizontal);
}

void ModulePage::SetRequestCodes(const uint32_t*, int) {}

void ModulePage::OnReply(uint32_t, const uint8_t*, int) {}

LRESULT ModulePage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        const int length = int(lParam);
        // Four bytes are the least that hold a code. A 12-byte block gives OnReply its code and 8
        // bytes of data; a 4-byte block gives a length of 0.
        if (!block || length < 4) return 0;
        uint32_t code = 0;
        // Copied rather than read through a cast, so the block needs no particular alignment.
        std::memcpy(&code, block, 4);
        OnReply(code, block + 4, length - 4);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

BOOL ModulePage::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}

// An item whose own data is -1 cannot be told from no selection.
int ModulePage::SelectedItemData(const ComboBox& combo) {
    if (!combo.IsCreated()) return -1;
    const int sel = combo.GetCurSel();
    return sel < 0 ? -1 : int(LPARAM(combo.GetItemData(sel)));
}

// The item count is the only record of having loaded, so a reply that adds no items leaves the
// combo open to the next one.
BOOL ModulePage::FillComboOnce(ComboBox& combo, const uint8_t* data, int length) {
    if (!combo.IsCreated() || combo.GetCount() > 0) return FALSE;
    return ResultReader::FillComboFromResult(data, length, &combo, &m_scratch);
}

// Without a row nothing is shown, unlike ShowAnswer; callers can tell from hasRow in the returned
// row.
OutcomeRow ModulePage::ShowOutcome(const uint8_t* data, int length) {
    const OutcomeRow row = ReadOutcome(data, length);
    if (row.hasRow) ShowMessage(row.title, row.text, TRUE);
    return row;
}

BOOL ModulePage::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (header && header->code == LVN_COLUMNCLICK) {
        // Taken by reference because the sort updates the direction flag, which must last until
        // the next click.
        for (SortedList& sorted : m_sorted) {
            if (!sorted.list->IsCreated() || sorted.list->GetDlgCtrlID() != id) continue;
            ResultReader::SortListByColumn(sorted.list, reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem,
                                           &sorted.descending);
            if (result) *result = 0;
            return TRUE;
        }
    }
    return Dialog::OnNotify(id, header, result);
}

// Climbs the parent chain, so the nearest enclosing module window supplies the text however many
// windows lie between.
QByteArray ModulePage::SelectedFunctionText() const {
    for (Wnd* w = GetParent(); w; w = w->GetParent()) {
        if (auto* module = dynamic_cast<ModuleWnd*>(w)) return module->Pane().Tree().SelectedText();
    }
    return {};
}

QList<QByteArray> ModulePage::ShowAnswer(const uint8_t* data, int length) {
    return PermPageKit::ShowAnswer(data, length, m_scratch);
}

BOOL ModulePage::FillPageList(const uint8_t* data, int length) {
    if (m_pageList) ResultReader::FillListFromResult(data, length, m_pageList, &m_scratch, &m_currentRow);
    return TRUE;
}

int ModulePage::FindColumn(const ListCtrl& list, const char* utf8Title) {
    const QByteArray title = GbkText::FromUtf8(utf8Title);
    // An empty title would match the first untitled column, such as the one that holds the row
    // mark.
    if (title.isEmpty()) return -1;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        if (list.GetColumn(c, &column) && column.text == title) return c;
    }
    return -1;
}

BOOL ModulePage::TakeSelectedAsCurrent(ListCtrl& list, int* current, const char* mark) {
    // The index may be stale if the list now has fewer rows, hence the range check. With *current
    // 2 and row 5 selected, row 2 loses its mark, row 5 gains it and *current becomes 5.
    if (*current >= 0 && *current < list.GetItemCount()) list.SetItemText(*current, 0, QByteArray());
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return FALSE;
    *current = row;
    list.SetItemText(row, 0, QByteArray(mark));
    return TRUE;
}

BOOL ModulePage::OnInitDialog() {
    // The skinned headers take over when the lists are subclassed, so their strips come first.
    for (const PageListEntry& entry : m_lists) entry.setHeader();
    Dialog::OnInitDialog();
    for (const PageListEntry& entry : m_lists) {
        if (!entry.setup.Apply(*entry.list, *this, entry.id)) {
            DestroyWindow();
            return FALSE;
        }
    }
    return TRUE;
}

void ModulePage::ShareAppImages(std::initializer_list<TreeCtrl*> trees) {
    const QList<QImage> icons = MainLink::AppImages();
    if (!icons.isEmpty()) m_images = ImageList::FromImages(icons, RGB(255, 255, 255));
    // The trees are given a pointer to the page's own image list, so that member has to outlive
    // their use of it.
    for (TreeCtrl* tree : trees) tree->SetImageList(&m_images, TVSIL_NORMAL);
}

BOOL ModulePage::OnEraseBkgnd(Dc& dc) {
    // The page is filled once: with white when it asks for it, else the dialogs' colour. The
    // paper is white: on a white page only its outline and shadow are drawn.
    const COLORREF background = m_look.white ? RGB(255, 255, 255) : DialogBkColor();
    dc.FillSolidRect(GetClientRect(), background);
    if (m_look.paper) {
        static const Brush white(RGB(255, 255, 255));
        static const Brush none = Brush::Null();
        const Brush* oldBrush = dc.SelectObject(background == RGB(255, 255, 255) ? &none : &white);
        SkinPainter::DrawShadowBox(dc, GetClientRect());
        dc.SelectObject(oldBrush);
    }
    // Frames and outlines come after the fill and the paper box, which would otherwise paint over
    // them.
    for (int id : m_look.framed) SkinDialog::FrameControl(dc, *this, id);
    for (int id : m_look.outlined) SkinDialog::OutlineControl(dc, *this, id);
    // The erase runs whenever a child repaints, a keystroke in a combo's edit field included:
    // selecting an editable combo's item again there would put the item's text back over what
    // the user typed (or clear it), so only drop-down lists are selected again.
    for (int id : m_look.reselected) {
        auto* combo = GetDlgItemAs<ComboBox>(id);
        if (combo && !combo->IsEditable()) combo->SetCurSel(combo->GetCurSel());
    }
    return TRUE;
}

void ModulePage::StretchToMargins(int id, bool right, bool down, int cx, int cy, int minHeight) {
    Wnd* ctl = GetDlgItem(id);
    if (!ctl || !GetDlgItem(kHeadingId)) return;
    const Rect h = SkinDialog::ChildRect(*this, kHeadingId);
    Rect r = SkinDialog::ChildRect(*this, id);
    if (right) r.right = cx - h.left;
    // With the heading's top at 10 and cy 600 the bottom is 590; a control whose top is 580 with
    // minHeight 50 ends at 630 instead.
    if (down) r.bottom = std::max(cy - h.top, r.top + minHeight);
    ctl->MoveWindow(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()), FALSE);
}

// Going through screen coordinates takes in the page's scroll offset: in a frame 400 high, a page
// scrolled up by 150 gets 550.
int ModulePage::FrameBottom() const {
    const Wnd* frame = GetParent();
    if (!frame) return GetClientRect().bottom;
    Rect r = frame->GetClientRect();
    frame->ClientToScreen(&r);
    ScreenToClient(&r);
    return r.bottom;
}

void ModulePage::OnLButtonDown(UINT flags, Point pt) {
    if (Wnd* heading = GetDlgItem(kHeadingId)) heading->SetFocus();
    Dialog::OnLButtonDown(flags, pt);
}
