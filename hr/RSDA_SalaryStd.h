#pragma once
// One employee's salary standard (薪酬标准), one row per salary item: the amounts are edited in
// place (columns from 6 on) and each committed amount is saved at once as "%.2f", rounded from
// the typed decimal text exactly; every save reloads the list. A right click on an item row
// offers "编辑明细", this month's adjustments of that item (RSDA_SalaryAdjust), after which
// the standard is reloaded. Enter and Esc do nothing: only the close button ends it.
#include "GridListCtrl.h"
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "SkinDialog.h"

#include <QByteArray>

#include <cstdint>

struct MenuTemplate;

class RSDA_SalaryStd : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 313
    static const MenuTemplate kMenu;        // 324
    static constexpr int IDC_CLOSE = 1003;
    static constexpr int IDC_LIST = 1010;
    static constexpr uint32_t MSG_LIST = 63934;
    static constexpr uint32_t MSG_SAVE = 63944;
    static constexpr UINT ID_EDIT_DETAILS = 32966;
    static constexpr int kLockedColumns = 6;

    explicit RSDA_SalaryStd(Wnd* parent = nullptr);

    QByteArray m_title;  // GBK
    int m_staffId = -1;
    int m_kind = 2;

    GridListCtrl& List() { return m_list; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;

private:
    void Load();
    void OnCellCommitted(int row, int column);
    void OnSaveAnswer(const uint8_t* data, int length);
    void OnRightClick();

    GridListCtrl m_list;
    NetBuffer m_scratch;
    int m_currentRow = -1;
};
