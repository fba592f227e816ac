/*
 * Edits the material catalogue through the server: a combo and four edits describe one material, a
 * list shows what is stored, and the buttons send modify (0), insert (1) or delete (2) under one
 * request code. Opening takes two steps, the categories first and then the catalogue, which is
 * asked for when the category reply arrives. A save reply asks for the catalogue again, so the
 * rows come from the server and not from the edits. Rows and categories are sent by their item
 * data, but a clicked row finds its category in the combo by text.
 */
#include "YKBZ_MaterialSpecSet.h"

#include "Button.h"
#include "CRuntime.h"
#include "ComboSelect.h"
#include "DataExchange.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "MessageBoxHook.h"
#include "Money.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "YKBZ_MaterialKindSet.h"
#include "YKBZ_Requests.h"
#include "YKBZ_StaffSet.h"
#include "YKBZ_StepDialog.h"

namespace {

using MS = YKBZ_MaterialSpecSet;

constexpr DlgItemTemplate kMaterialSpecItems[] = {
    {MS::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 454, 8, 13, 13},
    {1000, CtlKind::Static, "材料类别", ItemStyle::kLabelRight, 10, 40, 40, 9},
    {MS::IDC_KIND, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 54, 38, 90, 120},
    {1011, CtlKind::Static, "材料名称", ItemStyle::kLabelRight, 150, 40, 40, 9},
    {MS::IDC_NAME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 194, 38, 90, 12},
    {1028, CtlKind::Static, "规格说明", ItemStyle::kLabelRight, 290, 40, 40, 9},
    {MS::IDC_SPEC, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 334, 38, 90, 12},
    {1029, CtlKind::Static, "计量单位", ItemStyle::kLabelRight, 10, 60, 40, 9},
    {MS::IDC_UNIT, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 54, 58, 90, 12},
    {1030, CtlKind::Static, "单价(元)", ItemStyle::kLabelRight, 150, 60, 40, 9},
    {MS::IDC_PRICE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 194, 58, 90, 12},
    {MS::IDC_MATERIALS, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 10, 80, 390,
     152},
    {MS::IDC_MODIFY, CtlKind::Button, "修 改", ItemStyle::kButton, 410, 80, 56, 15},
    {MS::IDC_INSERT, CtlKind::Button, "插 入", ItemStyle::kButton, 410, 102, 56, 15},
    {MS::IDC_DELETE, CtlKind::Button, "删 除", ItemStyle::kButton, 410, 124, 56, 15},
    {MS::IDC_CLOSE, CtlKind::Button, "关 闭", ItemStyle::kButton, 410, 146, 56, 15},
};

const ListSetup kSpecListSetup{.pickHeader = true,
                               .columns = {15, 100},
                               .titles = {" ", "就绪."},
                               .textBackground = YKBZ_StaffSet::kSettingsBackground};

// Applies to name, specification and unit alike; the price is checked by its value instead.
constexpr int kSpecMaxBytes = 49;

}  // namespace

const DialogTemplate YKBZ_MaterialSpecSet::kTemplate{157, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 481, 243, "",
                                                     PackedItems<kMaterialSpecItems>};

YKBZ_MaterialSpecSet::YKBZ_MaterialSpecSet()
    : YKBZ_EditDialog(kTemplate, "材料规格设置", IDC_CLOSE_SMALL, IDC_CLOSE, MainLink::kDefaultKind) {}

YKBZ_MaterialSpecSet::~YKBZ_MaterialSpecSet() = default;

// Moves the four edits only. The category is not part of the exchange: it is read with GetCurSel
// and set through ComboSelect, so UpdateData never changes it.
void YKBZ_MaterialSpecSet::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_SPEC, m_spec);
    DDX_Text(dx, IDC_UNIT, m_unit);
    DDX_Text(dx, IDC_PRICE, m_price);
}

// The combo has to be attached to its control before it is given the button bitmap. The first step
// that fails returns FALSE and skips the rest.
BOOL YKBZ_MaterialSpecSet::SetupEditorControls() {
    if (!kSpecListSetup.SetUp(m_materials, *this, IDC_MATERIALS)) return FALSE;
    if (!m_kind.SubclassDlgItem(IDC_KIND, this)) return FALSE;
    return m_kind.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
}

void YKBZ_MaterialSpecSet::StartEditor() {
    MainLink::SendCodeOnly(YKBZ_MaterialKindSet::MSG_KIND_LIST, GetSafeHwnd(), Kind());
}

void YKBZ_MaterialSpecSet::OnEditorReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case YKBZ_MaterialKindSet::MSG_KIND_LIST:
        // The categories load once; the user's choice stays.
        if (m_kind.GetCount() == 0) ResultReader::FillComboFromResult(data, length, &m_kind, &m_scratch);
        // Stands outside the test above, so a category reply that fills nothing still reloads the
        // catalogue. On opening, this is the request that brings the first rows.
        YKBZ_Requests::RequestMaterialCatalogue(this, Kind());
        break;
    case YKBZ_Requests::MSG_MATERIAL_CATALOGUE:
        ResultReader::FillListFromResult(data, length, &m_materials, &m_scratch, &m_currentRow);
        break;
    case MSG_SAVE_MATERIAL:
        // The answer is not read: the list shows what the server kept.
        YKBZ_Requests::RequestMaterialCatalogue(this, Kind());
        break;
    default: break;
    }
}

BOOL YKBZ_MaterialSpecSet::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_MATERIALS && header && header->code == NM_CLICK) {
        const bool selected = m_materials.GetNextItem(-1, LVNI_SELECTED) >= 0;
        TakeCurrent(m_materials, &m_currentRow);
        // Without a selected row, as after a click on the blank part of the list, the combo and
        // the edits keep their contents.
        if (selected) {
            // The equal category first, then the first it begins.
            ComboSelect::ByText(m_kind, m_materials.GetItemText(m_currentRow, 1),
                                ComboSelect::Rule{.startAfter = -1, .fallback = -1});
            // The numbers are column positions in the server's result: 1 is the category, 2 to 5
            // are name, specification, unit and price. If the result's column order changes, these
            // must change with it. The members are set first because UpdateData(FALSE) copies them
            // into the edits.
            m_name = m_materials.GetItemText(m_currentRow, 2);
            m_spec = m_materials.GetItemText(m_currentRow, 3);
            m_unit = m_materials.GetItemText(m_currentRow, 4);
            m_price = m_materials.GetItemText(m_currentRow, 5);
            UpdateData(FALSE);
        }
        if (result) *result = 0;
        return TRUE;
    }
    return YKBZ_EditDialog::OnNotify(id, header, result);
}

BOOL YKBZ_MaterialSpecSet::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_MODIFY: SaveMaterial(0); return TRUE;
        case IDC_INSERT: SaveMaterial(1); return TRUE;
        case IDC_DELETE: DeleteMaterial(); return TRUE;
        default: break;
        }
    }
    return YKBZ_EditDialog::OnCommand(id, code);
}

// Trims the caller's member in place, so the trimmed text is also the one that is sent. 49 bytes
// pass; 50 bring up the message.
bool YKBZ_MaterialSpecSet::CheckText(QByteArray& text, const char* utf8Message) {
    text = CRuntime::TrimBlanks(text);
    if (text.isEmpty()) return false;
    if (text.size() <= kSpecMaxBytes) return true;
    MessageBox(this, GbkText::FromUtf8(utf8Message), GbkText::FromUtf8("提示"), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Sends seven values: row id, category id, name, specification, unit, price and mode. The checks
// come before the block is built, so a refused input sends nothing and leaves m_currentRow alone.
void YKBZ_MaterialSpecSet::SaveMaterial(int mode) {
    UpdateData(TRUE);
    const int kind = m_kind.GetCurSel();
    if (kind < 0) return;
    // The chain stops at the first text that fails, so one press shows at most one message.
    if (!CheckText(m_name, "材料名称不能超过50字节.") || !CheckText(m_spec, "规格说明不能超过50字节.") ||
        !CheckText(m_unit, "计量单位不能超过50字节.")) {
        return;
    }
    m_price = CRuntime::TrimBlanks(m_price);
    if (m_price.isEmpty()) return;
    // Exact: "12abc" reads 12, as the C library's reading does.
    const Money price = Money::Parse(m_price);
    // Zero is refused along with negative prices.
    if (!price.IsPositive()) {
        MessageBox(this, GbkText::FromUtf8("单价输入错误."), GbkText::FromUtf8("提示"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int row = m_materials.GetNextItem(-1, LVNI_SELECTED);
    if (mode == 0 && row < 0) return;
    RequestBlock block = Request(MSG_SAVE_MATERIAL);
    if (mode == 0) {
        m_currentRow = row;
        block.AddInt(int(m_materials.GetItemData(row)));
    } else {
        // Fills the place of the row id, so that the values after it keep their positions in both
        // modes.
        block.AddParam("-11");
    }
    // The category goes out as the id stored with the combo entry, not as its index or its text.
    block.AddInt(int(m_kind.GetItemData(kind)));
    for (const QByteArray* text : {&m_name, &m_spec, &m_unit}) block.AddParam(YKBZ_StepDialog::TextLiteral(*text));
    const QByteArray formatted = price.Format();
    // Pads on the left to nine characters, as "%9.2f" does: "12.50" has five and gets four blanks,
    // while "1234567.89" has ten and goes out whole. The size test keeps the blank count from
    // going negative.
    block.AddParam(formatted.size() >= 9 ? formatted : QByteArray(9 - formatted.size(), ' ') + formatted);
    block.AddInt(mode);
    SendSave(block, YKBZ_Requests::MSG_MATERIAL_CATALOGUE);
}

// Only the row id and mode 2 carry information. The category, the three texts and the price are
// fixed fillers that keep the seven positions of SaveMaterial, so nothing from the edits is sent.
void YKBZ_MaterialSpecSet::DeleteMaterial() {
    UpdateData(TRUE);
    const int row = m_materials.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    m_currentRow = row;
    RequestBlock block = Request(MSG_SAVE_MATERIAL);
    block.AddInt(int(m_materials.GetItemData(row)));
    block.AddParam("-1").AddParam(" ''").AddParam("'' ").AddParam("'' ").AddParam(" 0.0 ").AddParam("2");
    SendSave(block, YKBZ_Requests::MSG_MATERIAL_CATALOGUE);
}

BOOL YKBZ_MaterialSpecSet::OnEraseBkgnd(Dc& dc) {
    YKBZ_EditDialog::OnEraseBkgnd(dc);
    for (int id : {IDC_NAME, IDC_SPEC, IDC_UNIT, IDC_PRICE}) OutlineControl(dc, *this, id);
    // Selecting the current entry again keeps the choice and makes the combo show it anew over the
    // fresh background. IsCreated covers an erase that comes before SetupEditorControls has
    // attached the combo.
    if (m_kind.IsCreated()) m_kind.SetCurSel(m_kind.GetCurSel());
    return TRUE;
}

// Mouse moves normally reach the dialog only while the pointer is over its own surface, not over a
// child. A move here therefore means that the pointer has left the combo, whose hover look would
// otherwise stay.
void YKBZ_MaterialSpecSet::OnMouseMove(UINT flags, Point pt) {
    if (m_kind.IsCreated() && m_kind.GetHover()) m_kind.ClearHover();
    YKBZ_EditDialog::OnMouseMove(flags, pt);
}
