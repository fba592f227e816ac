#pragma once
// The step list of the new-connection work area: the workflow steps of the application chosen
// in the application list (request 8564 with its 业务编号). Steps that apply (应用1 = 1) are
// light green, the first current step (标志1 = 1) medium green; the columns 标志1, 应用1, 类型1 and
// 模块ID are read by title and hidden. Each step's state and module id go to the flow chart's
// node of its type. A double-click opens the row's step dialog through OpenStepDialog, which
// the flow chart uses too: the business number always comes from row 0 (the list holds one
// application's steps).
#include "GridListCtrl.h"
#include "ModulePage.h"

#include <cstdint>

class YKBZ_Flow;

class YKBZ_Step : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 169
    static constexpr int IDC_GRID = 1010;
    static constexpr uint32_t MSG_STEP_LIST = 8564;
    static constexpr COLORREF kTextBackground = 0xFFFFE1;
    static constexpr COLORREF kAppliedBackground = 0xAAEE96;  // light green
    static constexpr COLORREF kCurrentBackground = 0x64C864;  // medium green
    static constexpr COLORREF kStepText = 0x0C0C00;
    static constexpr int kLockedColumns = 100;

    YKBZ_Step();
    ~YKBZ_Step() override;

    void SetFlow(YKBZ_Flow* flow) { m_flow = flow; }

    // Request 8564 {kind 1, this page, business number as "%d"}.
    BOOL RequestStepList(int businessNumber);
    BOOL OnStepListReply(const uint8_t* data, int length);
    // Opens the dialog of a step type through the module window; TRUE when an opener was
    // called. Nothing without rows, without a 业务编号 column, with row 0's 业务编号 below 1 or
    // for a type outside 50, 60, ... 130.
    BOOL OpenStepDialog(int stepFlag, int stepType, int moduleId);
    // Empties the grid and resets the flow chart's node states.
    BOOL ClearSteps();

    GridListCtrl& Grid() { return m_grid; }

protected:
    BOOL OnInitDialog() override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void OpenCurrentStep();
    int IntAt(int row, int column) const;

    GridListCtrl m_grid;
    YKBZ_Flow* m_flow = nullptr;
};
