#pragma once
// The permission period page: the module's permission tree; for the clicked node the periods
// in which that permission applies, "增加" (through Perm_PeriodAdd) and "删除" of the selected
// period. The hosting frame writes the five request codes: 0 periods of a node, 1 add,
// 2 delete, 3 tree, 4 department list for the dialog.
#include "ModulePage.h"
#include "PermRequestCodes.h"
#include "SkinListCtrl.h"
#include "TreeCtrl.h"
#include "RequestBlock.h"

#include <QByteArray>

class Perm_PeriodAdd;

class Perm_Period : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 282
    static constexpr int kListId = 1010;
    static constexpr int kTreeId = 1009;

    Perm_Period();

    BOOL RefreshPage() override;
    void SetRequestCodes(const uint32_t* codes, int count) override;
    void RequestPeriods();

    SkinListCtrl& PeriodList() { return m_list; }
    TreeCtrl& PermTree() { return m_tree; }
    const QByteArray& NodePath() const { return m_path; }
    const PermRequestCodes::Period& Codes() const { return m_codes; }

    // The parameters of the add request for a node and the dialog's values.
    static RequestBlock AddRequest(HWND page, uint32_t code, int nodeId, const Perm_PeriodAdd& values);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnTreeClick();
    void OnAdd();
    void OnDelete();
    int CaretNodeId() const;

    PermRequestCodes::Period m_codes{};
    BOOL m_sortDescending = 1;
    int m_deleteIter = 0;
    SkinListCtrl m_list;
    TreeCtrl m_tree;
    QByteArray m_path;
};
