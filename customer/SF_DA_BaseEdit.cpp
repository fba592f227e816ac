/*
 * Loads seven dictionaries strictly one after the other, then fills the form from the record view,
 * and only then allows a save. The table kBaseChain drives the loading: OnEditorReply finds the
 * reply's place in it, fills the combo boxes named there and asks for the next entry, and the last
 * entry leads to CopyFromViews instead. That copy sets m_copied, which OnSave tests first, so a
 * chain that stops halfway also keeps saving shut. OnSave reads everything back from the controls;
 * no copy of the record is held in members.
 */
#include "SF_DA_BaseEdit.h"

#include "CRuntime.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "MainLink.h"
#include "ResultReader.h"
#include "SF_DA_Clause.h"
#include "SF_DA_InfoPage.h"
#include "SF_DA_Requests.h"
#include "SkinComboBox.h"

namespace {

using BaseEd = SF_DA_BaseEdit;

// Two columns of label and field: the left fields run from 62 to 192, the right labels start at
// 202 and the right fields end at 384.
constexpr int kBaseLabelA = 10, kBaseFieldA = 62, kBaseLabelB = 202, kBaseFieldB = 254;
constexpr int kBaseLabelW = 48, kBaseFieldW = 130;

// The top of form row i: row 0 is at 42 and row 9, the note, at 195, which ends at 207 and leaves
// room for the buttons at 220. The note's width, 254 + 130 - 62 = 322, makes it span both columns.
constexpr int BaseRow(int i) { return 42 + 17 * i; }

constexpr DlgItemTemplate kBaseEditItems[] = {
    {BaseEd::IDC_TITLE, CtlKind::Static, "客户信息->基本信息", WS_VISIBLE | SS_LEFT, 14, 12, 160, 10},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_GRAYRECT, 14, 25, 372, 1},
    {1011, CtlKind::Static, "户号:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(0) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, kBaseFieldA, BaseRow(0), kBaseFieldW, 12},
    {1028, CtlKind::Static, "客户号:", ItemStyle::kLabelRight, kBaseLabelB, BaseRow(0) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_CUSTOMER_NO, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldB, BaseRow(0), kBaseFieldW, 12},
    {1029, CtlKind::Static, "用户姓名:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(1) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_USER_NAME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldA, BaseRow(1), kBaseFieldW, 12},
    {1031, CtlKind::Static, "用户全称:", ItemStyle::kLabelRight, kBaseLabelB, BaseRow(1) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_FULL_NAME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldB, BaseRow(1), kBaseFieldW, 12},
    {1030, CtlKind::Static, "地址:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(2) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_ADDRESS, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldA, BaseRow(2), kBaseFieldW, 12},
    {1037, CtlKind::Static, "装表位置:", ItemStyle::kLabelRight, kBaseLabelB, BaseRow(2) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_METER_PLACE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldB, BaseRow(2), kBaseFieldW, 12},
    {1032, CtlKind::Static, "电话:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(3) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_PHONE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldA, BaseRow(3), kBaseFieldW, 12},
    {1033, CtlKind::Static, "手机:", ItemStyle::kLabelRight, kBaseLabelB, BaseRow(3) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_MOBILE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldB, BaseRow(3), kBaseFieldW, 12},
    {1040, CtlKind::Static, "身份证:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(4) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_IDENTITY, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldA, BaseRow(4), kBaseFieldW, 12},
    {1039, CtlKind::Static, "用水人口:", ItemStyle::kLabelRight, kBaseLabelB, BaseRow(4) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_PEOPLE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldB, BaseRow(4), kBaseFieldW, 12},
    {1034, CtlKind::Static, "发票类型:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(5) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_INVOICE_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, kBaseFieldA, BaseRow(5), kBaseFieldW, 120},
    {1035, CtlKind::Static, "状态:", ItemStyle::kLabelRight, kBaseLabelB, BaseRow(5) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_STATUS, CtlKind::ComboBox, "", ItemStyle::kDropList, kBaseFieldB, BaseRow(5), kBaseFieldW, 120},
    {1036, CtlKind::Static, "收费方式:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(6) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_CHARGE_METHOD, CtlKind::ComboBox, "", ItemStyle::kDropList, kBaseFieldA, BaseRow(6), kBaseFieldW, 120},
    {1038, CtlKind::Static, "用户性质:", ItemStyle::kLabelRight, kBaseLabelB, BaseRow(6) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_CATEGORY, CtlKind::ComboBox, "", ItemStyle::kDropList, kBaseFieldB, BaseRow(6), kBaseFieldW, 120},
    {1041, CtlKind::Static, "营业区域:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(7) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_AREA, CtlKind::ComboBox, "", ItemStyle::kDropList, kBaseFieldA, BaseRow(7), kBaseFieldW, 120},
    {1042, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, kBaseLabelB, BaseRow(7) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_BOOK, CtlKind::ComboBox, "", ItemStyle::kDropList, kBaseFieldB, BaseRow(7), kBaseFieldW, 120},
    {1043, CtlKind::Static, "抄表员:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(8) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_READER, CtlKind::ComboBox, "", ItemStyle::kDropList, kBaseFieldA, BaseRow(8), kBaseFieldW, 120},
    {1044, CtlKind::Static, "催收员:", ItemStyle::kLabelRight, kBaseLabelB, BaseRow(8) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_COLLECTOR, CtlKind::ComboBox, "", ItemStyle::kDropList, kBaseFieldB, BaseRow(8), kBaseFieldW, 120},
    {1045, CtlKind::Static, "修改备注:", ItemStyle::kLabelRight, kBaseLabelA, BaseRow(9) + 2, kBaseLabelW, 9},
    {BaseEd::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBaseFieldA, BaseRow(9), kBaseFieldB + kBaseFieldW - kBaseFieldA, 12},
    {BaseEd::IDC_SAVE, CtlKind::Button, "Button1", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 140, 220, 50, 14},
    {BaseEd::IDC_CLOSE, CtlKind::Button, "Button2", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 210, 220, 50, 14},
};

// The record view's captions and the controls they fill.
struct BaseCaption {
    // Written without the ":" that the record view shows, since CopyFromViews cuts the name there
    // before looking it up.
    const char* caption;
    int id;
};
// The note is not among these, so it starts empty for every edit. A field that is added to the
// form but not here would stay blank after the copy and be saved blank.
const BaseCaption kBaseCaptions[] = {
    {"户号", BaseEd::IDC_NUMBER},       {"客户号", BaseEd::IDC_CUSTOMER_NO},  {"用户姓名", BaseEd::IDC_USER_NAME},
    {"地址", BaseEd::IDC_ADDRESS},      {"用户全称", BaseEd::IDC_FULL_NAME},  {"电话", BaseEd::IDC_PHONE},
    {"手机", BaseEd::IDC_MOBILE},       {"发票类型", BaseEd::IDC_INVOICE_TYPE}, {"状态", BaseEd::IDC_STATUS},
    {"收费方式", BaseEd::IDC_CHARGE_METHOD}, {"装表位置", BaseEd::IDC_METER_PLACE}, {"用户性质", BaseEd::IDC_CATEGORY},
    {"用水人口", BaseEd::IDC_PEOPLE},   {"身份证", BaseEd::IDC_IDENTITY},     {"营业区域", BaseEd::IDC_AREA},
    {"表册号", BaseEd::IDC_BOOK},       {"抄表员", BaseEd::IDC_READER},       {"催收员", BaseEd::IDC_COLLECTOR},
};

// The dictionary chain: each reply fills its combo box (or two) and asks for the next.
struct BaseLink {
    // Serves twice: as the code the reply arrives with and as the key by which AskBaseLink picks
    // the request.
    uint32_t code;
    int combo;
    // 0 when the dictionary feeds one combo box only. The employee list feeds two, reader and
    // collector, so it is asked for once.
    int alsoCombo;
};
// The order here is the order of loading. The last entry is the one that starts the copy, so
// entries may be moved or added without touching OnEditorReply.
const BaseLink kBaseChain[] = {
    {DictRequests::MSG_METER_BOOK_LIST, BaseEd::IDC_BOOK, 0},
    {DictRequests::MSG_EMPLOYEE_LIST, BaseEd::IDC_READER, BaseEd::IDC_COLLECTOR},
    {DictRequests::MSG_INVOICE_TYPE_LIST, BaseEd::IDC_INVOICE_TYPE, 0},
    {DictRequests::MSG_CHARGE_METHOD_LIST, BaseEd::IDC_CHARGE_METHOD, 0},
    {SF_DA_Requests::MSG_STATUS_LIST, BaseEd::IDC_STATUS, 0},
    {DictRequests::MSG_CUSTOMER_CATEGORY_LIST, BaseEd::IDC_CATEGORY, 0},
    {DictRequests::MSG_BUSINESS_AREA_LIST, BaseEd::IDC_AREA, 0},
};

// Turns a code of the chain into its request, with the editor as the window that gets the reply.
// Each entry of kBaseChain needs a case here: one that fell to the default would send nothing, no
// reply would come, and the entries after it and the copy would never run.
BOOL AskBaseLink(uint32_t code, Wnd* editor) {
    constexpr uint32_t kind = SF_DA_Requests::kDictKind;
    switch (code) {
    case DictRequests::MSG_METER_BOOK_LIST: return DictRequests::RequestMeterBookList(editor, kind);
    case DictRequests::MSG_EMPLOYEE_LIST: return DictRequests::RequestEmployeeList(editor, kind);
    case DictRequests::MSG_INVOICE_TYPE_LIST: return DictRequests::RequestInvoiceTypeList(editor, kind);
    case DictRequests::MSG_CHARGE_METHOD_LIST: return DictRequests::RequestChargeMethodList(editor, kind);
    case SF_DA_Requests::MSG_STATUS_LIST: return SF_DA_Requests::RequestStatusList(editor, kind);
    case DictRequests::MSG_CUSTOMER_CATEGORY_LIST: return DictRequests::RequestCustomerCategoryList(editor, kind);
    case DictRequests::MSG_BUSINESS_AREA_LIST: return DictRequests::RequestBusinessAreaList(editor, kind);
    default: return FALSE;
    }
}

}  // namespace

const DialogTemplate SF_DA_BaseEdit::kTemplate{150, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 400, 246, "",
                                               PackedItems<kBaseEditItems>};

// The eight controls under combos are the ones the chain fills and OnSave reads through Combo();
// the edits under outlined are created without a border of their own.
const SF_DA_Editor::Config SF_DA_BaseEdit::kConfig{
    .dialogTemplate = &SF_DA_BaseEdit::kTemplate,
    .inset = 5,
    .saveId = IDC_SAVE,
    .closeId = IDC_CLOSE,
    .outlined = {IDC_NUMBER, IDC_CUSTOMER_NO, IDC_USER_NAME, IDC_ADDRESS, IDC_FULL_NAME, IDC_PHONE, IDC_MOBILE,
                 IDC_METER_PLACE, IDC_PEOPLE, IDC_IDENTITY, IDC_NOTE},
    .combos = {IDC_INVOICE_TYPE, IDC_STATUS, IDC_CHARGE_METHOD, IDC_CATEGORY, IDC_AREA, IDC_BOOK, IDC_READER,
               IDC_COLLECTOR},
};

SF_DA_BaseEdit::SF_DA_BaseEdit() : SF_DA_Editor(kConfig) {}

SF_DA_BaseEdit::~SF_DA_BaseEdit() = default;

BOOL SF_DA_BaseEdit::SetupEditor() {
    // The keys are stored as GBK bytes because ControlOf is asked with bytes cut from the list's
    // own text.
    for (const auto& c : kBaseCaptions) m_captions.insert(GbkText::FromUtf8(c.caption), c.id);
    return TRUE;
}

// Only the first request is sent here; each later one waits for the reply before it.
void SF_DA_BaseEdit::StartEditor() { AskBaseLink(kBaseChain[0].code, this); }

// Handles the dictionary replies first, by their place in the chain, and the answer to a save
// last. A code that is in neither group is ignored.
void SF_DA_BaseEdit::OnEditorReply(uint32_t code, const uint8_t* data, int length) {
    constexpr size_t links = std::size(kBaseChain);
    for (size_t i = 0; i < links; ++i) {
        if (kBaseChain[i].code != code) continue;
        for (int id : {kBaseChain[i].combo, kBaseChain[i].alsoCombo}) {
            // The id 0 of an unused alsoCombo is passed over by the null test.
            if (SkinComboBox* combo = Combo(id)) ResultReader::FillComboFromResult(data, length, combo, &m_scratch);
        }
        if (i + 1 < links) {
            AskBaseLink(kBaseChain[i + 1].code, this);
        } else {
            // The copy waits for the last dictionary because a coded value is shown as text in the
            // record view and needs its entry in the combo box to be matched with.
            CopyFromViews();
        }
        return;
    }
    if (code == SF_DA_Requests::MSG_SAVE_CUSTOMER) {
        if (TakeAnswer(data, length)) Finish();
    }
}

// Reads the record view as rows of name and value cells side by side, for example "户号:" in column
// 0 and its value in column 1, then the next pair in columns 2 and 3.
void SF_DA_BaseEdit::CopyFromViews() {
    SF_DA_InfoPage* page = Page();
    if (!page) return;
    const ListCtrl& list = page->CurrentList();
    const int columns = list.GetColumnCount();
    for (int row = 0; row < list.GetItemCount(); ++row) {
        // The bound keeps c + 1 inside the list: with five columns the pairs 0/1 and 2/3 are read
        // and column 4 is left alone.
        for (int c = 0; c + 1 < columns; c += 2) {
            const QByteArray name = list.GetItemText(row, c);
            // The search is by byte, which is sound in GBK: the second byte of a two-byte
            // character is 0x40 or higher, so it cannot be mistaken for ":" (0x3A).
            const int colon = name.indexOf(':');
            // An empty name, or one without ":", ends its row.
            if (name.isEmpty() || colon < 0) break;
            // The name is cut before the colon, so "户号:" is looked up as "户号". Names without a
            // control here give 0 and are skipped.
            const int id = ControlOf(name.left(colon));
            if (id != 0) CopyValue(id, list.GetItemText(row, c + 1));
        }
    }
    // Set once the page has been read, whatever was found in it. If no 户号 was among the pairs, the
    // test of the number in OnSave still stops the save.
    m_copied = true;
}

// Checks that the form was filled and names a customer, then writes all fields into one SET list,
// changed or not, and sends it with the user name, the note and the customer number.
void SF_DA_BaseEdit::OnSave() {
    // Before the copy every field is empty: a save would wipe the customer's record.
    if (!m_copied) {
        Tell("  资料尚未读完,请稍后保存.");
        return;
    }
    // The number comes from the read-only 户号 field that the copy filled, so the record saved is
    // the one shown. It is the key of the WHERE part below.
    const int customer = CRuntime::Atoi(GetDlgItemText(IDC_NUMBER));
    if (customer < 1) {
        Tell("  户号无效,不能保存.");
        return;
    }
    auto text = [this](int id) { return GetDlgItemText(id); };
    SF_DA_Clause set;
    // The first part has no comma and is written every time; every later part brings its own, so
    // any coded part can drop out without breaking the list.
    set.Text(" u_khh = ''%s'' ", text(IDC_CUSTOMER_NO))
        .Text(" ,u_name = ''%s'' ", text(IDC_USER_NAME))
        .Text(" ,u_address = ''%s'' ", text(IDC_ADDRESS))
        .Text(" ,u_fullname = ''%s'' ", text(IDC_FULL_NAME))
        .Text(" ,u_phone = ''%s'' ", text(IDC_PHONE))
        .Text(" ,u_HandPhone = ''%s'' ", text(IDC_MOBILE));
    // A coded attribute goes only when the user has one chosen.
    auto coded = [this, &set](const char* part, int id) {
        int value = 0;
        // Without a selection the part is left out, and the column keeps its value in the database
        // instead of getting a made-up code.
        if (SelectedData(Combo(id), &value)) set.Number(part, value);
    };
    coded(" ,U_FPKind = %d ", IDC_INVOICE_TYPE);
    coded(" ,U_Status = %d ", IDC_STATUS);
    coded(" ,U_SFFS = %d ", IDC_CHARGE_METHOD);
    set.Text(" ,U_ZBWZ = ''%s'' ", text(IDC_METER_PLACE));
    coded(" ,U_YHXZ = %d ", IDC_CATEGORY);
    // The head count is typed as free text but belongs in a number part, so it is converted first.
    set.Number(" ,U_YSRK = %d ", CRuntime::Atoi(text(IDC_PEOPLE)));
    set.Text(" ,U_SFZ = ''%s'' ", text(IDC_IDENTITY));
    coded(" ,U_YYQY = %d ", IDC_AREA);
    coded(" ,U_CB_BC = %d ", IDC_BOOK);
    coded(" ,U_CBY = %d ", IDC_READER);
    coded(" ,U_CSY = %d ", IDC_COLLECTOR);
    // Has to be the last part: anything added to the SET list must come before it, or it would
    // land in the condition.
    set.Number(" where u_id = %d ", customer);

    RequestBlock block = Request(SF_DA_Requests::MSG_SAVE_CUSTOMER, SF_DA_Requests::kSaveKind);
    // The parameters go by position: clause, user name, note, customer number. The note is not
    // part of the SET list and travels only as its own parameter.
    block.AddParam(set.Carried());
    block.AddParam(SF_DA_Clause::Literal(MainLink::UserName()));
    block.AddParam(SF_DA_Clause::Literal(text(IDC_NOTE)));
    block.AddInt(customer);
    SendSave(block);
}
