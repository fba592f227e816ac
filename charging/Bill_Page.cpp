/*
 * Common behaviour for pages built around list 1010. Constructors register combos, number edits
 * and buttons here; the vectors are walked later, by DoDataExchange to bind the controls, by
 * OnInitDialog to style them and by OnCommand to find a button's action. Registration therefore
 * has to come before the page's window is created. The request helpers work on the first selected
 * row and send its item data as the row id.
 */
#include "Bill_Page.h"

#include "ComboBox.h"
#include "DataExchange.h"
#include "GbkText.h"
#include "NumberEdit.h"
#include "ResultReader.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

#include <algorithm>

Bill_Page::Bill_Page(const DialogTemplate& tpl, Style style, std::vector<int> outlinedEdits)
    : ModulePage(tpl), m_style(style) {
    AddList(m_list, kListId, {.textBackground = style.textBackground});
    SetPageList(m_list);
    if (!style.plain) SortOnHeaderClick(m_list);
    SetLook({.paper = true, .outlined = std::move(outlinedEdits)});
}

// Only the space byte is cut; tabs and line ends stay. For "  12 " begin stops at 2 and end at 4,
// giving "12"; for a text of blanks begin meets end and the result is empty. Scanning bytes cannot
// split a GBK character, as no second byte is a space.
QByteArray Bill_Page::TrimBlanks(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    return text.mid(begin, end - begin);
}

void Bill_Page::AddCombo(SkinComboBox& combo, int id) {
    // Only the address is kept, so the combo has to live as long as the page, as a member does.
    m_combos.push_back({&combo, id});
    // The look is read back, extended and set again, so the paper and outlined edits given in the
    // constructor survive each added combo.
    Look look = PageLook();
    look.reselected.push_back(id);
    SetLook(std::move(look));
}

void Bill_Page::AddNumberEdit(NumberEdit& edit, int id) { m_numberEdits.push_back({&edit, id}); }

void Bill_Page::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    for (const auto& b : m_combos) DDX_Control(dx, b.id, *b.control);
    for (const auto& b : m_numberEdits) DDX_Control(dx, b.id, *b.control);
}

BOOL Bill_Page::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (const auto& b : m_combos) b.control->SetButtonBitmap(strip);
    for (const auto& b : m_numberEdits) b.control->m_allowPoint = 0;
    return TRUE;
}

BOOL Bill_Page::FillCombo(ComboBox& combo, const uint8_t* data, int length) {
    if (!combo.IsCreated()) return FALSE;
    return ResultReader::FillComboFromResult(data, length, &combo, &m_scratch);
}

int Bill_Page::FirstSelectedRow() const { return m_list.IsCreated() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1; }

// Ids are held as item data, not read from a cell; narrowing to int keeps the low 32 bits, so a
// stored -1 comes back as -1.
int Bill_Page::RowId(int row) const { return int(LPARAM(m_list.GetItemData(row))); }

// Judged by the rows now in the list: with ids 3 and 7 listed, 7 gives "1" and 8 gives "2". An
// empty list gives "2" for any id.
QByteArray Bill_Page::SaveMode(int id) const {
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        if (RowId(row) == id) return "1";
    }
    return "2";
}

BOOL Bill_Page::SendForSelectedRow(uint32_t code, const QByteArray& note, const char* last) {
    const int row = FirstSelectedRow();
    if (row < 0) return FALSE;
    RequestBlock block = Request(code);
    block.AddInt(RowId(row));
    block.AddInt(EmployeeNumber());
    block.AddParam(SqlQuote(note));
    // Added as it stands, without the quoting the note gets, so a caller wanting a text literal
    // must quote it.
    block.AddParam(last);
    return Send(block);
}

// The time of day in both values is dropped, so equal dates still cover that day from `startTime`
// to its last second.
RequestBlock Bill_Page::DateRangeRequest(uint32_t code, const QDateTime& from, const QDateTime& to,
                                         const char* startTime) const {
    RequestBlock block = Request(code);
    block.AddParam(SqlLiteral::Day(from.date(), startTime));
    block.AddParam(SqlLiteral::Day(to.date(), "23:59:59"));
    return block;
}

int Bill_Page::MoveRowSign() {
    // The list may have been refilled with fewer rows since the sign was set: a remembered row 5
    // in a list of 3 is skipped.
    if (m_currentRow >= 0 && m_currentRow < m_list.GetItemCount()) m_list.SetItemText(m_currentRow, 0, QByteArray());
    const int row = FirstSelectedRow();
    if (row < 0) return -1;
    m_currentRow = row;
    m_list.SetItemText(row, 0, QByteArray(">"));
    return row;
}

bool Bill_Page::CellByCaption(int row, const char* utf8Caption, QByteArray* text) const {
    // Titles in the list are GBK, so the UTF-8 caption is converted before the search. `text` is
    // left untouched when no column matches.
    const int column = m_list.Header().FindColumnByCaption(GbkText::FromUtf8(utf8Caption));
    if (column < 0) return false;
    *text = m_list.GetItemText(row, column);
    return true;
}

bool Bill_Page::CopyRow(int row, std::initializer_list<CopyStep> steps) const {
    for (const CopyStep& step : steps) {
        QByteArray cell;
        if (!CellByCaption(row, step.caption, &cell)) return false;
        step.apply(cell);
    }
    return true;
}

void Bill_Page::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A minimised window reports a size of zero, which would otherwise collapse the list.
    if (cx <= 0 || cy <= 0 || m_style.layout == Layout::Fixed) return;
    Wnd* list = GetDlgItem(kListId);
    if (!list || !GetDlgItem(kHeadingId)) return;
    switch (m_style.layout) {
    case Layout::Widen:
        StretchToMargins(kListId, true, false, cx, cy);
        break;
    case Layout::Stretch:
        StretchToMargins(kListId, true, true, cx, cy);
        break;
    case Layout::Center: {
        const Rect title = SkinDialog::ChildRect(*this, kHeadingId);
        const Rect r = SkinDialog::ChildRect(*this, kListId);
        // With the title's top at 60, the list at 50,100 and a page of 800 by 600, the list
        // becomes 700 wide and 440 high, ending at 540, which is 60 above the page's bottom. The
        // max calls stop a small page from giving negative sizes.
        list->MoveWindow(r.left, r.top, std::max(0, cx - 2 * r.left), std::max(0, cy - title.top - r.top), FALSE);
        break;
    }
    case Layout::Fixed:
        break;
    }
    // MoveWindow was told not to repaint, so the page is redrawn here after the move.
    Invalidate();
}

BOOL Bill_Page::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == kListId && header && header->code == NM_CLICK) {
        OnListClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

BOOL Bill_Page::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        for (const ButtonAction& button : m_buttons) {
            // The first entry with the id wins; a second action registered for the same button
            // would not run.
            if (button.id != id) continue;
            button.action();
            return TRUE;
        }
    }
    return ModulePage::OnCommand(id, code);
}

void Bill_Page::OnLButtonDown(UINT flags, Point pt) {
    if (m_style.plain) {
        // Calling Dialog directly bypasses the background-click handling of ModulePage.
        Dialog::OnLButtonDown(flags, pt);
        return;
    }
    ModulePage::OnLButtonDown(flags, pt);
}
