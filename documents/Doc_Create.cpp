/*
 * Drives the creation window through two chains in which the handler of one reply sends the next
 * request. Loading runs from the publishers over levels, types and upload ticket to the name
 * check; creating runs from the rights dialog over the FTP upload to the record, and its reply
 * brings the document id that the rights requests carry. WindowProc splits the code from a reply
 * and OnReply hands the rest to its handler. Loading leaves m_uploadRow and m_serverFile behind
 * for creating to use. m_creating goes up in OnCreate and has to come down wherever the creating
 * chain ends.
 */
#include "Doc_Create.h"

#include "Button.h"
#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "Doc_Right.h"
#include "FileDialog.h"
#include "FtpTransfers.h"
#include "GbkText.h"
#include "PickedFile.h"
#include "MainLink.h"
#include "ModalFlagHold.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"
#include "WireProtocol.h"

#include <QFileInfo>

namespace {

// ES_WANTRETURN keeps Enter inside the memo as a line break. Without it Enter would press the
// default button, which in this window is 取消.
constexpr DWORD kCreateMemo =
    WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

using DocC = Doc_Create;

// The last four numbers of a row are x, y, width and height in dialog units. 取消 carries
// BS_DEFPUSHBUTTON, so a stray Enter does not start an upload.
constexpr DlgItemTemplate kCreateItems[] = {
    {IDC_STATIC, CtlKind::Static, "发布人：", ItemStyle::kLabel, 12, 42, 42, 10},
    {DocC::IDC_PUBLISHER, CtlKind::ComboBox, "", ItemStyle::kDropList, 56, 40, 110, 120},
    {IDC_STATIC, CtlKind::Static, "发布人描述：", ItemStyle::kLabel, 178, 42, 52, 10},
    {DocC::IDC_PUBLISHER_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 232, 40, 110, 13},
    {IDC_STATIC, CtlKind::Static, "文档级别：", ItemStyle::kLabel, 356, 42, 42, 10},
    {DocC::IDC_LEVEL, CtlKind::ComboBox, "", ItemStyle::kDropList, 400, 40, 120, 120},
    {IDC_STATIC, CtlKind::Static, "发布时间：", ItemStyle::kLabel, 12, 62, 42, 10},
    {DocC::IDC_DATE, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 56, 60, 60, 14},
    {DocC::IDC_TIME, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT, 118, 60, 48, 14},
    {IDC_STATIC, CtlKind::Static, "发布部门描述：", ItemStyle::kLabel, 178, 62, 58, 10},
    {DocC::IDC_DEPARTMENT_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 238, 60, 104, 13},
    {IDC_STATIC, CtlKind::Static, "文档类型：", ItemStyle::kLabel, 356, 62, 42, 10},
    {DocC::IDC_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, 400, 60, 120, 120},
    {IDC_STATIC, CtlKind::Static, "文件路径：", ItemStyle::kLabel, 12, 82, 42, 10},
    {DocC::IDC_PATH, CtlKind::Edit, "", ItemStyle::kEdit, 56, 80, 418, 13},
    {DocC::IDC_BROWSE, CtlKind::Button, "浏览", ItemStyle::kButton, 480, 79, 40, 14},
    {IDC_STATIC, CtlKind::Static, "文件名称：", ItemStyle::kLabel, 12, 102, 42, 10},
    {DocC::IDC_FILE_NAME, CtlKind::Edit, "", ItemStyle::kEdit, 56, 100, 180, 13},
    {IDC_STATIC, CtlKind::Static, "扩展名：", ItemStyle::kLabel, 246, 102, 34, 10},
    {DocC::IDC_EXTENSION, CtlKind::Edit, "", ItemStyle::kEdit, 282, 100, 60, 13},
    {IDC_STATIC, CtlKind::Static, "文档长度：", ItemStyle::kLabel, 356, 102, 42, 10},
    {DocC::IDC_LENGTH, CtlKind::Edit, "", ItemStyle::kEdit, 400, 100, 120, 13},
    {IDC_STATIC, CtlKind::Static, "文档标题：", ItemStyle::kLabel, 12, 122, 42, 10},
    {DocC::IDC_TITLE, CtlKind::Edit, "", ItemStyle::kEdit, 56, 120, 464, 13},
    {IDC_STATIC, CtlKind::Static, "文档关键字：", ItemStyle::kLabel, 7, 142, 48, 10},
    {DocC::IDC_KEYWORDS, CtlKind::Edit, "", kCreateMemo, 56, 140, 464, 30},
    {IDC_STATIC, CtlKind::Static, "文档简述：", ItemStyle::kLabel, 12, 178, 42, 10},
    {DocC::IDC_SUMMARY, CtlKind::Edit, "", kCreateMemo, 56, 176, 464, 40},
    {IDC_STATIC, CtlKind::Static, "创建备注：", ItemStyle::kLabel, 12, 224, 42, 10},
    {DocC::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 56, 222, 464, 13},
    {DocC::IDC_CREATE, CtlKind::Button, "创建", ItemStyle::kButton, 412, 242, 50, 14},
    {DocC::IDC_CANCEL, CtlKind::Button, "取消", ItemStyle::kButton | BS_DEFPUSHBUTTON, 470, 242, 50, 14},
    {DocC::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 514, 13, 13, 13},
};

// The edit fields that OnEraseBkgnd outlines. An edit added to the template needs its id here too,
// or it shows without the outline.
constexpr int kCreateOutlined[] = {DocC::IDC_PUBLISHER_NOTE, DocC::IDC_DEPARTMENT_NOTE, DocC::IDC_PATH, DocC::IDC_FILE_NAME,
                                   DocC::IDC_EXTENSION, DocC::IDC_LENGTH, DocC::IDC_KEYWORDS, DocC::IDC_TITLE,
                                   DocC::IDC_SUMMARY, DocC::IDC_NOTE};

// The rights steps in the order they go out, each with its right kind.
struct RightStep {
    uint32_t code;
    // Goes out as the third parameter of a rights request: "1" with both view steps, "2" with both
    // modify steps.
    const char* kind;
};
// The index of a step is also the index of its text in m_rights, so EditRights must fill the four
// texts in this same order.
constexpr RightStep kRightSteps[] = {
    {DocC::MSG_VIEW_DEPARTMENTS, "1"},
    {DocC::MSG_VIEW_STAFF, "1"},
    {DocC::MSG_MODIFY_DEPARTMENTS, "2"},
    {DocC::MSG_MODIFY_STAFF, "2"},
};

const char* const kUnknownError = "  未知错误类型!";

// "[id]" for each id, or "[-id]" for each as exceptions.
QByteArray Bracketed(const QList<QByteArray>& ids, bool except) {
    // Ids 3 and 7 give "[3][7]", or "[-3][-7]" as exceptions. An empty list gives an empty text,
    // which SendRight takes as a step to leave out.
    QByteArray text;
    for (const QByteArray& id : ids) text += (except ? "[-" : "[") + id + "]";
    return text;
}

}  // namespace

const DialogTemplate Doc_Create::kTemplate{266, WS_POPUP, "宋体", 9, 0, 0, 537, 262, "", PackedItems<kCreateItems>};

// Doc_Right passes its 确定 button where this call has 0: no button here confirms and closes at
// once. 创建 goes through OnCommand, and the window ends only when the replies are in.
Doc_Create::Doc_Create() : SkinDialog(kTemplate, nullptr, IDC_CLOSE, 0, IDC_CANCEL) {
    m_frameTitle = GbkText::FromUtf8("文档中心->文档浏览->文档创建");
    // Both pickers start from one reading of the clock. CreateRequest later takes only the date
    // from m_date and only the time of day from m_time.
    m_date = m_time = Clock::Now();
}

Doc_Create::~Doc_Create() = default;

// The three combo boxes are not exchanged here; ItemData reads them directly. UpdateData(FALSE)
// writes all these fields back from the members, so code that changes a few of them first has to
// fetch what the user typed.
void Doc_Create::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_PUBLISHER_NOTE, m_publisherNote);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_DateTimeCtrl(dx, IDC_TIME, m_time);
    DDX_Text(dx, IDC_TITLE, m_title);
    DDX_Text(dx, IDC_PATH, m_path);
    DDX_Text(dx, IDC_FILE_NAME, m_fileName);
    DDX_Text(dx, IDC_EXTENSION, m_extension);
    DDX_Text(dx, IDC_LENGTH, m_length);
    DDX_Text(dx, IDC_KEYWORDS, m_keywords);
    DDX_Text(dx, IDC_SUMMARY, m_summary);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Text(dx, IDC_DEPARTMENT_NOTE, m_departmentNote);
}

BOOL Doc_Create::OnInitDialog() {
    const BOOL closeReady = SkinDialog::OnInitDialog();
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    bool combosReady = true;
    for (auto [combo, id] : {std::pair{&m_publishers, IDC_PUBLISHER}, std::pair{&m_levels, IDC_LEVEL},
                             std::pair{&m_types, IDC_TYPE}}) {
        // The && stops at the first failure, so later combos are then not subclassed. A combo must
        // be attached to its control before it gets its button picture.
        combosReady = combosReady && combo->SubclassDlgItem(id, this) && combo->SetButtonBitmap(strip);
    }
    // A window that cannot be set up does not open.
    if (!closeReady || !combosReady) {
        // Set before OnCancel, so the flag already tells a failed set-up from a user's cancel when
        // the window ends.
        m_endedInInit = true;
        OnCancel();
    }
    return TRUE;
}

// --- the loading chain --------------------------------------------------------------------------

BOOL Doc_Create::RequestEmployees() { return DictRequests::RequestEmployeeList(this, kKind); }

LRESULT Doc_Create::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        // The first 4 bytes are the reply code and the rest is its data: a block of 20 bytes
        // passes on 16. A null block or one too short for the code is dropped, yet still counts as
        // handled.
        if (block && lParam >= 4) OnReply(wire::ReadU32(block), block + 4, int(lParam) - 4);
        return 0;
    }
    return SkinDialog::WindowProc(msg, wParam, lParam);
}

void Doc_Create::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_EMPLOYEE_LIST:
        OnEmployees(data, length);
        break;
    case MSG_LEVELS:
        FillOnce(m_levels, data, length);
        // Sent only now that the levels are in, which keeps the loading chain at one open request.
        // The types reply does the same for the upload ticket.
        MainLink::SendSimple(MSG_TYPES, GetSafeHwnd(), kKind);
        break;
    case MSG_TYPES: {
        FillOnce(m_types, data, length);
        RequestBlock block(kKind, GetSafeHwnd(), MSG_UPLOAD_TICKET);
        block.AddParam("0");
        MainLink::Send(block);
        break;
    }
    case MSG_UPLOAD_TICKET:
        OnUploadTicket(data, length);
        break;
    case MSG_NAME_CHECK:
        OnNameCheck(data, length);
        break;
    case MSG_CREATE:
        OnCreated(data, length);
        break;
    case MSG_VIEW_DEPARTMENTS:
    case MSG_VIEW_STAFF:
    case MSG_MODIFY_DEPARTMENTS:
    case MSG_MODIFY_STAFF:
        OnRightSaved(code, data, length);
        break;
    default:
        break;
    }
}

void Doc_Create::FillOnce(ComboBox& combo, const uint8_t* data, int length) {
    // The count check means that a repeated reply neither doubles the entries nor resets a choice
    // the user has made.
    if (combo.GetCount() == 0) ResultReader::FillComboFromResult(data, length, &combo, &m_scratch);
}

void Doc_Create::OnEmployees(const uint8_t* data, int length) {
    if (m_publishers.GetCount() == 0) {
        ResultReader::FillComboFromResult(data, length, &m_publishers, &m_scratch);
        // Unlike the lists of FillOnce, this one starts with nothing selected, so the user has to
        // pick a publisher. Until then ItemData gives -1 for it.
        m_publishers.SetCurSel(-1);
    }
    // The publisher's note is only prefilled with the user name; it stays editable, and
    // CreateRequest sends what the field holds by then.
    m_publisherNote = MainLink::UserName();
    UpdateData(FALSE);
    MainLink::SendSimple(MSG_LEVELS, GetSafeHwnd(), kKind);
}

void Doc_Create::OnUploadTicket(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    // Without a ticket there is neither a login for the upload nor a server file name, so the
    // window closes instead of going on with the chain.
    if (cells.isEmpty()) {
        Say("配置异常", "  服务器配置出错，请联系开发者. (代码:0x0051)");
        OnCancel();
        return;
    }
    // Cleared first so that a second ticket replaces the old one. value() gives an empty cell
    // where the row is short, so the list has six entries in any case and the fixed indexes in
    // OnCreate hold.
    m_uploadRow.clear();
    for (int i = 0; i < 6; ++i) m_uploadRow << cells.value(i);
    // The stem without separators and dots, then the ending as it is.
    QByteArray stem = cells.value(6);
    // For example, a stem "2024-01-05 10:20:30.5" becomes "2024_01_05_10_20_305". With ".doc" in
    // cell 7 the server file is "2024_01_05_10_20_305.doc"; the ending is added last so that it
    // keeps its dot.
    stem.replace('-', '_').replace(':', '_').replace(' ', '_');
    stem.replace(".", "");
    m_serverFile = stem + cells.value(7);
    RequestBlock block(kKind, GetSafeHwnd(), MSG_NAME_CHECK);
    block.AddParam(SqlQuote(m_serverFile));
    MainLink::Send(block);
}

void Doc_Create::OnNameCheck(const uint8_t* data, int length) {
    // A row: the name is taken, and the window goes without a word.
    if (ResultReader::CountResultRows(data, length) > 0) OnCancel();
}

// --- 浏览 -------------------------------------------------------------------------------------

void Doc_Create::OnBrowse() {
    // Fetches what was typed so far; the UpdateData(FALSE) at the end would otherwise overwrite
    // the title, notes and other fields with old member values.
    UpdateData(TRUE);
    FileDialog dialog(TRUE, {}, {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FtpTransfers::kSaveFilter, this);
    int result = IDCANCEL;
    {
        // The inner block ends the hold as soon as the file dialog has returned, before the choice
        // is worked on.
        ModalFlagHold hold;
        result = dialog.DoModal();
    }
    if (result != IDOK) return;
    const QString path = dialog.GetPathName();
    const QString name = QFileInfo(path).fileName();
    // The last dot decides: "plan.v2.pdf" gives the extension "pdf", and a name without a dot
    // gives an empty one. The file name field keeps the whole name with its ending.
    const qsizetype dot = name.lastIndexOf('.');
    m_path = GbkText::FromUnicode(path);
    m_fileName = GbkText::FromUnicode(name);
    m_extension = dot < 0 ? QByteArray() : GbkText::FromUnicode(name.mid(dot + 1));
    // A file that cannot be read (or a pipe, a device, a folder) has no length; its upload fails.
    const qint64 size = PickedFile::SizeOf(path);
    m_length = size < 0 ? QByteArray() : QByteArray::number(size);
    UpdateData(FALSE);
}

// --- 创建 -------------------------------------------------------------------------------------

void Doc_Create::Say(const char* title, const char* text) {
    // Meant for the UTF-8 literals of this code. Texts from the server go straight to
    // MainLink::ShowMessage, since they must not be converted.
    MainLink::ShowMessage(GbkText::FromUtf8(title), GbkText::FromUtf8(text), TRUE);
}

int Doc_Create::ItemData(const ComboBox& combo) {
    const int selected = combo.GetCurSel();
    // With no selection there is no item to ask for its data, so -1 goes into the record as the
    // id.
    return selected < 0 ? -1 : int(combo.GetItemData(selected));
}

// Cancelling the dialog leaves the texts of the last attempt in m_rights. Once it is confirmed
// they are replaced, even if a check below then refuses them.
bool Doc_Create::EditRights() {
    Doc_Right rights(this);
    if (ModalFlagHold::DoModal(rights) != IDOK) return false;
    const bool viewAll = rights.m_viewAll != 0;
    const bool modifyAll = rights.m_modifyAll != 0;
    // "All" puts "[all]" in the staff text and empties the department text, so one request covers
    // that right. Otherwise departments 3 and 5 with staff 12 as an exception give "[3][5]" and
    // "[-12]". Only staff can be exceptions.
    m_rights[0] = viewAll ? QByteArray() : Bracketed(rights.m_viewDepartments, false);
    m_rights[1] = viewAll ? QByteArray("[all]") : Bracketed(rights.m_viewStaff, rights.m_viewExcept != 0);
    m_rights[2] = modifyAll ? QByteArray() : Bracketed(rights.m_modifyDepartments, false);
    m_rights[3] = modifyAll ? QByteArray("[all]") : Bracketed(rights.m_modifyStaff, rights.m_modifyExcept != 0);
    for (const QByteArray& text : m_rights) {
        // The limit itself is refused, so the longest text that passes has 4998 bytes. It counts
        // the brackets and minus signs, not just the ids.
        if (text.size() >= kMaxRightsText) {
            Say("失败", "  权限长度限制!");
            return false;
        }
    }
    // Four empty texts would make SendRight skip all its steps and leave a document without any
    // rights, so this is caught before the upload.
    if (m_rights[0].isEmpty() && m_rights[1].isEmpty() && m_rights[2].isEmpty() && m_rights[3].isEmpty()) {
        Say("失败", "  原因：没有任何人可以查看或修改该文档!");
        return false;
    }
    return true;
}

RequestBlock Doc_Create::CreateRequest() {
    // The values carry no names, so their order is part of the protocol and must not change. The
    // text fields come from the members, which is why OnCreate calls UpdateData(TRUE) first; the
    // combo choices are read from the controls.
    RequestBlock block(kKind, GetSafeHwnd(), MSG_CREATE);
    block.AddParam(m_uploadRow.value(0))
        .AddInt(MainLink::EmployeeNumber())
        .AddInt(m_folderId)
        .AddInt(ItemData(m_publishers))
        .AddParam(SqlQuote(m_publisherNote))
        .AddParam(SqlQuote(m_departmentNote))
        .AddParam(SqlLiteral::DateTime(m_date.date(), m_time.time()))
        .AddInt(ItemData(m_levels))
        .AddParam(SqlQuote(m_serverFile))
        .AddParam(SqlQuote(m_fileName))
        .AddParam(SqlQuote(m_extension))
        .AddInt(ItemData(m_types))
        .AddInt(CRuntime::Atoi(m_length))
        .AddParam(SqlQuoteLong(m_title))
        .AddParam(SqlQuoteLong(m_keywords))
        .AddParam(SqlQuoteLong(m_summary))
        .AddParam(SqlQuote(m_note))
        .AddParam("1");
    return block;
}

void Doc_Create::OnCreate() {
    // The folder id is -1 until SetFolderId is called, and without a folder the record would have
    // no place to go.
    if (m_folderId < 0 || m_creating) return;
    // Raised before the rights dialog opens, because messages are still handled while it runs and
    // a second press could come in.
    m_creating = true;
    if (!EditRights()) {
        StopCreating();
        return;
    }
    UpdateData(TRUE);
    // Built before the upload: a record that cannot go out uploads nothing.
    const RequestBlock record = CreateRequest();
    if (record.Size() > RequestBlock::kMaxSize) {
        Say("提示", "  文档信息过长.");
        StopCreating();
        return;
    }
    // Cells 1 to 5 of the ticket row are the access data; cell 0 is for the record only. The file
    // is stored under m_serverFile, while the user's own file name travels in the record.
    const int uploaded = FtpTransfers::TransferFile(
        m_uploadRow.value(1), m_uploadRow.value(2), m_uploadRow.value(3), m_uploadRow.value(4), m_uploadRow.value(5),
        m_serverFile, GbkText::ToUnicode(m_path), GbkText::FromUtf8("文档中心->文档上传 "), 0);
    // Any result but IDOK ends the creation before the record is sent, so no record points to a
    // file that did not arrive.
    if (uploaded != IDOK) {
        Say("失败", "  上传失败");
        StopCreating();
        return;
    }
    // m_creating stays up on return. From here the replies carry the chain on, and OnCreated,
    // OnRightSaved or SendRight lowers it.
    MainLink::Send(record);
}

void Doc_Create::OnCreated(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        Say("提示", kUnknownError);
        StopCreating();
        return;
    }
    // A positive cell 0 is the new document's id. Otherwise cells 1 and 2 hold the title and text
    // of the server's message.
    const int id = CRuntime::Atoi(cells.value(0));
    if (id > 0) {
        // Stored before SendRight, which puts it in each rights request.
        m_documentId = id;
        SendRight(0);
        return;
    }
    m_documentId = -1;
    MainLink::ShowMessage(cells.value(1), cells.value(2), TRUE);
    // The flag must come down even though the window closes: the object outlives the closing and
    // would otherwise refuse 创建.
    StopCreating();
    OnCancel();
}

// Sends at most one request per call; its reply calls again with the next step. With the texts "",
// "[all]", "[4]", "", step 0 is skipped and step 1 sent, then step 2, and the call for step 3
// finds nothing left and reports success.
void Doc_Create::SendRight(int step) {
    for (; step < 4; ++step) {
        if (m_rights[step].isEmpty()) continue;
        RequestBlock block(kKind, GetSafeHwnd(), kRightSteps[step].code);
        block.AddInt(m_documentId).AddParam(SqlQuoteMemo(m_rights[step])).AddParam(kRightSteps[step].kind).AddParam("1");
        MainLink::Send(block);
        return;
    }
    // Past the last step without sending it: modify staff had no text.
    Say("成功", "文档工单创建成功");
    StopCreating();
    SkinDialog::OnOK();
}

void Doc_Create::OnRightSaved(uint32_t code, const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    const bool last = code == MSG_MODIFY_STAFF;
    if (cells.isEmpty()) {
        Say("提示", kUnknownError);
        StopCreating();
        if (!last) OnCancel();
        return;
    }
    if (last) {
        // When the modify staff step was sent, its reply brings the closing message, so the
        // success text in SendRight is not shown as well.
        MainLink::ShowMessage(cells.value(1), cells.value(2), TRUE);
        StopCreating();
        SkinDialog::OnOK();
        return;
    }
    // A refused step ends the chain, and the steps after it are not sent. A step that worked goes
    // on without a message.
    if (CRuntime::Atoi(cells.value(0)) <= 0) {
        MainLink::ShowMessage(cells.value(1), cells.value(2), TRUE);
        StopCreating();
        OnCancel();
        return;
    }
    // The search has no end check because OnReply passes only the four codes of the table.
    // MSG_MODIFY_DEPARTMENTS, for instance, is found at 2, so the chain goes on with step 3.
    int step = 0;
    while (kRightSteps[step].code != code) ++step;
    SendRight(step + 1);
}

// --- buttons, painting, the mouse ---------------------------------------------------------------

BOOL Doc_Create::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == IDC_BROWSE) {
            OnBrowse();
            return TRUE;
        }
        if (id == IDC_CREATE) {
            OnCreate();
            return TRUE;
        }
    }
    return SkinDialog::OnCommand(id, code);
}

BOOL Doc_Create::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    // Drawn after the base class has painted the background, which would otherwise cover the
    // outlines.
    for (int id : kCreateOutlined) OutlineControl(dc, *this, id);
    // The skinned lists paint their text over the fresh background.
    for (ComboBox* combo : {static_cast<ComboBox*>(&m_publishers), static_cast<ComboBox*>(&m_levels),
                            static_cast<ComboBox*>(&m_types)}) {
        // Selecting the current item again changes no choice and only brings its text back. The
        // check matters because the background can be erased before OnInitDialog has attached the
        // combos.
        if (combo->IsCreated()) combo->SetCurSel(combo->GetCurSel());
    }
    return TRUE;
}

void Doc_Create::OnMouseMove(UINT flags, Point pt) {
    // A mouse move that reaches the window itself means the pointer is over none of its combos, so
    // a highlight still standing there is taken back.
    for (SkinComboBox* combo : {&m_publishers, &m_levels, &m_types}) {
        if (combo->IsCreated() && combo->GetHover()) combo->ClearHover();
    }
    SkinDialog::OnMouseMove(flags, pt);
}
