#pragma once
// The customer archive's result list: the customers the query bar's query found. A reply with
// rows makes the first customer the chosen one (selected, without the arrow); a click on a row
// puts the arrow ">" on it and chooses it. The chosen customer goes to the scroll container B,
// whose information views then show it. A click beside the rows only takes the arrow away.
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <cstdint>

class B;

class SF_DA_CustList : public ModulePage {
public:
    static const DialogTemplate kTemplate;
    static constexpr int IDC_LIST = 1010;
    static constexpr uint32_t MSG_CUSTOMER_QUERY = 7044;
    static constexpr COLORREF kListBackground = 0xFFE1BE;
    static constexpr COLORREF kPageBackground = 0x00FF00;

    // `container`: where the chosen customer goes.
    explicit SF_DA_CustList(B* container = nullptr);
    ~SF_DA_CustList() override;

    SkinListCtrl& List() { return m_list; }
    // The row that shows (or last showed) the arrow; -1 before any.
    int ArrowRow() const { return m_arrowRow; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnCustomerQueryReply(const uint8_t* data, int length);
    void OnCustomerClick();
    void Choose(int row);

    B* m_container;
    int m_arrowRow = -1;
    SkinListCtrl m_list;
};
