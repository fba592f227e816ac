#pragma once
// A report list that carries a SkinHeaderCtrl: once its header bitmaps are loaded (before the
// list is created or subclassed), the skinned header takes over the list's header. A list whose
// bitmaps failed keeps the system header and works as any list.
#include "ListCtrl.h"
#include "SkinHeaderCtrl.h"

class SkinListCtrl : public ListCtrl {
public:
    SkinListCtrl() = default;
    ~SkinListCtrl() override;

    // SetBitmaps on the embedded header; on success also its text colour. Callers pass
    // "IDB_LISTHEADER_N", "IDB_LISTHEADER_D", "IDB_LISTHEADER_SEP" or the "...2" set, colour 0.
    BOOL SetHeaderBitmaps(const char* normal, const char* pressed, const char* separator, COLORREF textColor);
    // The embedded header (FindColumnByCaption); not attached while the system header shows.
    SkinHeaderCtrl& Header() { return m_header; }
    const SkinHeaderCtrl& Header() const { return m_header; }

protected:
    // Subclassing: the skinned header takes over the list's header when it is ready.
    void OnAttach() override;

private:
    SkinHeaderCtrl m_header;
};
