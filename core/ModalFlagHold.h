#pragma once
// Holds the main window's modal flag for a scope, so that the heartbeat goes on while a pop-up
// runs its own loop; nothing is held without a main window.
#include "App.h"
#include "CKORVELDlg.h"

class ModalFlagHold {
public:
    explicit ModalFlagHold(CKORVELDlg* main = AfxGetMainWnd()) : m_main(main) {
        if (m_main) m_main->SetModalFlag(TRUE);
    }
    ~ModalFlagHold() {
        if (m_main) m_main->SetModalFlag(FALSE);
    }
    ModalFlagHold(const ModalFlagHold&) = delete;
    ModalFlagHold& operator=(const ModalFlagHold&) = delete;

    // Runs the dialog with the flag held; its result.
    template <class ModalDialog>
    static int DoModal(ModalDialog& dialog, CKORVELDlg* main = AfxGetMainWnd()) {
        ModalFlagHold hold(main);
        return dialog.DoModal();
    }

private:
    CKORVELDlg* m_main;
};
