#pragma once
// What the eight invoice-stock pages (票据管理) share, on the page base: list 1010 with the
// plain skinned header, one selectable row, grid lines and full-row selection, column 0 (" ",
// 20 pixels) holding the row id; the page's combos with the skinned drop button, re-selected
// after every paint; whole-number edits; the list following the page's size by one of four
// rules; the date ranges of the queries; the current-row sign and the copy of a row by its
// column titles on the two settings pages.
//
// Every list sorts on a header click and a click on the page's background gives the title the
// focus, except on the purchase-void page (Style::plain).
#include "DialogTemplate.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class ComboBox;
class NumberEdit;
class SkinComboBox;

// The styles of the pages' templates.
namespace BillCtl {
constexpr DWORD kText = WS_VISIBLE | SS_LEFT;
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kDate = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLine = WS_VISIBLE | SS_ETCHEDHORZ;
constexpr DWORD kList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;

// A label standing left of its control (the control's position in dialog units).
constexpr DlgItemTemplate Label(const char* text, int controlX, int controlY, int width = 48) {
    return {-1, CtlKind::Static, text, WS_VISIBLE | SS_RIGHT, controlX - width - 3, controlY + 2, width, 8};
}
}  // namespace BillCtl

class Bill_Page : public ModulePage {
public:
    static constexpr int kListId = 1010;

    // How list 1010 follows the page's size (title = static 1000).
    enum class Layout {
        Widen,    // right edge at the page width less the title's left edge
        Stretch,  // that, and the bottom at the page height less the title's top edge
        Center,   // as wide as the page less twice the list's left edge, bottom as Stretch
        Fixed,    // the template's size
    };
    struct Style {
        Layout layout = Layout::Widen;
        std::optional<COLORREF> textBackground;
        // The list does not sort and a background click does nothing special.
        bool plain = false;
    };

    // The date-range parameters: the day of `from` at `startTime`, the day of `to` at 23:59:59,
    // as "'Y-M-D h:m:s'" without leading zeros (SqlLiteral::Day).
    static constexpr const char* kDayStart = "0:0:1";
    static constexpr const char* kDayStartMidnight = "0:0:0";
    // The text without the blanks (spaces) at both ends.
    static QByteArray TrimBlanks(const QByteArray& text);

    Bill_Page(const DialogTemplate& tpl, Style style, std::vector<int> outlinedEdits);

    SkinListCtrl& List() { return m_list; }
    const Style& PageStyle() const { return m_style; }

protected:
    // Declared in the page's constructor; subclassed with the page's fields.
    void AddCombo(SkinComboBox& combo, int id);
    void AddNumberEdit(NumberEdit& edit, int id);
    // Button `id` runs `action` when clicked.
    void AddButton(int id, std::function<void()> action) { m_buttons.push_back({id, std::move(action)}); }

    // Empties and fills it: item 0 chosen again.
    BOOL FillCombo(ComboBox& combo, const uint8_t* data, int length);

    // The first selected row of list 1010, -1 for none; its row id.
    int FirstSelectedRow() const;
    int RowId(int row) const;
    // "1" when a row of the list has `id` as its row id, else "2": save a listed row or a new one.
    QByteArray SaveMode(int id) const;

    // The request on the first selected row: its row id, the employee, the note's literal and
    // `last`. Nothing goes without a selected row (FALSE).
    BOOL SendForSelectedRow(uint32_t code, const QByteArray& note, const char* last);
    // A request with the date range of `from` and `to` (each taken as its day).
    RequestBlock DateRangeRequest(uint32_t code, const QDateTime& from, const QDateTime& to,
                                  const char* startTime = kDayStart) const;

    // The settings pages' row click: the old current row loses its ">", the first selected row
    // (if any) becomes the current one and shows it. The new current row, -1 for none.
    int MoveRowSign();
    // The text of `row` in the column titled `utf8Caption`; false when no column has that title.
    bool CellByCaption(int row, const char* utf8Caption, QByteArray* text) const;
    // Copies `row` into the page's fields one column at a time, in order; false at the first
    // column missing, the steps before it done.
    struct CopyStep {
        const char* caption;  // UTF-8
        std::function<void(const QByteArray& cell)> apply;
    };
    bool CopyRow(int row, std::initializer_list<CopyStep> steps) const;

    // A click (NM_CLICK) in list 1010; nothing by default.
    virtual void OnListClick() {}

    void DoDataExchange(DataExchange& dx) override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, Point pt) override;

    SkinListCtrl m_list;

private:
    template <class Control>
    struct Bound {
        Control* control;
        int id;
    };

    struct ButtonAction {
        int id;
        std::function<void()> action;
    };

    Style m_style;
    std::vector<ButtonAction> m_buttons;
    std::vector<Bound<SkinComboBox>> m_combos;
    std::vector<Bound<NumberEdit>> m_numberEdits;
};
