#pragma once
// Combo box: drop-down list (CBS_DROPDOWNLIST) or editable drop-down (CBS_DROPDOWN), unsorted
// or sorted (CBS_SORT: GBK byte order, ASCII letters case-insensitive). As on the original
// platform the rectangle it is created with includes the dropped list: the box itself is one
// line high and the rest becomes the list's height. Item texts are GBK and come back byte for
// byte; each item carries a DWORD_PTR of item data. CBN_SELCHANGE reaches the parent when the
// user changes the selection, never for SetCurSel or the item operations. Searches compare
// GBK texts with ASCII letters folded and start after `startAfter`, wrapping around to it
// (-1 or an index out of range searches the whole list from the top). F4 and Alt+Down drop the
// list; moving in it selects nothing yet. Tab and Shift+Tab in the dropped list, or a press
// outside it, pick the highlighted entry as a click on it does (CBN_SELCHANGE when the selection
// changes), and Tab moves the focus on from the box (Dialog); Return picks it too, Esc closes the
// list on the entry selected before. Neither Return nor Esc reaches the dialog.
#include "Control.h"

#include <memory>
#include <vector>

class QComboBox;

class ComboBox : public Control {
public:
    ComboBox();
    ~ComboBox() override;

    BOOL Create(DWORD style, const Rect& rect, Wnd* parent, int id);

    int AddString(const QByteArray& gbk);                // index, or CB_ERR
    int InsertString(int index, const QByteArray& gbk);  // -1 appends
    int DeleteString(UINT index);                        // items left, or CB_ERR
    void ResetContent();
    // ResetContent, then AddString and SetItemData for each item in turn and SetCurSel(select)
    // unless select is -1: the same items, order, data, selection and text, but the list is
    // told of all the items at once. SetCurSel's result, or CB_ERR with no selection asked.
    // A reload (Control::KeepsUserValue) keeps the text the user typed or the entry the user
    // chose, where the new items hold it; SetCurSel and SetWindowText leave them alone.
    struct Item {
        QByteArray gbk;
        DWORD_PTR data = 0;
    };
    int ResetContentWith(const std::vector<Item>& items, int select);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // -1 clears; returns the index or CB_ERR
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;  // CB_ERR for a bad index
    QByteArray GetLBText(int index) const;
    void GetLBText(int index, QByteArray& gbk) const { gbk = GetLBText(index); }
    int GetLBTextLen(int index) const;                               // bytes, or CB_ERR
    int FindString(int startAfter, const QByteArray& prefix) const;  // prefix match
    int FindStringExact(int startAfter, const QByteArray& text) const;
    int SelectString(int startAfter, const QByteArray& prefix);  // FindString + SetCurSel
    BOOL GetDroppedState() const;
    // An editable drop-down (CBS_DROPDOWN, CBS_SIMPLE): the user may type its text.
    bool IsEditable() const;
    void ShowDropDown(BOOL show = TRUE);
    int GetDroppedHeight() const { return m_dropHeight; }

    // The edit part of an editable combo; the selected item's text of a drop-down list.
    void SetWindowTextW(const QString& text) override;
    QString GetWindowTextW() const override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    QComboBox* QtCombo() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;
    Rect AdjustCreateRect(const Rect& requested) override;

private:
    int Find(int startAfter, const QByteArray& text, bool prefix) const;
    int FillWith(const std::vector<Item>& items, int select);
    // Whether the list already holds the items in that order, selected and shown as filling it
    // with them would leave it.
    bool AlreadyHolds(const std::vector<Item>& items, const std::vector<int>& order, int select) const;
    // Remembers the rows the list holds after a fill, until its model reports any change.
    void KeepRows(const std::vector<Item>& items, const std::vector<int>& order) const;
    int m_dropHeight = 0;
    struct KeptRows;
    std::shared_ptr<KeptRows> m_kept;
};
