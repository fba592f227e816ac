#pragma once
// The application list of the new-connection work area: the applications of the function-tree
// node last chosen (the node id is the list query's request code, sent without parameters),
// with the row count above the list. The current row (">" in column 0) survives reloads by
// index; a click makes a row current and loads its steps into the step list, by the row's
// 业务编号. The step dialogs query the list again after a successful action.
//
// Only the replies of the nine list codes are taken; the list font and the page's own font
// come from cfg.htm's [Font] settings.
#include "Font.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <array>
#include <cstdint>

class YKBZ_Step;

class YKBZ_List : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 167
    static constexpr int IDC_COUNT = 1000;
    static constexpr int IDC_LIST = 1010;
    static constexpr COLORREF kTextBackground = 0xFFFFE1;
    // The function-tree ids whose replies the list accepts.
    static const std::array<uint32_t, 9> kListCodes;

    YKBZ_List();
    ~YKBZ_List() override;

    void SetStep(YKBZ_Step* step) { m_step = step; }
    void SetNode(int functionId) { m_node = functionId; }
    int Node() const { return m_node; }

    // The query {kind 1, list, 0, 0, node id}; nothing (FALSE) while the node id is below 0.
    BOOL QueryList();
    BOOL OnListReply(const uint8_t* data, int length);

    SkinListCtrl& List() { return m_list; }
    const Font& ListFont() const { return m_listFont; }
    const Font& DialogFont() const { return m_dialogFont; }

protected:
    BOOL OnInitDialog() override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    void OnRowClick();
    // The row's 业务编号 when the column exists and holds a number above 0, else 0.
    int BusinessNumberOf(int row);

    int m_node = -1;
    Font m_listFont;
    Font m_dialogFont;
    SkinListCtrl m_list;
    YKBZ_Step* m_step = nullptr;
};
