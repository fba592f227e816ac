#pragma once
// Module 2, new-connection applications (业扩报装). Right of the left pane (function tree from
// root 8024, default node 8524, and the chat room) it holds two frames in one place, one shown
// at a time: the work area YKBZ_Frame (application list, flow chart, step list; no pages) and
// the flow-management frame CWnd_YKBZ_Frame2, the shared page frame configured by this module's
// table (the two flow pages, reserved until they come, the three permission pages, pages at
// least 800 pixels wide, the web page "yk_default"). A function id the second frame's table
// lists goes there; every other id becomes the application list's query.
//
// The window adds five tool buttons in its title band (业务受理 and the four settings buttons)
// and thirteen dialog slots: the nine workflow step dialogs and the four settings dialogs, each
// an owned pop-up of this window (so that the busy main window leaves it usable), opened through
// one opener that replaces what the slot held. The slots are destroyed with the window, 12 down
// to 0.
//
//   ModuleWnd::Register<CWnd_YKBZ>(CWnd_YKBZ::Table());   // in main
#include "BitmapButton.h"
#include "ModuleWnd.h"
#include "ToolTipCtrl.h"
#include "YKBZ_Frame.h"

#include <array>
#include <functional>
#include <memory>

class YKBZ_StepDialog;

class CWnd_YKBZ : public ModuleWnd {
public:
    static constexpr int kModuleNumber = 2;
    static constexpr int kTreeRoot = 8024;
    static constexpr int kDefaultNode = 8524;

    // The tool buttons of template 154.
    static constexpr int IDC_MATERIAL_KIND = 1003;
    static constexpr int IDC_MATERIAL_SPEC = 1004;
    static constexpr int IDC_CONSTRUCTOR = 1005;
    static constexpr int IDC_NEW_APPLICATION = 1006;
    static constexpr int IDC_SURVEYOR = 1007;
    static constexpr int kToolTipDelayMs = 150;

    // The dialog slots.
    enum Slot {
        kFilingSlot = 0,
        kFinalChargeSlot = 1,
        kFinalReviewSlot = 2,
        kFinalAccountsSlot = 3,
        kInstallationSlot = 4,
        kBudgetChargeSlot = 5,
        kApplicationReviewSlot = 6,
        kSurveyorSetSlot = 7,
        kSurveySlot = 8,
        kApplicationFormSlot = 9,
        kConstructorSetSlot = 10,
        kMaterialSpecSetSlot = 11,
        kMaterialKindSetSlot = 12,
        kSlotCount = 13,
    };
    // What a slot holds: the dialog's class, its template, the step type that opens it (0 for
    // a settings dialog) and how its object is made (empty while the dialog is still to come:
    // the slot opens nothing).
    struct SlotEntry {
        const char* className;
        int templateId;
        int stepType;
        std::function<std::unique_ptr<Dialog>()> make;
    };
    static const std::array<SlotEntry, kSlotCount>& Slots();
    // The slot of a step type, or -1.
    static int SlotOfStep(int stepType);

    static const DialogTemplate kWindowTemplate;  // IDD 154
    static const DialogTemplate kFrame2Template;  // IDD 297
    static const ModuleTable& Table();

    explicit CWnd_YKBZ(Wnd* parent = nullptr);
    CWnd_YKBZ(const ModuleTable& table, Wnd* parent);
    ~CWnd_YKBZ() override;

    YKBZ_Frame& WorkArea() { return m_work; }
    // The flow-management frame (the page frame of the module's table).
    ModuleFrame& Frame2() { return Frame(); }
    BitmapButton& ToolButton(int id);
    ToolTipCtrl& ToolTips() { return m_tips; }
    // The dialog a slot holds, or nullptr.
    Dialog* SlotDialog(int slot) const;

    // The openers: (business number, step flag, module id); TRUE when the dialog was created.
    BOOL OpenApplicationForm(int businessNumber, int stepFlag, int moduleId);
    BOOL OpenSurvey(int businessNumber, int stepFlag, int moduleId);
    BOOL OpenApplicationReview(int businessNumber, int stepFlag, int moduleId);
    BOOL OpenBudgetCharge(int businessNumber, int stepFlag, int moduleId);
    BOOL OpenInstallation(int businessNumber, int stepFlag, int moduleId);
    BOOL OpenFinalAccounts(int businessNumber, int stepFlag, int moduleId);
    BOOL OpenFinalReview(int businessNumber, int stepFlag, int moduleId);
    BOOL OpenFinalCharge(int businessNumber, int stepFlag, int moduleId);
    BOOL OpenFiling(int businessNumber, int stepFlag, int moduleId);
    // The opener of a step type (50 ... 130); FALSE for another type.
    BOOL OpenStep(int stepType, int businessNumber, int stepFlag, int moduleId);

    // The tool buttons' commands.
    void OnNewApplication();
    BOOL OpenMaterialKindSet();
    BOOL OpenMaterialSpecSet();
    BOOL OpenConstructorSet();
    BOOL OpenSurveyorSet();

protected:
    std::vector<Dialog*> FrameWindows() override;
    BOOL CreateControlsBeforeFrame(int index) override;
    BOOL CreateModuleControls() override;
    void OnNavigate(int functionId) override;
    BOOL OnCommand(int id, int code) override;
    void OnMouseMove(UINT flags, Point pt) override;

private:
    // The one opener: replaces what the slot held with a new dialog, gives a step dialog its
    // inputs before its window exists, creates it as a pop-up owned by this window, shows it and
    // starts the step. FALSE (silently) when the dialog could not be created.
    BOOL OpenSlot(int slot, int businessNumber, int stepFlag, int moduleId);
    void CloseSlot(int slot);

    YKBZ_Frame m_work;
    std::array<BitmapButton, 5> m_buttons;
    ToolTipCtrl m_tips;
    std::array<std::unique_ptr<Dialog>, kSlotCount> m_slots;
};
