#pragma once
// A dialog built from a template table (DialogTemplate.h) kept next to its class:
//
//   class Dlg_Input : public Dialog {
//   public:
//       static const DialogTemplate kTemplate;
//       explicit Dlg_Input(Wnd* parent = nullptr) : Dialog(kTemplate, parent) {}
//       QByteArray m_value;
//   protected:
//       void DoDataExchange(DataExchange& dx) override { DDX_Text(dx, 1001, m_value); }
//       BOOL OnInitDialog() override { Dialog::OnInitDialog(); ...; return TRUE; }
//       BOOL OnCommand(int id, int code) override { ...; return Dialog::OnCommand(id, code); }
//   };
//
// DoModal runs it in a nested event loop and returns the EndDialog code (-1 when it cannot be
// created); meanwhile its owner's top-level window is disabled, other pop-ups stay usable. A
// pop-up (modal or not) is its owner's transient window, which a window manager keeps above the
// owner; an activation or a click that reaches a window a modal dialog blocks gives the
// activation back to the dialog (EventRouter::ModalScope). A modal dialog whose owner ends
// ends with it, with IDCANCEL.
// A template entry of a kind that no control class makes fails Create and DoModal with the box
// "error: Dialog::CreateFromTemplate <template id> <control id>".
// Create(parent) makes it modeless: a child (WS_CHILD in the template) or an owned pop-up;
// EndDialog on a modeless dialog hides it, and ends the windows it owns (the modal windows over
// it and the modeless dialogs it owns), as on a window that ends. Controls are created from the table, then
// OnInitDialog runs (the default exchanges the fields into the controls), then pop-ups are
// centred on their owner (or on the screen with DS_CENTER) unless OnInitDialog moved them.
//
// Keys: the default handling of keys is Dialog::PreTranslateMessage, which the event router
// offers a key after the focused window's and each inner window's own PreTranslateMessage: a
// window that takes Enter or Esc itself (pages, frames, module windows swallow both) keeps it
// from every rule below. There, Enter on a focused push button presses it in every dialog, pop-up
// or child (PressFocusedButton). Elsewhere a pop-up dialog gives Enter to the default button
// (BS_DEFPUSHBUTTON, IDOK when there is none), Esc to IDCANCEL; a multi-line edit with
// ES_WANTRETURN keeps Enter. Enter from a field of a modeless pop-up that holds unsaved input
// (HoldsUnsavedInput) ends nothing, since its end hands the fields to no one: the default button
// still runs, but an EndDialog it calls meanwhile is ignored. Child dialogs leave both keys
// alone. IDOK runs OnOK (UpdateData(TRUE), then EndDialog(IDOK)), IDCANCEL, Esc and WM_CLOSE run
// OnCancel (EndDialog(IDCANCEL)).
// Unsaved input: a change that a control tells while it holds the keyboard focus (text typed,
// an entry chosen, a box checked, a date picked, a grid cell typed), and not while a reply to
// its window is handled, is the user's, and every dialog around the control holds it until it
// ends or says its fields are saved (MarkInputSaved, or MarkAnsweredInputSaved from a reply
// that reports a successful save). Until then, or until a load or the program writes it, the
// control keeps the user's value against the writes of a reply to a request marked to keep
// the window's typing (a reload fills only the fields the user has not changed since the last
// load or save: Control).
// Tab and Shift+Tab (without Ctrl or Alt) are taken by the innermost dialog around the focus,
// pop-up or child alike, whatever control holds it (multi-line edits, lists, in-place editors
// and date pickers included): the focus goes to the next or previous of the dialog's own tab
// stops and round from the last to the first; an edit it reaches has its whole text selected,
// as has one that gets the focus as the first stop of a pop-up that opens (what it selected
// before, and its window's activation giving it the focus back keeps, is not what Tab brings:
// FocusSelection.h). A tab stop is a child control with WS_TABSTOP
// that is visible and enabled; the radio buttons of a group (WS_GROUP to the next WS_GROUP) are
// one stop, at the checked one or else at the first. A page inside a frame inside the main
// window keeps Tab among its own controls.
// The arrow keys (without Alt) on a button move the focus within its group, Up and Left to the
// previous, Down and Right to the next visible, enabled button of the group, round its ends; an
// auto radio button reached is checked and clicked (BN_CLICKED). Labels and frames are passed
// over, and so are fields, which keep the arrows once they have the focus. Every other control
// keeps the arrow keys.
//
// Lists: the row a user sees chosen is the row an action takes. When the user moves the
// selection of one of the dialog's lists without a left click (the keys, a right click), the
// dialog gets the NM_CLICK a click on the row now selected would send, so its click handling
// chooses that row. A key that changes several rows counts once; a refill or a selection the
// code sets is never a move. A right click that moves the selection chooses its row on release,
// unless the dialog answers that list's NM_RCLICK itself. A list whose keys only move the
// highlight is named with ChooseOnlyByClick.
//
// Notifications from controls reach OnCommand(id, code) and OnNotify; they are ignored while
// UpdateData runs, so writing the fields back fires no EN_CHANGE handling. A push button's press
// is handled as PressHold's press: while a press of it awaits its answer, and for the double-click
// interval after that press, its BN_CLICKED is dropped.
//
// Tests: SetOpenHook installs a function that every modal dialog calls once it is shown and
// before its loop runs; it can fill fields, click buttons (Button::Click) or call EndDialog.
// ScopedCreateFailure makes the modeless creation of the dialogs it names fail, as a window
// that cannot be made does, so that a test reaches a creator's failure path.
#include "DialogTemplate.h"
#include "Wnd.h"

#include <functional>
#include <vector>

class DataExchange;
class ListCtrl;
class QEventLoop;

class Dialog : public Wnd {
public:
    explicit Dialog(const DialogTemplate& tpl, Wnd* parent = nullptr);
    ~Dialog() override;

    virtual int DoModal();
    using Wnd::Create;
    virtual BOOL Create(Wnd* parent = nullptr);
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void OnOK();
    virtual void OnCancel();

    const DialogTemplate& GetTemplate() const { return m_template; }
    int GetTemplateId() const { return m_template.id; }
    bool IsModal() const { return m_modal; }
    int GetResult() const { return m_result; }
    // Dialog units of this dialog's template font to pixels.
    void MapDialogRect(Rect* rect) const;
    // The fixed base units (average character width and height in pixels) of a template font:
    // 宋体 9 pt is 6 x 12; MS Shell Dlg / MS Sans Serif 8 pt is 6 x 13; other fonts take their
    // pixel height (points x 96 / 72) and half of it. A dialog unit is cx / 4 by cy / 8 pixels.
    static Size BaseUnits(const char* face, int pointSize);
    static Rect MapDialogRect(const Rect& du, Size baseUnits);

    BOOL PreTranslateMessage(MSG& msg) override;
    // Enter on an enabled push button of this dialog that holds the focus: the button's click
    // (BN_CLICKED), and TRUE. Part of the default handling (PreTranslateMessage).
    BOOL PressFocusedButton(const MSG& msg);
    // Whether the user changed a field since the dialog was made or ended, or since
    // MarkInputSaved.
    virtual bool HoldsUnsavedInput() const { return m_lastInput > m_savedThrough; }
    // The user changed `control` (a radio button: its group): it holds the user's value, and
    // every dialog around it holds unsaved input.
    static void NoteUserInput(const Wnd& control);
    // Whether the list was named with ChooseOnlyByClick.
    bool ChoosesOnlyByClick(const ListCtrl& list) const;
    // The user's changes so far, in order: MarkInputSaved(mark) saves those made up to the mark.
    using InputMark = unsigned long long;
    static InputMark CurrentInputMark();
    // A reply reports that a save succeeded: the dialog taking it (the window the reply is
    // for, or the nearest dialog around it) marks its input saved.
    static void MarkAnsweredInputSaved();
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    using OpenHook = std::function<void(Dialog&)>;
    static void SetOpenHook(OpenHook hook);
    // Installs a hook for its lifetime and restores the previous one.
    class ScopedOpenHook {
    public:
        explicit ScopedOpenHook(OpenHook hook);
        ~ScopedOpenHook();
        ScopedOpenHook(const ScopedOpenHook&) = delete;
        ScopedOpenHook& operator=(const ScopedOpenHook&) = delete;

    private:
        OpenHook m_previous;
    };
    // While one lives, Create of a dialog for which `fails` answers true fails (nothing is made).
    class ScopedCreateFailure {
    public:
        explicit ScopedCreateFailure(std::function<bool(const Dialog&)> fails);
        ~ScopedCreateFailure();
        ScopedCreateFailure(const ScopedCreateFailure&) = delete;
        ScopedCreateFailure& operator=(const ScopedCreateFailure&) = delete;

    private:
        std::function<bool(const Dialog&)> m_previous;
    };

protected:
    virtual BOOL OnInitDialog();  // TRUE: the first tab-stop control of a pop-up gets the focus
    // The program's own windows (the main window, the login window) answer true and get what a
    // window manager offers any window. Every other pop-up offers it only move and close, at a
    // fixed size (WindowChrome::FixedPopUp), with its title as its window name: the skinned
    // pop-ups have no system menu, and a minimised box on a desktop without a taskbar is lost.
    virtual bool IsProgramWindow() const { return false; }
    // The title a pop-up is named by (GBK), once OnInitDialog has run: its caption; a dialog
    // that paints its title itself names it.
    virtual QByteArray PopUpTitle() const;
    // The fields went where they are kept: the user's changes up to `mark` are no longer
    // unsaved, in this dialog and the dialogs inside it, and a reload fills their fields again.
    void MarkInputSaved(InputMark mark = CurrentInputMark());
    virtual void DoDataExchange(DataExchange& dx);
    // A list whose selection moved by the keys or the right button does not run the dialog's
    // click handling: the dialog's own handling of those moves stands (in the constructor).
    void ChooseOnlyByClick(const ListCtrl& list) { m_clickOnly.push_back(&list); }
    BOOL OnCommand(int id, int code) override;
    void OnClose() override;

private:
    friend class DataExchange;
    BOOL CreateFromTemplate(Wnd* parent, bool modal);
    // A modeless dialog ends: the windows it owns end with it (modal ones over it or over its
    // own pop-ups end their loops, modeless dialogs it owns end and hide).
    void EndOwnedWindows();
    Wnd* DefaultButton() const;
    // The user's changes up to `mark` of the controls and dialogs within `w` (not in windows
    // of their own) are saved.
    static void SaveInputWithin(const Wnd& w, InputMark mark);
    void MoveToTabStop(Wnd* from, bool back);
    // An arrow key on `from`: the focus to the group's previous or next button, round its ends;
    // an auto radio button reached is clicked. FALSE leaves the key to the control.
    BOOL MoveInGroup(Wnd* from, bool back);
    // A notification of one of the dialog's lists that may choose a row (see the header); the
    // result of the dialog's own handling.
    LRESULT FollowList(ListCtrl& list, WPARAM wParam, NMHDR* header);
    // Sends the dialog the NM_CLICK of a click on `row` of `list` (-1: below the rows).
    void ChooseAsClick(ListCtrl& list, int row);

    std::vector<const ListCtrl*> m_clickOnly;
    // The list and selection change a move last chose a row for; the list whose selection a
    // right press moved, chosen when its NM_RCLICK goes unanswered.
    HWND m_chosenList = 0;
    unsigned m_chosenChange = 0;
    HWND m_rightMoved = 0;

    const DialogTemplate& m_template;
    Wnd* m_parentArg;
    Size m_baseUnits;
    QEventLoop* m_loop = nullptr;
    int m_result = IDCANCEL;
    int m_lockNotify = 0;
    bool m_modal = false;
    bool m_ended = false;
    InputMark m_lastInput = 0;     // the user's last change within
    InputMark m_savedThrough = 0;  // the changes up to here are saved
};

// The dialog background and text colours (white and black unless set), as the application
// sets them once for all dialogs.
void SetDialogBkColor(COLORREF background = RGB(255, 255, 255), COLORREF text = RGB(0, 0, 0));
COLORREF DialogBkColor();
COLORREF DialogTextColor();
