#pragma once
// The water-use split editor (用水类型编辑) of the survey: two pairs of lists, the types on
// offer on the left (8604 above, 8614 below) and the survey's chosen types on the right (8624
// with their shares 比例 in a grid above, 8634 below). ">>" copies the marked row of a left list
// to the top of its right list, "<<" removes the marked row of a right list. 保 存 checks that
// the shares add up to 1 and sends the upper rows one by one (8644), then the lower rows
// (8654); then the survey reloads its water-use list and the editor ends.
//
// Each save chain takes its list's rows when it starts (the lower one after the upper one is
// done) and follows those rows, as the material editor does.
#include "GridListCtrl.h"
#include "SkinListCtrl.h"
#include "YKBZ_EditDialog.h"
#include "YKBZ_RowChain.h"

#include <cstdint>

class YKBZ_WaterTypeEdit : public YKBZ_EditDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 165

    // Controls.
    static constexpr int IDC_MOVE_UPPER = 1003;
    static constexpr int IDC_REMOVE_UPPER = 1004;
    static constexpr int IDC_MOVE_LOWER = 1005;
    static constexpr int IDC_REMOVE_LOWER = 1006;
    static constexpr int IDC_SAVE = 1007;
    static constexpr int IDC_CLOSE = 1008;
    static constexpr int IDC_CLOSE_SMALL = 1009;
    static constexpr int IDC_TYPES = 1010;
    static constexpr int IDC_SECOND_TYPES = 1011;
    static constexpr int IDC_CHOSEN = 1014;
    static constexpr int IDC_SECOND_CHOSEN = 1048;
    static constexpr int kLockedColumns = 3;

    // Requests.
    static constexpr uint32_t MSG_CHOSEN_TYPES = 8624;
    static constexpr uint32_t MSG_SECOND_CHOSEN = 8634;
    static constexpr uint32_t MSG_SAVE_TYPE = 8644;
    static constexpr uint32_t MSG_SAVE_SECOND = 8654;
    // Shares must add up to 1 within this.
    static constexpr double kShareTolerance = 1e-6;

    enum Pair { kUpper, kLower };

    YKBZ_WaterTypeEdit();
    ~YKBZ_WaterTypeEdit() override;

    SkinListCtrl& Types() { return m_types; }
    SkinListCtrl& SecondTypes() { return m_secondTypes; }
    GridListCtrl& Chosen() { return m_chosen; }
    SkinListCtrl& SecondChosen() { return m_secondChosen; }
    // The remembered (">") rows of 1010, 1014, 1011 and 1048.
    int TypesRow() const { return m_typesRow; }
    int ChosenRow() const { return m_chosenRow; }
    int SecondTypesRow() const { return m_secondTypesRow; }
    int SecondChosenRow() const { return m_secondChosenRow; }
    // A row's answer is awaited.
    bool Saving() const { return m_awaiting != 0; }

    void MoveWaterType(Pair pair);
    void RemoveWaterType(Pair pair);
    void StartWaterTypeSave();

protected:
    BOOL SetupEditorControls() override;
    void StartEditor() override;
    void OnEditorReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;

private:
    BOOL SendWaterTypeRow();
    void StartSecondTypeSave();
    BOOL SendSecondTypeRow();
    void OnWaterTypeRowAnswer(uint32_t code, const uint8_t* data, int length);
    void Finish();
    BOOL RequestChosen(uint32_t code);

    SkinListCtrl m_types;
    SkinListCtrl m_secondTypes;
    SkinListCtrl m_secondChosen;
    GridListCtrl m_chosen;
    int m_typesRow = -1;
    int m_chosenRow = -1;
    int m_secondTypesRow = -1;
    int m_secondChosenRow = -1;
    YKBZ_RowChain m_upper;
    YKBZ_RowChain m_lower;
    uint32_t m_awaiting = 0;  // the code whose answer is awaited
};
