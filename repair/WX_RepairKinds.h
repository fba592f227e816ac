#pragma once
// 维修管理->维修类别设置 (function id 11054): the repair categories in an editable grid. 增加 adds
// a category under a provisional name, which the operator then renames in place (a committed
// edit saves the chosen row); 删除 switches the chosen category between valid and invalid.
// Invalid categories stay listed, red on yellow. Every answer is followed by the list again.
#include "GridListCtrl.h"
#include "ModulePage.h"

class WX_RepairKinds : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 181
    static constexpr int kFunctionId = 11054;

    static constexpr uint32_t MSG_KIND_LIST = 11064;
    static constexpr uint32_t MSG_SAVE_KIND = 11074;

    static constexpr int IDC_ADD = 1003;
    static constexpr int IDC_DELETE = 1004;
    static constexpr int IDC_GRID = 1010;

    // Rows whose 标志 reads 无效: red text on yellow.
    static constexpr COLORREF kInvalidBackground = 0x00FFFF;
    static constexpr COLORREF kInvalidText = 0x0000FF;

    WX_RepairKinds();
    ~WX_RepairKinds() override;

    BOOL RefreshPage() override;
    // 0 saves the chosen row's name, 1 adds "新增类别", 2 switches the chosen row's validity;
    // FALSE when nothing was sent.
    BOOL SaveRepairKind(int action);

    GridListCtrl& Grid() { return m_grid; }
    int ChosenRow() const { return m_chosen; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    GridListCtrl m_grid;
    int m_chosen = -1;
};
