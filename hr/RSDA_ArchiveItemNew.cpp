/*
 * Shows the form for a new item under an archive and turns what was entered into one add request.
 * Open stores the parent id, the path and the title in the dialog before the modal run, and
 * DoDataExchange carries the edits, the check box and both dates between controls and members.
 * OnConfirm reads the controls back, passes the dates through ClampPicker and appends the
 * parameters in a fixed order before SendAdd. The three combo boxes take a separate path: the
 * constructor's layout pairs each with a list request, and ComboId reads the choice at
 * confirmation.
 */
#include "RSDA_ArchiveItemNew.h"

#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "MainLink.h"
#include "ModalFlagHold.h"
#include "SqlLiteral.h"

namespace {

using ArchItemDlg = RSDA_ArchiveItemNew;

// CBS_DROPDOWNLIST allows no free typing, so a choice can only come from the filled list.
constexpr DWORD kItemNewCombo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;

// Captions share the id -1 because no code addresses them. A combo box's height includes its
// opened list, hence values such as 201 beside 12 for an edit. The position edit is read-only and
// multiline, since it only shows the path.
constexpr DlgItemTemplate kItemNewItems[] = {
    {-1, CtlKind::Static, "件内位置：", ItemStyle::kLabelRight, 50, 41, 40, 10},
    {ArchItemDlg::IDC_POSITION, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 92, 39,
     378, 25},
    {-1, CtlKind::Static, "类号：", ItemStyle::kLabelRight, 55, 76, 24, 10},
    {ArchItemDlg::IDC_CLASS, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 81, 74, 61, 12},
    {-1, CtlKind::Static, "卷号：", ItemStyle::kLabelRight, 164, 76, 24, 10},
    {ArchItemDlg::IDC_VOLUME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 190, 74, 70, 12},
    {-1, CtlKind::Static, "顺序：", ItemStyle::kLabelRight, 281, 76, 24, 10},
    {ArchItemDlg::IDC_ORDER, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 307, 74, 73, 12},
    {-1, CtlKind::Static, "名称：", ItemStyle::kLabelRight, 55, 97, 24, 10},
    {ArchItemDlg::IDC_NAME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 81, 95, 382, 12},
    {ArchItemDlg::IDC_LABEL, CtlKind::Button, "标签：", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 48, 115, 40, 10},
    {-1, CtlKind::Static, "档案类型：", ItemStyle::kLabelRight, 152, 116, 40, 10},
    {ArchItemDlg::IDC_TYPE, CtlKind::ComboBox, "", kItemNewCombo, 194, 114, 122, 201},
    {-1, CtlKind::Static, "保密等级：", ItemStyle::kLabelRight, 39, 135, 40, 10},
    {ArchItemDlg::IDC_SECRET, CtlKind::ComboBox, "", kItemNewCombo, 81, 133, 92, 111},
    {-1, CtlKind::Static, "创建日期：", ItemStyle::kLabelRight, 265, 137, 40, 10},
    {ArchItemDlg::IDC_CREATED, CtlKind::DateTime, "", ItemStyle::kDate, 307, 135, 92, 13},
    {-1, CtlKind::Static, "分类：", ItemStyle::kLabelRight, 55, 158, 24, 10},
    {ArchItemDlg::IDC_CATEGORY, CtlKind::ComboBox, "", kItemNewCombo, 81, 156, 316, 192},
    {-1, CtlKind::Static, "份数：", ItemStyle::kLabelRight, 55, 181, 24, 10},
    {ArchItemDlg::IDC_COPIES, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 81, 179, 61, 12},
    {-1, CtlKind::Static, "页数：", ItemStyle::kLabelRight, 169, 181, 24, 10},
    {ArchItemDlg::IDC_PAGES, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 195, 179, 70, 12},
    {-1, CtlKind::Static, "保管期限（以月为单位）：", ItemStyle::kLabelRight, 49, 203, 96, 10},
    {ArchItemDlg::IDC_KEEP, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 147, 201, 61, 12},
    {-1, CtlKind::Static, "解密日期：", ItemStyle::kLabelRight, 265, 201, 40, 10},
    {ArchItemDlg::IDC_DECLASSIFY, CtlKind::DateTime, "", ItemStyle::kDate, 307, 199, 92, 13},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 55, 222, 24, 10},
    {ArchItemDlg::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 81, 220, 382, 12},
    {ArchItemDlg::IDC_OK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP, 313, 244, 50, 14},
    {ArchItemDlg::IDC_CANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 383, 244, 50, 14},
    {ArchItemDlg::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 484, 12, 12, 12},
};

}  // namespace

// Positions and sizes are dialog units, which scale with the font, so changing the font or its
// size resizes the whole form.
const DialogTemplate RSDA_ArchiveItemNew::kTemplate{319, WS_POPUP, "宋体", 9, 0, 0, 503, 290, "",
                                                    PackedItems<kItemNewItems>};

// The outlined ids are exactly the edits created without a border; the position edit has its own.
// The number edits are the four whose values OnConfirm passes through Number, so a new numeric
// field belongs in both places. Both dates start at the current time.
RSDA_ArchiveItemNew::RSDA_ArchiveItemNew(Wnd* parent)
    : RSDA_AddDialog(kTemplate, parent,
                     Layout{.okId = IDC_OK,
                            .closeId = IDC_CLOSE,
                            .cancelId = IDC_CANCEL,
                            .addCode = MSG_ADD,
                            .chain = {{{MSG_SECRET_LEVELS, IDC_SECRET}, {MSG_TYPES, IDC_TYPE},
                                       {MSG_CATEGORIES, IDC_CATEGORY}}},
                            .outlined = {IDC_CLASS, IDC_VOLUME, IDC_ORDER, IDC_NAME, IDC_COPIES, IDC_PAGES, IDC_KEEP,
                                         IDC_NOTE},
                            .numberEdits = {IDC_ORDER, IDC_KEEP, IDC_COPIES, IDC_PAGES}}),
      m_declassify(Clock::Now()),
      m_created(Clock::Now()) {}

// The members are set before DoModal because the dialog runs to its end inside that call; the
// result is DoModal's own.
int RSDA_ArchiveItemNew::Open(Wnd* owner, int parentId, const QByteArray& path, int kind) {
    RSDA_ArchiveItemNew dlg(owner);
    dlg.m_title = GbkText::FromUtf8("档案管理->件内新增");
    dlg.m_kind = kind;
    dlg.m_position = path;
    dlg.m_parentId = parentId;
    return ModalFlagHold::DoModal(dlg);
}

// One method serves both directions, with dx deciding whether members or controls are written. The
// combo boxes are left out on purpose, as ComboId reads them directly.
void RSDA_ArchiveItemNew::DoDataExchange(DataExchange& dx) {
    RSDA_AddDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_POSITION, m_position);
    DDX_Text(dx, IDC_CLASS, m_classNo);
    DDX_Text(dx, IDC_VOLUME, m_volumeNo);
    DDX_Text(dx, IDC_ORDER, m_orderNo);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_COPIES, m_copies);
    DDX_Text(dx, IDC_PAGES, m_pages);
    DDX_Text(dx, IDC_KEEP, m_keepMonths);
    DDX_DateTimeCtrl(dx, IDC_DECLASSIFY, m_declassify);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Check(dx, IDC_LABEL, m_label);
    DDX_DateTimeCtrl(dx, IDC_CREATED, m_created);
}

void RSDA_ArchiveItemNew::OnConfirm() {
    // Until this succeeds the members hold old values; on failure nothing is sent and the form
    // stays open.
    if (!UpdateData(TRUE)) return;
    // Clamping has to follow UpdateData, which would overwrite the members, and precede
    // DayLiteral, which formats them.
    ClampPicker(m_declassify, IDC_DECLASSIFY);
    ClampPicker(m_created, IDC_CREATED);
    RequestBlock block = Block(m_addCode);
    // The parameters carry no names, so their order is the contract with the server and differs
    // from the form's: the declassification date is fourth, the creation date eighteenth and last.
    // A ticked label goes out as 1, any other state as 0.
    block.AddParam(Blank(m_fixed))
        .AddParam(Blank(m_parentId))
        .AddParam(Blank(SqlQuoteLong(m_name)))
        .AddParam(Blank(DayLiteral(m_declassify.date())))
        .AddParam(Blank(SqlQuote(m_classNo)))
        .AddParam(Blank(SqlQuote(m_volumeNo)))
        .AddParam(Blank(Number(m_orderNo)))
        .AddParam(Blank(Number(m_keepMonths)))
        .AddParam(Blank(ComboId(IDC_SECRET)))
        .AddParam(Blank(Number(m_copies)))
        .AddParam(Blank(Number(m_pages)))
        .AddParam(Blank(ComboId(IDC_CATEGORY)))
        .AddParam(Blank(ComboId(IDC_TYPE)))
        .AddParam(Blank(m_label == BST_CHECKED ? 1 : 0))
        .AddParam(Blank(MainLink::EmployeeText()))
        .AddParam(Blank(SqlQuoteLong(m_note)))
        .AddParam(Blank(1))
        .AddParam(Blank(DayLiteral(m_created.date())));
    SendAdd(block);
}
