#pragma once
// The modal dialog of Perm_Period that describes one period: optional ranges of years, months,
// days of the month and weekdays, a time range, and (hidden here) a department. "确定" passes
// only when at least one range is ticked and every ticked range lies within its bounds with
// its "to" value strictly above its "from" value; the ranges left off read -1 afterwards. A field
// the data exchange refuses ends the press with the exchange's own box.
#include "NetBuffer.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"

#include <QDateTime>

#include <cstdint>

class Perm_PeriodAdd : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 284

    explicit Perm_PeriodAdd(Wnd* parent = nullptr);

    uint32_t m_deptCode = 0;
    int m_deptId = -1;
    int m_yearFrom = 2000, m_yearTo = 2999;
    int m_monthFrom = 1, m_monthTo = 12;
    int m_dayFrom = 1, m_dayTo = 31;
    int m_weekFrom = 1, m_weekTo = 7;
    int m_deptOn = 0;
    int m_yearOn = 1, m_monthOn = 1, m_dayOn = 1, m_weekOn = 1, m_timeOn = 1;
    QDateTime m_startTime;
    QDateTime m_endTime;

    SkinComboBox& DeptCombo() { return m_deptCombo; }
    // The range check on the controls' data: kRefused when the data exchange refused a field (its
    // own box has told the clerk), kFails when the ranges do not describe a period.
    enum class RangeCheck { kPasses, kRefused, kFails };
    RangeCheck CheckRanges();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // "确定" and Enter.
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnMouseMove(UINT flags, Point pt) override;

private:
    SkinComboBox m_deptCombo;
    NetBuffer m_scratch;
};
