#pragma once
// What the repair-fee registration page and the repair-fee charging page share: the list of
// registered fees (11094 on every showing), the row the operator clicked last marked with ">",
// the layout, and the one modeless dialog the page owns at a time (opening the next destroys
// the previous with what it held; closing only hides it).
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <memory>

class WX_FeeListPage : public ModulePage {
public:
    static constexpr uint32_t MSG_FEE_LIST = 11094;
    static constexpr int IDC_FEE_LIST = 1010;

    ~WX_FeeListPage() override;

    // The fee list (code only), also when a dialog's save or charge is answered.
    BOOL RefreshPage() override;

    SkinListCtrl& FeeList() { return m_list; }
    int ChosenRow() const { return m_chosen; }
    // Whether the chosen row is one of the list's rows.
    bool HasChosenRow() const { return m_chosen >= 0 && m_chosen < m_list.GetItemCount(); }
    Dialog* OpenDialog() const { return m_dialog.get(); }

protected:
    explicit WX_FeeListPage(const DialogTemplate& tpl);

    // Replaces the page's dialog (the previous one destroyed) and shows it, modeless, with the
    // page as its parent. FALSE when it cannot be created.
    BOOL ShowDialog(std::unique_ptr<Dialog> dialog);
    // Replies other than the fee list.
    virtual void OnFeeReply(uint32_t code, const uint8_t* data, int length);

    void OnReply(uint32_t code, const uint8_t* data, int length) final;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    std::unique_ptr<Dialog> m_dialog;
    SkinListCtrl m_list;
    int m_chosen = -1;
};
