#pragma once
// 材料规格设置, the material catalogue that the material editors price their rows from: the
// category combo (8124, filled once), the materials (8144) and the four fields of one material
// (名称, 规格说明, 计量单位, 单价). 修 改, 插 入 ("-11") and 删 除 send 8154 without reading the
// answer; the materials are asked again. Texts travel whole with their quotes doubled; the price
// is read and written exactly ("%9.2f").
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "YKBZ_EditDialog.h"

#include <QByteArray>

#include <cstdint>

class YKBZ_MaterialSpecSet : public YKBZ_EditDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 157

    // Controls.
    static constexpr int IDC_NAME = 1001;
    static constexpr int IDC_SPEC = 1002;
    static constexpr int IDC_MODIFY = 1003;
    static constexpr int IDC_INSERT = 1004;
    static constexpr int IDC_DELETE = 1005;
    static constexpr int IDC_CLOSE = 1006;
    static constexpr int IDC_CLOSE_SMALL = 1007;
    static constexpr int IDC_MATERIALS = 1010;
    static constexpr int IDC_KIND = 1012;
    static constexpr int IDC_UNIT = 1015;
    static constexpr int IDC_PRICE = 1016;

    static constexpr uint32_t MSG_SAVE_MATERIAL = 8154;

    YKBZ_MaterialSpecSet();
    ~YKBZ_MaterialSpecSet() override;

    SkinComboBox& KindCombo() { return m_kind; }
    SkinListCtrl& Materials() { return m_materials; }
    int CurrentRow() const { return m_currentRow; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL SetupEditorControls() override;
    void StartEditor() override;
    void OnEditorReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnMouseMove(UINT flags, Point pt) override;

private:
    void SaveMaterial(int mode);
    void DeleteMaterial();
    // A text of the four: trimmed; empty ends the action silently, 50 bytes or more with its
    // message.
    bool CheckText(QByteArray& text, const char* utf8Message);

    SkinComboBox m_kind;
    SkinListCtrl m_materials;
    int m_currentRow = -1;
    QByteArray m_name;
    QByteArray m_spec;
    QByteArray m_unit;
    QByteArray m_price;
};
