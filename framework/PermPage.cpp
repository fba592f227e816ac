/*
 * Gives pages a common set-up and look: the constructor stores the control ids, SetupControls
 * prepares the lists and trees, and OnEraseBkgnd draws frames and outlines from the stored ids.
 */
#include "PermPage.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "PermPageKit.h"

PermPage::PermPage(const DialogTemplate& tpl, std::initializer_list<int> framed, std::initializer_list<int> edits)
    : ModulePage(tpl), m_framed(framed), m_edits(edits) {}

BOOL PermPage::SetupControls(std::initializer_list<std::pair<SkinListCtrl*, int>> lists,
                             std::initializer_list<TreeCtrl*> trees) {
    for (const auto& [list, id] : lists) {
        if (!PermPageKit::SetupList(*list, *this, id, false)) {
            DestroyWindow();
            return FALSE;
        }
    }
    PermPageKit::ShareAppImages(m_images, trees);
    return TRUE;
}

BOOL PermPage::SendSimple(uint32_t code) {
    CKORVELDlg* main = AfxGetMainWnd();
    return main ? main->SendSimpleRequest(code, GetSafeHwnd(), 1) : FALSE;
}

BOOL PermPage::OnEraseBkgnd(Dc& dc) {
    // The base paints the background first; in the other order it would cover the frames and
    // outlines.
    ModulePage::OnEraseBkgnd(dc);
    PermPageKit::PaintLook(dc, *this, m_framed, m_edits);
    return TRUE;
}

void PermPage::OnLButtonDown(UINT flags, Point pt) {
    if (Wnd* heading = GetDlgItem(1000)) heading->SetFocus();
    ModulePage::OnLButtonDown(flags, pt);
}
