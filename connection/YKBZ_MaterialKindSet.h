#pragma once
// 材料类别设置, the material categories that the material settings and the catalogue group
// materials by: the list (8124) and a name to insert, modify or delete (8134 with the row's id
// or "-1", the name and the mode). The answer is not read; the list is asked again. Deleting
// asks first. Names travel whole with their quotes doubled (the 50-byte check bounds them).
#include "SkinListCtrl.h"
#include "YKBZ_EditDialog.h"

#include <QByteArray>

#include <cstdint>

class YKBZ_MaterialKindSet : public YKBZ_EditDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 156

    // Controls.
    static constexpr int IDC_NAME = 1001;
    static constexpr int IDC_CLOSE_SMALL = 1003;
    static constexpr int IDC_CLOSE = 1004;
    static constexpr int IDC_INSERT = 1005;
    static constexpr int IDC_DELETE = 1006;
    static constexpr int IDC_MODIFY = 1007;
    static constexpr int IDC_KINDS = 1010;

    // Requests.
    static constexpr uint32_t MSG_KIND_LIST = 8124;
    static constexpr uint32_t MSG_SAVE_KIND = 8134;

    YKBZ_MaterialKindSet();
    ~YKBZ_MaterialKindSet() override;

    SkinListCtrl& Kinds() { return m_kinds; }
    int CurrentRow() const { return m_currentRow; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL SetupEditorControls() override;
    void StartEditor() override;
    void OnEditorReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    void SaveKind(int mode);
    void DeleteKind();

    SkinListCtrl m_kinds;
    int m_currentRow = -1;
    QByteArray m_name;
};
