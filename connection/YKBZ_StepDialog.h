#pragma once
// The protocol every workflow step dialog of the new-connection module shares, once: a skinned
// pop-up owned by the module window (the busy main window leaves it usable) that loads the
// step's record through a chain of requests, one at a time, lets the user send the step's
// actions and shows the server's answers. A step is a subclass with a configuration (caption,
// template, chain, load code, actions with their codes, modes and whether they end the dialog,
// the buttons a view-only dialog disables, its combo boxes and outlined controls) and the code
// of its own fields: how the record's cells fill them, what is checked and what an action sends.
//
// Before its window exists the opener gives it the application list (re-queried after a
// successful action), the business number, the step flag (above 0: open for work; else the
// action buttons stay disabled) and the module id (the step record's server id). StartStep
// sends the first request of the chain; each reply sends the next; the load reply
// {code, "%d" business number, "%d" module id} fills the fields, and without a row ends the
// dialog silently. Every request goes with kind 2 to the dialog's own window, so a dialog that
// was replaced never sees its late replies, and a hidden one still handles them.
//
// Ending (Enter, Esc, the close buttons, a successful closing action) only hides the dialog;
// the module window's slot keeps it until the step is opened again. Enter on a focused button
// presses that button; Enter elsewhere ends the dialog as OK does, unless the user changed a
// field since the dialog opened or an action that sent the fields succeeded (its unsaved input:
// the platform's Enter then ends nothing). A reload of the record fills only the fields the user
// has not changed since.
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <cstdint>
#include <vector>

class YKBZ_List;

class YKBZ_StepDialog : public SkinDialog {
public:
    static constexpr uint32_t kKind = 2;
    static constexpr int kMaxTextBytes = 49;  // 50 bytes and more are refused

    // What the opener hands over before the window is created.
    struct Inputs {
        YKBZ_List* list = nullptr;  // not owned
        int businessNumber = -1;
        int stepFlag = 0;
        int moduleId = -1;
    };

    // One request of the chain before (or after) the load.
    struct ChainLink {
        uint32_t code;
        // The combo box the reply fills (FillComboFromResult); 0: the step reads the reply in
        // OnOwnReply.
        int fillsCombo = 0;
        // How it is asked; nullptr: the simple request of the code.
        BOOL (*request)(Wnd* dialog, uint32_t kind) = nullptr;
    };

    // How an action's answer is taken. Review: the server's title and text whatever the
    // result; above 0 the list again, then the end when the action ends. Completion: texts only
    // on failure; above 0 the list again, and when the action ends the dialog ends and cell 2 is
    // opened (web addresses only). Print: texts on failure, cell 2 opened on success; the action
    // sends only {"%d" business number}, at once, without reading or checking the fields.
    enum class AnswerKind { kReview, kCompletion, kPrint };

    struct Action {
        int buttonId;
        uint32_t code;
        int mode;        // the last parameter ("%d")
        bool ends;       // a successful answer ends the dialog
        // The button stays disabled from the request until its answer (or a send that failed).
        bool holdUntilAnswer = false;
        AnswerKind answer = AnswerKind::kReview;
    };

    struct Config {
        int stepType;
        const char* caption;  // UTF-8, painted in the title band
        const DialogTemplate* dialogTemplate;
        int closeId;   // the small close button
        int cancelId;  // "关闭"
        std::vector<ChainLink> chain;
        uint32_t loadCode;
        std::vector<ChainLink> afterLoad;
        std::vector<Action> actions;
        std::vector<int> viewOnlyDisabled;  // action buttons a step flag of 0 or less disables
        std::vector<int> combos;            // SkinComboBox controls, in subclassing order
        std::vector<int> outlined;          // edits and lists framed in 0xAAAAAA
        // Actions send the date field's day with the time of day of the press.
        bool dayWithPressTime = false;
    };

    YKBZ_StepDialog(const Config& config);
    ~YKBZ_StepDialog() override;

    const Config& StepConfig() const { return m_config; }
    void SetInputs(const Inputs& inputs);
    int BusinessNumber() const { return m_businessNumber; }
    int StepFlag() const { return m_stepFlag; }
    int ModuleId() const { return m_moduleId; }
    YKBZ_List* ApplicationList() const { return m_list; }
    // The initialisation failed (a skin bitmap or a control) and ended the dialog.
    bool EndedInInit() const { return m_endedInInit; }
    // The user changed a field since the dialog opened, or since the last successful action
    // sent them.
    bool HasUnsavedEdits() const { return HoldsUnsavedInput(); }
    // The whole text as an SQL literal: quoted, quotes doubled, never cut (the editors too).
    static QByteArray TextLiteral(const QByteArray& text);

    // Sends the chain's first request (or the load); 1.
    BOOL StartStep();
    // The load request {load code, "%d" business number, "%d" module id}.
    BOOL RequestStepRecord();
    // Takes the controls into the fields, runs the step's checks and sends the action.
    BOOL SendStepAction(const Action& action);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    // --- what a step adds ------------------------------------------------------------------
    // Its combo boxes and other controls (after the close button and the fonts); FALSE ends
    // the dialog.
    virtual BOOL SetupStepControls() { return TRUE; }
    // Whether the chain goes on to the load (by default it does).
    virtual bool LoadsRecord() const { return true; }
    // The cells of the record's last row (cell 0 is not read).
    virtual void ReadRecord(const QList<QByteArray>& cells) = 0;
    // The step's checks, in order; the first that fails shows its message, focuses its control
    // and returns false.
    virtual bool CheckFields() { return true; }
    // The action's parameters after the code.
    virtual void AddActionParams(RequestBlock& block, const Action& action) = 0;
    // The mode an action sends (by default the configured one).
    virtual int ModeOf(const Action& action) const { return action.mode; }
    // Whether a press of the action's button sends it (by default it does); asked first.
    virtual bool ActionWanted(const Action&) const { return true; }
    // The answer to the action reported that the server kept what it sent.
    virtual void OnActionSaved(const Action&) {}
    // Whether the dialog ends once the server kept what the action sent (by default as
    // configured).
    virtual bool EndsOnSuccess(const Action& action) const { return action.ends; }
    // The buttons of a view-only dialog are disabled; a step may enable some again.
    virtual void ApplyViewOnly();
    // A reply of a code the configuration does not name: a step's own lists and totals.
    virtual void OnOwnReply(uint32_t code, const uint8_t* data, int length);

    // --- helpers for the steps -------------------------------------------------------------
    // Subclasses combo `id` as a skinned combo box with "IDB_COMBO_BTN".
    BOOL SetUpCombo(SkinComboBox& combo, int id);
    // A text of 50 bytes or more: "长度不能超过50字节" / "太长", focus on the control; false.
    bool CheckLength(int controlId, const QByteArray& text);
    // A message box over the dialog (exclamation icon) and the focus on the control.
    void Refuse(int controlId, const char* utf8Text, const char* utf8Caption);
    // The combo item matching a record's cell: equal text first, else the prefix search from
    // the second item, wrapping; the first item when nothing matches.
    static void SelectByText(ComboBox& combo, const QByteArray& text);
    // The item data of the combo's selection, -1 without one.
    static int SelectedData(const ComboBox& combo);
    // A date cell as the server writes it; now when it does not read.
    static QDateTime ReadDate(const QByteArray& cell);
    // 'Y-M-D h:m:s' without leading zeros.
    static QByteArray DateLiteral(const QDateTime& when);
    // An action that sent the fields awaits its answer.
    bool AwaitsAnswer() const { return !m_sentEdits.empty(); }
    // The date an action sends for a date field: the field itself, or its day with the time of
    // day now (dayWithPressTime).
    QDateTime ActionDate(const QDateTime& field) const;
    // The logged-in user's name as an SQL literal.
    static QByteArray OperatorLiteral();

    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnMouseMove(UINT flags, Point pt) override;
    BOOL OnCommand(int id, int code) override;

    NetBuffer m_scratch;

private:
    void SendLink(const ChainLink& link);
    void OnStepReply(uint32_t code, const uint8_t* data, int length);
    void OnStepRecord(const uint8_t* data, int length);
    // The review answer: the server's title and text; above 0 the list again, then the end
    // when the action ends.
    void OnStepAnswer(const Action& action, const uint8_t* data, int length);
    // The completion and print answers (AnswerKind).
    void OnCompletionAnswer(const Action& action, const uint8_t* data, int length);
    void OnPrintAnswer(const uint8_t* data, int length);
    BOOL SendPrint(const Action& action);
    void ReleaseHeld(const Action& action);
    // The answer to `action` came: when it saved, what it sent is what the server holds.
    void TakeSentEdits(const Action& action, bool saved);

    const Config& m_config;
    YKBZ_List* m_list = nullptr;
    int m_businessNumber = -1;
    int m_stepFlag = 0;
    int m_moduleId = -1;
    bool m_endedInInit = false;
    std::vector<uint32_t> m_held;  // codes of actions whose answer is awaited
    // The user's changes each action awaiting its answer sent, in the order sent.
    std::vector<std::pair<uint32_t, InputMark>> m_sentEdits;
};
