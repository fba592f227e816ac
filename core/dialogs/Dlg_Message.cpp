/*
 * Shows a text with two answers. Show first offers the message to the hook and returns the hook's
 * answer if it takes it; otherwise it builds the dialog, fills in the texts and runs it modally.
 */
#include "Dlg_Message.h"

#include "Button.h"
#include "Dc.h"
#include "EventRouter.h"
#include "MessageBoxHook.h"

namespace {

constexpr DlgItemTemplate kMessageItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 21, 14, 140, 10},
    {1011, CtlKind::Static, "", SS_LEFT, 21, 38, 158, 46},
    // The default button comes first so that it also has the focus when the box opens.
    {1004, CtlKind::Button, "关闭", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 92, 45, 14},
    {1003, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP, 86, 92, 45, 14},
    {1005, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 175, 13, 13, 13},
};

}  // namespace

const DialogTemplate Dlg_Message::kTemplate{211, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 200, 120, "",
                                            PackedItems<kMessageItems>};

// The ids differ in role from the sibling dialogs: here 1005 is the corner button, 1003 confirms
// and 1004 closes.
Dlg_Message::Dlg_Message(Wnd* parent) : SkinDialog(kTemplate, parent, 1005, 1003, 1004) {}

int Dlg_Message::Show(Wnd* owner, const QByteArray& title, const QByteArray& text) {
    // Starting from IDCANCEL, a hook that takes the message without setting an answer counts as a
    // refusal.
    int answer = IDCANCEL;
    if (MessageBoxHook::Offer(owner, text, title, kHookFlags, &answer)) return answer;
    Dlg_Message dlg(owner);
    dlg.BlockWholeProgram();
    // The texts must be set before DoModal, because the window title and the painting read them.
    dlg.m_title = title;
    dlg.m_text = text;
    return dlg.DoModal();
}

BOOL Dlg_Message::OnInitDialog() {
    const BOOL focusFirst = SkinDialog::OnInitDialog();
    EventRouter::HoldPressesAfterShow(GetWidget());
    return focusFirst;
}

BOOL Dlg_Message::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    DrawTextIn(dc, m_title, 1000, BoldFont(), 0);
    DrawTextIn(dc, m_text, 1011, NormalFont(), DT_WORDBREAK);
    return TRUE;
}
