/*
 * Sets the flag in the constructor and clears it in the destructor, even when an exception ends
 * the scope.
 */
#include "ModalFlagHold.h"

#include "App.h"
#include "CKORVELDlg.h"

ModalFlagHold::ModalFlagHold() : ModalFlagHold(AfxGetMainWnd()) {}

ModalFlagHold::ModalFlagHold(CKORVELDlg* main) : m_main(main) {
    if (m_main) m_main->SetModalFlag(TRUE);
}

ModalFlagHold::~ModalFlagHold() {
    if (m_main) m_main->SetModalFlag(FALSE);
}
