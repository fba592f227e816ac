#pragma once
// Holds the main window's modal flag for a scope, so that the heartbeat goes on while a pop-up
// runs its own loop; nothing is held without a main window.
class CKORVELDlg;

class ModalFlagHold {
public:
    // The application's main window, if there is one.
    ModalFlagHold();
    explicit ModalFlagHold(CKORVELDlg* main);
    ~ModalFlagHold();
    ModalFlagHold(const ModalFlagHold&) = delete;
    ModalFlagHold& operator=(const ModalFlagHold&) = delete;

    // Runs the dialog with the flag held; its result.
    template <class ModalDialog>
    static int DoModal(ModalDialog& dialog) {
        ModalFlagHold hold;
        return dialog.DoModal();
    }
    template <class ModalDialog>
    static int DoModal(ModalDialog& dialog, CKORVELDlg* main) {
        ModalFlagHold hold(main);
        return dialog.DoModal();
    }

private:
    CKORVELDlg* m_main;
};
