/*
 * Builds the form for a new archive and turns its fields into one add request. Open sets the
 * public members and runs the dialog; the constructor tells the base class which controls are its
 * buttons, chained lists and number edits. DoDataExchange moves values between members and
 * controls, and OnConfirm reads them back before it builds the request. The information card has a
 * request of its own, whose answer arrives through OnOtherReply while the form stays open.
 */
#include "RSDA_ArchiveNew.h"

#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "MainLink.h"
#include "ModalFlagHold.h"
#include "OutcomeRow.h"
#include "ServerAddress.h"
#include "SqlLiteral.h"

namespace {

using ArchNewDlg = RSDA_ArchiveNew;

constexpr DWORD kArchiveNewCombo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;

// The ids tie each row to the layout, the data exchange and OnCommand, so a control added here
// needs its entry there as well. Labels carry -1 because no code looks them up.
constexpr DlgItemTemplate kArchiveNewItems[] = {
    {-1, CtlKind::Static, "库柜位置：", ItemStyle::kLabelRight, 47, 45, 40, 10},
    {ArchNewDlg::IDC_POSITION, CtlKind::Edit, "",
     WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 89, 43, 387, 26},
    {-1, CtlKind::Static, "类号：", ItemStyle::kLabelRight, 63, 77, 24, 10},
    {ArchNewDlg::IDC_CLASS, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 89, 75, 66, 12},
    {-1, CtlKind::Static, "卷号：", ItemStyle::kLabelRight, 171, 77, 24, 10},
    {ArchNewDlg::IDC_VOLUME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 197, 75, 66, 12},
    {-1, CtlKind::Static, "顺序号：", ItemStyle::kLabelRight, 284, 77, 32, 10},
    {ArchNewDlg::IDC_ORDER, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 318, 75, 66, 12},
    {-1, CtlKind::Static, "档案归属对象：", ItemStyle::kLabelRight, 31, 100, 56, 10},
    {ArchNewDlg::IDC_OWNER, CtlKind::ComboBox, "", kArchiveNewCombo, 89, 98, 134, 145},
    {ArchNewDlg::IDC_INFO_CARD, CtlKind::Button, "信息卡", WS_VISIBLE | WS_TABSTOP, 227, 98, 33, 12},
    {-1, CtlKind::Static, "保密等级：", ItemStyle::kLabelRight, 276, 99, 40, 10},
    {ArchNewDlg::IDC_SECRET, CtlKind::ComboBox, "", kArchiveNewCombo, 318, 97, 99, 137},
    {-1, CtlKind::Static, "档案类型：", ItemStyle::kLabelRight, 47, 122, 40, 10},
    {ArchNewDlg::IDC_TYPE, CtlKind::ComboBox, "", kArchiveNewCombo, 89, 120, 134, 157},
    {-1, CtlKind::Static, "创建日期：", ItemStyle::kLabelRight, 276, 121, 40, 10},
    {ArchNewDlg::IDC_CREATED, CtlKind::DateTime, "", ItemStyle::kDate, 318, 118, 100, 15},
    {-1, CtlKind::Static, "标题：", ItemStyle::kLabelRight, 63, 144, 24, 10},
    {ArchNewDlg::IDC_TITLE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 89, 142, 380, 12},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 63, 165, 24, 10},
    {ArchNewDlg::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 89, 163, 380, 12},
    {-1, CtlKind::Static, "保管期限（以月为单位）：", ItemStyle::kLabelRight, 43, 190, 96, 10},
    {ArchNewDlg::IDC_KEEP, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 141, 188, 72, 12},
    {-1, CtlKind::Static, "解密日期：", ItemStyle::kLabelRight, 276, 189, 40, 10},
    {ArchNewDlg::IDC_DECLASSIFY, CtlKind::DateTime, "", ItemStyle::kDate, 318, 186, 100, 15},
    {ArchNewDlg::IDC_OK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP, 317, 208, 50, 14},
    {ArchNewDlg::IDC_CANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 381, 208, 50, 14},
    {ArchNewDlg::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 481, 12, 12, 12},
};

}  // namespace

const DialogTemplate RSDA_ArchiveNew::kTemplate{317, WS_POPUP, "宋体", 9, 0, 0, 499, 238, "",
                                                PackedItems<kArchiveNewItems>};

// The chain pairs each list's request code with the combo box it fills, in the order the lists are
// asked for. The two number edits are the fields that OnConfirm sends through Number. Both dates
// start at the current time, so the members hold a valid date before the first exchange.
RSDA_ArchiveNew::RSDA_ArchiveNew(Wnd* parent)
    : RSDA_AddDialog(kTemplate, parent,
                     Layout{.okId = IDC_OK,
                            .closeId = IDC_CLOSE,
                            .cancelId = IDC_CANCEL,
                            .addCode = MSG_ADD,
                            .chain = {{{MSG_OWNERS, IDC_OWNER}, {MSG_SECRET_LEVELS, IDC_SECRET}, {MSG_TYPES, IDC_TYPE}}},
                            .outlined = {IDC_TITLE, IDC_NOTE, IDC_CLASS, IDC_VOLUME, IDC_ORDER, IDC_KEEP},
                            .numberEdits = {IDC_ORDER, IDC_KEEP}}),
      m_declassify(Clock::Now()),
      m_created(Clock::Now()) {
    m_title = GbkText::FromUtf8("档案管理->新增");
}

// The members are set before DoModal, which returns only once the dialog has ended. The dialog is
// a local object, so the caller gets the result code and none of the field values. The fourteenth
// parameter becomes 1 here, in place of the member's default of -1.
int RSDA_ArchiveNew::Open(Wnd* owner, int cabinetId, const QByteArray& path, int kind) {
    RSDA_ArchiveNew dlg(owner);
    dlg.m_cabinetId = cabinetId;
    dlg.m_position = path;
    dlg.m_kind = kind;
    dlg.m_addCode = MSG_ADD;
    dlg.m_fixedA = -1;
    dlg.m_fixedB = 1;
    return ModalFlagHold::DoModal(dlg);
}

// Runs in both directions: UpdateData(FALSE) fills the controls from the members and
// UpdateData(TRUE) reads them back. The combo boxes are not exchanged here; their ids are read
// with ComboId when needed.
void RSDA_ArchiveNew::DoDataExchange(DataExchange& dx) {
    RSDA_AddDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_POSITION, m_position);
    DDX_Text(dx, IDC_CLASS, m_classNo);
    DDX_Text(dx, IDC_VOLUME, m_volumeNo);
    DDX_Text(dx, IDC_ORDER, m_orderNo);
    DDX_Text(dx, IDC_TITLE, m_titleText);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Text(dx, IDC_KEEP, m_keepMonths);
    DDX_DateTimeCtrl(dx, IDC_DECLASSIFY, m_declassify);
    DDX_DateTimeCtrl(dx, IDC_CREATED, m_created);
}

// A failed read ends the attempt before anything is sent.
void RSDA_ArchiveNew::OnConfirm() {
    if (!UpdateData(TRUE)) return;
    // The dates are clamped after the read and before DayLiteral turns them into parameters, so
    // the request carries the clamped days.
    ClampPicker(m_declassify, IDC_DECLASSIFY);
    ClampPicker(m_created, IDC_CREATED);
    // The parameters have no names, so their order is the contract with the server: fifteen
    // values, the cabinet second, the creation day last. Opened through Open with cabinet 12 they
    // start -1, 12, then the owner's id, and the fourteenth is 1. Title and note go through
    // SqlQuoteLong, class and volume number through SqlQuote.
    RequestBlock block = Block(m_addCode);
    block.AddParam(Blank(m_fixedA))
        .AddParam(Blank(m_cabinetId))
        .AddParam(Blank(ComboId(IDC_OWNER)))
        .AddParam(Blank(SqlQuoteLong(m_titleText)))
        .AddParam(Blank(DayLiteral(m_declassify.date())))
        .AddParam(Blank(SqlQuote(m_classNo)))
        .AddParam(Blank(SqlQuote(m_volumeNo)))
        .AddParam(Blank(Number(m_orderNo)))
        .AddParam(Blank(Number(m_keepMonths)))
        .AddParam(Blank(ComboId(IDC_SECRET)))
        .AddParam(Blank(ComboId(IDC_TYPE)))
        .AddParam(Blank(MainLink::EmployeeText()))
        .AddParam(Blank(SqlQuoteLong(m_note)))
        .AddParam(Blank(m_fixedB))
        .AddParam(Blank(DayLiteral(m_created.date())));
    SendAdd(block);
}

// The request names no owner; the owner's id is joined to the address when the answer arrives.
void RSDA_ArchiveNew::OnInfoCard() {
    UpdateData(TRUE);
    // Kind 1 whatever the dialog's kind: the roster asks the same address so.
    MainLink::SendSimple(MSG_INFO_CARD, GetSafeHwnd(), MainLink::kDefaultKind);
}

void RSDA_ArchiveNew::OnInfoCardReply(const uint8_t* data, int length) {
    // The owner chosen when the answer comes.
    if (Combo(IDC_OWNER).GetCurSel() < 0) return;
    // Read after the check above, so a real selection stands behind the id. With owner 42 the
    // address received gets "?p1=42" at its end; an answer without a row opens nothing.
    const int owner = ComboId(IDC_OWNER);
    const OutcomeRow row = OutcomeRow::Read(data, length, &m_scratch);
    if (!row.hasRow) return;
    ServerAddress::Open(row.resultText + "?p1=" + QByteArray::number(owner), this);
}

// Any reply code but the information card's is ignored here.
void RSDA_ArchiveNew::OnOtherReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_INFO_CARD) OnInfoCardReply(data, length);
}

// Takes only the click on the information card button; other commands, OK and cancel among them,
// go on to the base class.
BOOL RSDA_ArchiveNew::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_INFO_CARD) {
        OnInfoCard();
        return TRUE;
    }
    return RSDA_AddDialog::OnCommand(id, code);
}
