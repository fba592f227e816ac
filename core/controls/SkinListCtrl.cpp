#include "SkinListCtrl.h"

SkinListCtrl::~SkinListCtrl() {
    // The list goes with its header while the embedded header object still exists.
    DestroyWindow();
}

BOOL SkinListCtrl::SetHeaderBitmaps(const char* normal, const char* pressed, const char* separator,
                                    COLORREF textColor) {
    if (!m_header.SetBitmaps(normal, pressed, separator)) return FALSE;
    m_header.SetTextColor(textColor);
    return TRUE;
}

void SkinListCtrl::OnAttach() {
    ListCtrl::OnAttach();
    if (m_header.IsReady() && !m_header.IsCreated() && GetHeaderCtrl()) m_header.SubclassDlgItem(0, this);
}
