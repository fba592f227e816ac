/*
 * Carries one announcement record from the server into the page's controls and back. RefreshPage
 * asks for it, OnReply hands the answer to OnNoticeData, SaveNotice sends the whole record, and
 * OnSaveResult starts a new load. Text, dates and the scroll flag live in members exchanged with
 * the controls, the colours in m_record and the font in m_contentFont, so a save gathers from all
 * three places. A Kind supplies the control ids and request codes, and IsForced guards what only
 * one of the pages has.
 */
#include "DXPT_Notice.h"

#include "CRuntime.h"
#include "ChatFontDialog.h"
#include "Clock.h"
#include "ColorDialog.h"
#include "ComboSelect.h"
#include "DataExchange.h"
#include "Dc.h"
#include "Edit.h"
#include "GbkText.h"
#include "ResultReader.h"
#include "ServerDateTime.h"
#include "SkinDialog.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

#include <QDate>
#include <QTime>

#include <optional>

namespace {

constexpr DWORD kMemo = WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
constexpr DWORD kChoice = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN;
constexpr DWORD kNoticeDate = WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN;
constexpr DWORD kSwatch = SS_LEFT;  // hidden: only its rectangle is used

// The ids here must agree with those in kForced. The same number can mean another control on the
// normal page: 1002 is the content here and the remark there, 1012 the position here and the speed
// there, 1014 the speed here and the end time there. Code shared by both pages therefore takes
// such ids from m_kind.
constexpr DlgItemTemplate kForcedItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "系统公告->强制公告管理", ItemStyle::kLabel, 47, 30, 200, 12},
    {-1, CtlKind::Static, "内容：", ItemStyle::kLabel, 47, 50, 30, 12},
    {1002, CtlKind::Edit, "", kMemo, 47, 63, 400, 80},
    {-1, CtlKind::Static, "背景色：", ItemStyle::kLabel, 47, 153, 36, 12},
    {1011, CtlKind::Static, "", kSwatch, 85, 151, 30, 13},
    {1071, CtlKind::Button, "设置", ItemStyle::kButton, 119, 150, 30, 15},
    {-1, CtlKind::Static, "文本色：", ItemStyle::kLabel, 165, 153, 36, 12},
    {1028, CtlKind::Static, "", kSwatch, 203, 151, 30, 13},
    {1074, CtlKind::Button, "设置", ItemStyle::kButton, 237, 150, 30, 15},
    {-1, CtlKind::Static, "文本背景色：", ItemStyle::kLabel, 283, 153, 48, 12},
    {1029, CtlKind::Static, "", kSwatch, 333, 151, 30, 13},
    {1075, CtlKind::Button, "设置", ItemStyle::kButton, 367, 150, 30, 15},
    {-1, CtlKind::Static, "设置字体：", ItemStyle::kLabel, 47, 175, 40, 12},
    {1079, CtlKind::Button, "设置", ItemStyle::kButton, 89, 172, 30, 15},
    {-1, CtlKind::Static, "滚动设置：", ItemStyle::kLabel, 140, 175, 40, 12},
    {DXPT_Notice::IDC_SCROLL, CtlKind::Button, "从右至左滚动显示", ItemStyle::kCheck, 182, 174, 90, 12},
    {-1, CtlKind::Static, "位置：", ItemStyle::kLabel, 47, 196, 26, 12},
    {1012, CtlKind::ComboBox, "", kChoice, 75, 194, 60, 100},
    {-1, CtlKind::Static, "滚动速度：", ItemStyle::kLabel, 150, 196, 40, 12},
    {1014, CtlKind::ComboBox, "", kChoice, 192, 194, 60, 100},
    {-1, CtlKind::Static, "显示时间范围：", ItemStyle::kLabel, 47, 217, 56, 12},
    {DXPT_Notice::IDC_START_DATE, CtlKind::DateTime, "", kNoticeDate, 105, 214, 64, 14},
    {DXPT_Notice::IDC_START_TIME, CtlKind::DateTime, "", ItemStyle::kTime, 172, 214, 58, 14},
    {DXPT_Notice::IDC_END_DATE, CtlKind::DateTime, "", kNoticeDate, 240, 214, 64, 14},
    {1015, CtlKind::DateTime, "", ItemStyle::kTime, 307, 214, 58, 14},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabel, 47, 237, 26, 12},
    {1018, CtlKind::Edit, "", ItemStyle::kEdit, 75, 235, 290, 13},
    {1008, CtlKind::Button, "保存", ItemStyle::kButton, 75, 256, 40, 15},
    {1009, CtlKind::Button, "公告历史", ItemStyle::kButton, 120, 256, 50, 15},
};

// The ids here must agree with those in kNormal; there is no position box and no band colour.
constexpr DlgItemTemplate kNormalItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "系统公告->普通公告管理", ItemStyle::kLabel, 47, 30, 200, 12},
    {-1, CtlKind::Static, "内容：", ItemStyle::kLabel, 47, 50, 30, 12},
    {1001, CtlKind::Edit, "", kMemo, 47, 63, 380, 80},
    {-1, CtlKind::Static, "文本色：", ItemStyle::kLabel, 47, 153, 36, 12},
    {1011, CtlKind::Static, "", kSwatch, 85, 151, 30, 13},
    {1005, CtlKind::Button, "设置", ItemStyle::kButton, 119, 150, 30, 15},
    {-1, CtlKind::Static, "文本背景色：", ItemStyle::kLabel, 165, 153, 48, 12},
    {1028, CtlKind::Static, "", kSwatch, 215, 151, 30, 13},
    {1006, CtlKind::Button, "设置", ItemStyle::kButton, 249, 150, 30, 15},
    {-1, CtlKind::Static, "字体：", ItemStyle::kLabel, 47, 175, 26, 12},
    {1007, CtlKind::Button, "设置", ItemStyle::kButton, 75, 172, 30, 15},
    {-1, CtlKind::Static, "滚动设置：", ItemStyle::kLabel, 125, 175, 40, 12},
    {DXPT_Notice::IDC_SCROLL, CtlKind::Button, "从右至左滚动", ItemStyle::kCheck, 167, 174, 70, 12},
    {-1, CtlKind::Static, "滚动速度：", ItemStyle::kLabel, 47, 196, 40, 12},
    {1012, CtlKind::ComboBox, "", kChoice, 89, 194, 60, 100},
    {-1, CtlKind::Static, "显示时间范围：", ItemStyle::kLabel, 47, 217, 56, 12},
    {DXPT_Notice::IDC_START_DATE, CtlKind::DateTime, "", kNoticeDate, 105, 214, 64, 14},
    {DXPT_Notice::IDC_START_TIME, CtlKind::DateTime, "", ItemStyle::kTime, 172, 214, 58, 14},
    {DXPT_Notice::IDC_END_DATE, CtlKind::DateTime, "", kNoticeDate, 240, 214, 64, 14},
    {1014, CtlKind::DateTime, "", ItemStyle::kTime, 307, 214, 58, 14},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabel, 47, 237, 26, 12},
    {1002, CtlKind::Edit, "", ItemStyle::kEdit, 75, 235, 290, 13},
    {1003, CtlKind::Button, "保存", ItemStyle::kButton, 75, 256, 40, 15},
    {1004, CtlKind::Button, "公告历史", ItemStyle::kButton, 120, 256, 50, 15},
};

const DialogTemplate kForcedTemplate{292, WS_CHILD, "宋体", 9, 0, 0, 495, 506, "", PackedItems<kForcedItems>};
const DialogTemplate kNormalTemplate{294, WS_CHILD, "宋体", 9, 0, 0, 467, 461, "", PackedItems<kNormalItems>};

// Pairs the label shown in a box with the number that goes into the saved record.
struct Choice {
    const char* text;  // UTF-8
    int value;
};
const Choice kPositions[] = {{"上", 12}, {"中", 50}, {"下", 95}};
const Choice kSpeeds[] = {{"龟速", 5},   {"步行", 15},  {"单车", 30}, {"摩托车", 50},
                          {"火车", 100}, {"飞机", 200}, {"火箭", 300}};

// The array is taken by reference so that its length comes from its type; a row added to a table
// needs no other change.
template <std::size_t N>
void FillChoices(SkinComboBox& box, const Choice (&choices)[N]) {
    box.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    box.ResetContent();
    for (const Choice& c : choices) {
        const int index = box.AddString(GbkText::FromUtf8(c.text));
        // The number is attached at the index AddString returned, which need not be the last one
        // if the box sorts. A negative index means the item was not added.
        if (index >= 0) box.SetItemData(index, DWORD_PTR(c.value));
    }
}

// A loaded value: the item that stands for it, else its text in the box.
void ShowLoadedValue(SkinComboBox& box, const QByteArray& cell) {
    // A position cell of 50 selects 中, while 40 matches no item and is shown as the text 40. The
    // step through uint32_t keeps a negative number from being sign-extended to 64 bits before the
    // lookup.
    if (!ComboSelect::ByValue(box, DWORD_PTR(uint32_t(CRuntime::Atoi(cell))))) box.SetWindowText(cell);
}

// The value the box names: the item with exactly its text, else its text as a number above 0.
std::optional<int> ValueToSave(const SkinComboBox& box) {
    // The text decides, not the selected index, because the user can type into the box. In the
    // position box 中 gives 50 and a typed 40 gives 40, while 0 or -3 gives nothing and stops the
    // save. This mirrors ShowLoadedValue, so a loaded number without an item can be saved back
    // unchanged.
    const QByteArray text = box.GetWindowText();
    if (const auto value = ComboSelect::ValueOfText(box, text, ComboSelect::TextRule::Exact)) return int(*value);
    const int number = CRuntime::Atoi(text);
    if (number > 0) return number;
    return std::nullopt;
}

}  // namespace

// The values are positional, in the order of Kind's fields: after the template come the function,
// load and save codes, then the save, position, content, speed, end time, remark and font ids. Two
// swapped ids would still compile.
const DXPT_Notice::Kind DXPT_Notice::kForced{
    &kForcedTemplate, 32024, 32034, 32044, 1008, 1012, 1002, 1014, 1015, 1018, 1079,
    {{{1071, 1011, Colour::Band}, {1074, 1028, Colour::Text}, {1075, 1029, Colour::TextBack}}}};
// The 0 in the position place is what makes IsForced false. The empty third colour entry has ids
// of 0, which OnCommand and OnEraseBkgnd skip.
const DXPT_Notice::Kind DXPT_Notice::kNormal{
    &kNormalTemplate, 32074, 32084, 32094, 1003, 0, 1001, 1012, 1014, 1002, 1007,
    {{{1005, 1011, Colour::Text}, {1006, 1028, Colour::TextBack}, {}}}};

const char* const DXPT_Notice::kTooLongText = "  公告内容过长.";

// The page keeps a reference to the kind, not a copy, so the kind must outlive it; kForced and
// kNormal are static objects and do.
DXPT_Notice::DXPT_Notice(const Kind& kind) : ModulePage(*kind.tpl), m_kind(kind) {
    SetLook({.paper = true, .outlined = {kind.contentId, kind.remarkId}});
    // The pickers start from the current time, which stays in place if a loaded record has no
    // readable start or end.
    const QDateTime now = Clock::Now();
    m_startDate = m_startTime = m_endDate = m_endTime = now;
}

DXPT_Notice::~DXPT_Notice() = default;

// Serves both directions: UpdateData(TRUE) brings the controls into the members and
// UpdateData(FALSE) puts the members into the controls. The two boxes are only bound here; their
// values go through ShowLoadedValue and ValueToSave. The position box is bound on the forced page
// alone, since the normal template has no such control.
void DXPT_Notice::DoDataExchange(DataExchange& dx) {
    if (IsForced()) DDX_Control(dx, m_kind.positionId, m_position);
    DDX_Control(dx, m_kind.speedId, m_speed);
    DDX_Text(dx, m_kind.contentId, m_content);
    DDX_Text(dx, m_kind.remarkId, m_remark);
    DDX_DateTimeCtrl(dx, IDC_START_DATE, m_startDate);
    DDX_DateTimeCtrl(dx, IDC_START_TIME, m_startTime);
    DDX_DateTimeCtrl(dx, IDC_END_DATE, m_endDate);
    DDX_DateTimeCtrl(dx, m_kind.endTimeId, m_endTime);
    DDX_Check(dx, IDC_SCROLL, m_scroll);
}

BOOL DXPT_Notice::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    if (IsForced()) FillChoices(m_position, kPositions);
    FillChoices(m_speed, kSpeeds);
    // The edit takes the font with the first record.
    m_contentFont.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
    return TRUE;
}

BOOL DXPT_Notice::RefreshPage() {
    // Only sends the question; the record comes later through OnReply under the same code.
    SendSimple(m_kind.loadCode);
    return TRUE;
}

void DXPT_Notice::OnReply(uint32_t code, const uint8_t* data, int length) {
    // The two kinds have different codes, so each page answers to its own pair and ignores the
    // rest.
    if (code == m_kind.loadCode) OnNoticeData(data, length);
    else if (code == m_kind.saveCode) OnSaveResult(data, length);
}

// --- loading -------------------------------------------------------------------------------

void DXPT_Notice::ApplyContentFont(const LOGFONT& lf) {
    // The old font is released first because the same Font object is filled again. The caller's lf
    // must therefore be a copy, as GetLogFont gives, and not depend on the font being deleted.
    m_contentFont.DeleteObject();
    m_contentFont.CreateFontIndirect(lf);
    if (Wnd* content = GetDlgItem(m_kind.contentId)) content->SetFont(&m_contentFont, TRUE);
}

void DXPT_Notice::OnNoticeData(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    // If the result has several rows, the last one is the record.
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        // No announcement: the forced page's colours and values go back to the defaults; what
        // the controls show stays until the user changes it.
        if (IsForced()) m_record.Reset();
        return;
    }
    // value() yields an empty cell for an index past the end, so a short row does not read out of
    // range.
    auto cell = [&](int i) { return cells.value(i); };
    if (IsForced()) ShowLoadedValue(m_position, cell(2));
    // The forced page reads all cells; the normal page leaves out the band cells, as it can
    // neither show nor edit that colour.
    m_record.FromRow(cells, IsForced() ? NoticeRecord::Cells::All : NoticeRecord::Cells::WithoutBand);
    m_content = cell(10);
    m_scroll = m_record.scroll ? 1 : 0;
    ShowLoadedValue(m_speed, cell(12));
    // One server time feeds two pickers. A start at 08:30 becomes that day at midnight for the
    // date picker and 08:30 on a fixed filler day for the time picker. SaveNotice takes the date
    // of the first and the time of the second, so the filler parts are not sent. An unreadable
    // cell leaves the earlier values.
    if (const auto start = ServerDateTime::Read(cell(13))) {
        m_startDate = QDateTime(start->date(), QTime(0, 0, 0));
        m_startTime = QDateTime(QDate(1899, 12, 30), start->time());
    }
    if (const auto end = ServerDateTime::Read(cell(14))) {
        m_endDate = QDateTime(end->date(), QTime(0, 0, 0));
        m_endTime = QDateTime(QDate(1899, 12, 30), end->time());
    }
    Font font;
    // The weight is reduced to bold or normal: 700 stays 700, and any other value, such as 600,
    // becomes 400. Creating a font and reading it back turns the record's fields into the LOGFONT
    // that ApplyContentFont takes.
    font.CreateFont(m_record.height, 0, 0, 0, m_record.weight == 700 ? 700 : 400, BYTE(m_record.italic != 0), 0, 0, 0,
                    0, 0, 0, 0, m_record.face);
    LOGFONT lf;
    font.GetLogFont(&lf);
    ApplyContentFont(lf);
    // Must follow the assignments above, or the controls would show the old members. The remark is
    // not read from the record, so it keeps the value of the last exchange.
    UpdateData(FALSE);
    // The colour swatches are painted with the background, so new colours show only after a
    // repaint.
    Invalidate();
}

// --- saving --------------------------------------------------------------------------------

void DXPT_Notice::SaveNotice() {
    UpdateData(TRUE);
    // The normal page sends 0 here, which keeps the number and order of the parameters the same
    // for both kinds.
    int position = 0;
    if (IsForced()) {
        const std::optional<int> chosen = ValueToSave(m_position);
        if (!chosen) return;
        position = *chosen;
    }
    LOGFONT lf;
    // The font comes from m_contentFont and not from m_record, because ChooseFont changes only the
    // former; the colours below come from m_record, where ChooseColour puts them.
    m_contentFont.GetLogFont(&lf);
    const std::optional<int> speed = ValueToSave(m_speed);
    if (!speed) return;

    RequestBlock block = Request(m_kind.saveCode);
    // The parameters carry no names, so their order is the meaning; a new one in the middle would
    // shift those after it.
    block.AddInt(position);
    block.AddInt(int(m_record.bandColor));
    block.AddInt(int(m_record.textColor));
    block.AddInt(int(m_record.textBkColor));
    block.AddInt(lf.lfHeight);
    block.AddInt(lf.lfWeight);
    block.AddParam(lf.lfItalic ? "1" : "0");
    // The face name goes into a quoted SQL text, so a quote inside it has to be doubled or it
    // would end the text early.
    block.AddParam('\'' + SqlLiteral::DoubleQuotes(QByteArray(lf.lfFaceName)) + '\'');
    block.AddParam(SqlQuoteMemo(m_content));
    block.AddParam(m_scroll ? "1" : "0");
    block.AddInt(*speed);
    block.AddParam(SqlLiteral::DateTime(m_startDate.date(), m_startTime.time()));
    block.AddParam(SqlLiteral::DateTime(m_endDate.date(), m_endTime.time()));
    block.AddParam(EmployeeText());
    block.AddParam(SqlQuote(m_remark));
    block.AddParam("1");
    // The content's quotes, doubled, can make the record longer than one request: say so
    // rather than lose the save on the way. The page keeps its edits.
    if (block.Size() > RequestBlock::kMaxSize) {
        ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooLongText));
        return;
    }
    Send(block);
}

void DXPT_Notice::OnSaveResult(const uint8_t* data, int length) {
    // Cell 0 is not read: whatever the server answers, the page shows it and loads again.
    if (ShowOutcome(data, length).hasRow) RefreshPage();
}

// --- choosers ------------------------------------------------------------------------------

COLORREF& DXPT_Notice::RecordColour(Colour colour) {
    // Returns a reference so that one switch serves both reading and changing a colour. Text
    // leaves the switch for the common return, which gives the function a result for any value.
    switch (colour) {
    case Colour::Band: return m_record.bandColor;
    case Colour::TextBack: return m_record.textBkColor;
    case Colour::Text: break;
    }
    return m_record.textColor;
}

void DXPT_Notice::ChooseColour(Colour colour) {
    // The dialog works on a copy, so a cancel leaves the record's colour untouched.
    COLORREF chosen = RecordColour(colour);
    int result = IDCANCEL;
    {
        // The inner block ends the hold as soon as the dialog closes, before the record changes
        // and the page repaints.
        ModalFlagHold hold;
        result = ColorDialog::Choose(this, chosen);
    }
    if (result == IDOK) RecordColour(colour) = chosen;
    Invalidate();
}

void DXPT_Notice::ChooseFont() {
    LOGFONT lf;
    m_contentFont.GetLogFont(&lf);
    // The chooser wants a colour as well, but the text colour has its own button here, so the
    // result is dropped.
    COLORREF unused = 0;
    int result = IDCANCEL;
    {
        ModalFlagHold hold;
        result = ChatFontDialog::Choose(this, lf, unused, ChatFontDialog::Steps::FontOnly);
    }
    // The new font shows in the content box at once but reaches the server only with the next
    // save.
    if (result == IDOK) ApplyContentFont(lf);
    Invalidate();
}

// --- controls and painting -----------------------------------------------------------------

BOOL DXPT_Notice::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return ModulePage::OnCommand(id, code);
    if (id == m_kind.saveId) {
        SaveNotice();
        return TRUE;
    }
    if (id == m_kind.fontId) {
        ChooseFont();
        return TRUE;
    }
    for (const ColourButton& button : m_kind.colours) {
        // The test for 0 keeps an unused entry from matching a command whose id is 0.
        if (button.buttonId != 0 && id == button.buttonId) {
            ChooseColour(button.colour);
            return TRUE;
        }
    }
    return ModulePage::OnCommand(id, code);
}

BOOL DXPT_Notice::OnEraseBkgnd(Dc& dc) {
    // The base paints first; the swatches go on top of its background and would be covered in the
    // other order.
    ModulePage::OnEraseBkgnd(dc);
    for (const ColourButton& button : m_kind.colours) {
        if (button.swatchId == 0 || !GetDlgItem(button.swatchId)) continue;
        // The colour is read from the record at each painting, so changing the record and calling
        // Invalidate is enough to update a swatch.
        dc.FillSolidRect(SkinDialog::ChildRect(*this, button.swatchId), RecordColour(button.colour));
    }
    return TRUE;
}

void DXPT_Notice::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A size message can arrive while the window is still being made, before its controls exist,
    // or with an empty area when it is minimised.
    if (cx <= 0 || cy <= 0 || !GetDlgItem(kHeadingId) || !GetDlgItem(m_kind.contentId)) return;
    StretchToMargins(m_kind.contentId, true, false, cx, cy);
    Invalidate();
}
