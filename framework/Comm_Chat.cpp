/*
 * Runs the chat pane: it lays out and paints the window, sends typed lines and shows the ones that
 * arrive. A typed line goes through SendChatMessage to the connection; broadcasts come in as
 * WM_NET_BROADCAST, and OnBroadcast hands them by inner code to OnChatSay or OnChatEcho, which
 * both write through AppendChatLine. A private line is answered with a receipt, and that receipt
 * is what shows the line in its author's own window. The look and the shields come from
 * Settings(), which OnInitDialog must load before lines are shown.
 */
#include "Comm_Chat.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "ChatSettings.h"
#include "Comm_ChatSet.h"
#include "Comm_Emotion.h"
#include "ComboBox.h"
#include "CRuntime.h"
#include "Dc.h"
#include "EmotionSheet.h"
#include "GbkText.h"
#include "ModalFlagHold.h"
#include "ImageDataObject.h"
#include "NetClient.h"
#include "RichEdit.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"
#include "Static.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTitle = 1000;
constexpr int kHistory = 1123;
constexpr int kToLabel = 1011;
constexpr int kAddressee = 1014;
constexpr int kSayLabel = 1028;
constexpr int kInput = 1012;
constexpr int kSend = 1003;
constexpr int kEmotion = 1004;
constexpr int kSetup = 1005;
constexpr int kXlb = 1006;
constexpr WPARAM kScrollBottom = 7;  // SB_BOTTOM

constexpr DlgItemTemplate kChatItems[] = {
    {kTitle, CtlKind::Static, "", SS_LEFT, 2, 0, 235, 15},
    {kHistory, CtlKind::RichEdit, "",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 2, 17, 235, 115},
    {kToLabel, CtlKind::Static, "对", WS_VISIBLE | SS_LEFT, 2, 136, 12, 10},
    {kAddressee, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 16, 134,
     100, 100},
    {kSayLabel, CtlKind::Static, "说:", WS_VISIBLE | SS_LEFT, 2, 151, 14, 10},
    {kInput, CtlKind::ComboBox, "你好\n再见", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
     16, 149, 221, 100},
    // The buttons keep their left edges in the narrow pane: all four fit in its default width.
    {kEmotion, CtlKind::Button, "", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 2, 166, 16, 15},
    {kSetup, CtlKind::Button, "", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 20, 166, 16, 15},
    {kXlb, CtlKind::Button, "", WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, 38, 166, 16, 15},
    {kSend, CtlKind::Button, "", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 80, 166, 35, 15},
};


// Kept as GBK because it is compared byte for byte with names out of chat messages, which are GBK
// too.
const QByteArray& AdminName() {
    static const QByteArray name = GbkText::FromUtf8("系统管理员");
    return name;
}

// "[%s]对[%s]说: %s\r\n"
QByteArray ChatLine(const QByteArray& who, const QByteArray& to, const QByteArray& text) {
    static const QByteArray said = GbkText::FromUtf8("]对[");
    static const QByteArray say = GbkText::FromUtf8("]说: ");
    return "[" + who + said + to + say + text + "\r\n";
}

}  // namespace

const DialogTemplate Comm_Chat::kTemplate{135, WS_CHILD, "宋体", 9, 0, 0, 239, 182, "", PackedItems<kChatItems>};

Comm_Chat::Comm_Chat(Wnd* parent) : Dialog(kTemplate, parent) {}

Comm_Chat::~Comm_Chat() {
    // The window has to go while the subclassed boxes, buttons and the title font still exist;
    // they are members and are destroyed right after this body.
    if (IsCreated()) DestroyWindow();
}

// A name set on this pane goes before the application's user. Connection() and Settings() follow
// the same pattern, each with its own member first. Without an application the name is empty and
// the connection null, which SendChatMessage checks for.
QByteArray Comm_Chat::UserName() const {
    if (m_userNameSet) return m_userName;
    App* app = AfxGetApp();
    return app ? app->User().Name() : QByteArray();
}

NetClient* Comm_Chat::Connection() const {
    if (m_net) return m_net;
    App* app = AfxGetApp();
    return app ? &app->Net() : nullptr;
}

ChatSettings& Comm_Chat::Settings() const { return m_settings ? *m_settings : ChatSettings::Shared(); }

RichEdit* Comm_Chat::History() const { return GetDlgItemAs<RichEdit>(kHistory); }
ComboBox* Comm_Chat::AddresseeBox() const { return GetDlgItemAs<ComboBox>(kAddressee); }
ComboBox* Comm_Chat::InputBox() const { return GetDlgItemAs<ComboBox>(kInput); }

void Comm_Chat::DoDataExchange(DataExchange& dx) { Dialog::DoDataExchange(dx); }

BOOL Comm_Chat::SetUp() {
    // The two arrays run in parallel, and their order also fixes the indexes of m_buttons: the
    // tooltips below count on 0 being send, 1 emoticon and 2 setup.
    static const char* const kStrips[4] = {"IDB_CHAT_SEND", "IDB_CHAT_EMOTION", "IDB_CHAT_SETUP", "IDB_CHAT_XLB"};
    static const int kIds[4] = {kSend, kEmotion, kSetup, kXlb};
    if (!History()) return FALSE;
    const QImage comboButton = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    if (!m_input.SubclassDlgItem(kInput, this) || !m_addressee.SubclassDlgItem(kAddressee, this)) return FALSE;
    m_input.SetButtonBitmap(comboButton);
    m_addressee.SetButtonBitmap(comboButton);
    for (int i = 0; i < 4; ++i) {
        if (!m_buttons[i].LoadStateBitmap(kStrips[i])) return FALSE;
        if (!m_buttons[i].SubclassDlgItem(kIds[i], this)) return FALSE;
        m_buttons[i].ShowWindow(SW_SHOW);
    }
    m_titleFont.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
    // A tooltip that cannot be created does not fail the set-up; the pane then works without
    // hints.
    if (m_toolTip.Create(this)) {
        m_toolTip.Activate(TRUE);
        m_toolTip.AddTool(&m_buttons[0], GbkText::FromUtf8("发送"));
        m_toolTip.AddTool(&m_buttons[1], GbkText::FromUtf8("插入表情"));
        m_toolTip.AddTool(&m_buttons[2], GbkText::FromUtf8("设置"));
        m_toolTip.SetDelayTime(TTDT_AUTOMATIC, 150);
    }
    return TRUE;
}

BOOL Comm_Chat::OnInitDialog() {
    Dialog::OnInitDialog();
    // The settings are loaded only once the controls are ready, and a failure of either one ends
    // the dialog.
    if (!SetUp() || !Settings().Load()) {
        // Cancelled: the window goes, so that the pane sees the failure.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL Comm_Chat::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN) {
        // Escape is swallowed here so that the base dialog does not get to act on it; Return is
        // taken in the same way and sends the line instead.
        if (msg.wParam == VK_ESCAPE) return TRUE;
        if (msg.wParam == VK_RETURN) {
            OnSend();
            return TRUE;
        }
    }
    return Dialog::PreTranslateMessage(msg);
}

LRESULT Comm_Chat::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_BROADCAST) {
        // wParam carries the address of the body, starting with the inner code, and lParam its
        // length in bytes.
        OnBroadcast(reinterpret_cast<const uint8_t*>(wParam), int(lParam));
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

BOOL Comm_Chat::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case kSend: OnSend(); return TRUE;
        case kEmotion: OnEmoticon(); return TRUE;
        case kSetup: OnChatSettings(); return TRUE;
        default: break;
        }
    }
    return Dialog::OnCommand(id, code);
}

void Comm_Chat::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    RichEdit* history = History();
    Wnd* input = GetDlgItem(kInput);
    Wnd* addressee = GetDlgItem(kAddressee);
    Wnd* buttons[4] = {GetDlgItem(kSend), GetDlgItem(kEmotion), GetDlgItem(kSetup), GetDlgItem(kXlb)};
    Wnd* title = GetDlgItem(kTitle);
    // A size message can come before the controls exist, so the layout waits until all the ones it
    // depends on are there.
    if (!history || !input || !addressee || !title) return;
    for (Wnd* b : buttons) {
        if (!b) return;
    }
    auto rectOf = [this](Wnd* w) {
        Rect r = w->GetWindowRect();
        ScreenToClient(&r);
        return r;
    };
    const Rect s = rectOf(title);
    // The title's left edge serves as the margin on both sides: with 4 and a pane 300 wide, the
    // history becomes 292 wide.
    const int m = s.left;
    title->MoveWindow(s.left, s.top, cx - m - s.left, s.Height(), FALSE);
    Rect h = rectOf(history);
    history->MoveWindow(m, h.top, cx - 2 * m, h.Height(), FALSE);
    Rect in = rectOf(input);
    in.right = cx - m;
    input->MoveWindow(in.left, in.top, in.Width(), in.Height(), FALSE);
    // Above this height the rows are stacked from the bottom up, each one placed from the top of
    // the row below. With cy 400, buttons 24 high and boxes 20 high, the buttons start at 374, the
    // input at 352 and the addressee at 330, and the history ends at 328. In a lower pane only the
    // widths set above change.
    if (cy > 120) {
        const int buttonTop = cy - 2 - rectOf(buttons[0]).Height();
        for (Wnd* b : buttons) {
            const Rect r = rectOf(b);
            b->MoveWindow(r.left, buttonTop, r.Width(), cy - 2 - buttonTop, FALSE);
        }
        if (Wnd* say = GetDlgItem(kSayLabel)) {
            const Rect r = rectOf(say);
            say->MoveWindow(r.left, buttonTop - 3 - r.Height(), r.Width(), r.Height(), FALSE);
        }
        const int inputTop = buttonTop - 2 - in.Height();
        input->MoveWindow(in.left, inputTop, in.Width(), in.Height(), FALSE);
        int addresseeTop = inputTop;
        if (Wnd* to = GetDlgItem(kToLabel)) {
            const Rect r = rectOf(to);
            to->MoveWindow(r.left, inputTop - 2 - r.Height(), r.Width(), r.Height(), FALSE);
        }
        const Rect a = rectOf(addressee);
        addresseeTop = inputTop - 2 - a.Height();
        addressee->MoveWindow(a.left, addresseeTop, a.Width(), a.Height(), FALSE);
        const int top = s.Height() + 2;
        // The history takes what is left between title and addressee; the clamp keeps its height
        // from going negative when the rows below need all the space.
        history->MoveWindow(m, top, cx - 2 * m, std::max(0, addresseeTop - 2 - top), FALSE);
    }
    // The moves above pass FALSE for repainting, so the whole pane is redrawn once, here.
    Invalidate(TRUE);
}

BOOL Comm_Chat::OnEraseBkgnd(Dc& dc) {
    const Rect client = GetClientRect();
    dc.FillSolidRect(client, RGB(255, 255, 255));
    Wnd* title = GetDlgItem(kTitle);
    if (title) {
        Rect s = title->GetWindowRect();
        ScreenToClient(&s);
        const QImage l = SkinLibrary::Bitmap("IDB_TREE_ITEM_L");
        const QImage mid = SkinLibrary::Bitmap("IDB_TREE_ITEM_M");
        const QImage r = SkinLibrary::Bitmap("IDB_TREE_ITEM_R");
        if (l.isNull() || mid.isNull() || r.isNull()) return FALSE;
        dc.BitBlt(s.left, s.top, l.width(), l.height(), l, 0, 0);
        // The extra tile covers the remainder of the division. For a title 235 wide with caps of 5
        // and a middle of 10, 225 / 10 + 1 gives 23 tiles reaching from 5 to 235; the right cap is
        // drawn afterwards and covers the overhang. The width test avoids a division by zero.
        const int n = mid.width() > 0 ? (s.Width() - l.width() - r.width()) / mid.width() + 1 : 0;
        for (int i = 0; i < n; ++i) {
            dc.BitBlt(s.left + l.width() + i * mid.width(), s.top, mid.width(), mid.height(), mid, 0, 0);
        }
        dc.BitBlt(s.right - r.width(), s.top, r.width(), r.height(), r, 0, 0);
        const Font* old = dc.SelectObject(&m_titleFont);
        dc.SetTextColor(0x131313);
        dc.SetBkMode(TRANSPARENT);
        Rect text = s;
        text.top += 4;
        dc.DrawTextW(QStringLiteral("聊天室"), &text, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        // The earlier font goes back so that the caller's Dc is not left holding m_titleFont.
        dc.SelectObject(old);
    }
    if (RichEdit* history = History()) {
        Rect h = history->GetWindowRect();
        ScreenToClient(&h);
        // The frame lies one pixel outside the control, where the history does not paint over it.
        // Qt's one-pixel outline is one pixel larger than the given size, hence the - 1 in both
        // directions below.
        h.InflateRect(1, 1);
        if (QPainter* p = dc.Painter()) {
            p->setPen(QColor(0xA9, 0xA9, 0xA9));
            p->setBrush(Qt::NoBrush);
            p->drawRect(h.left, h.top, h.Width() - 1, h.Height() - 1);
        }
    }
    return TRUE;
}

// --- sending ----------------------------------------------------------------------------

void Comm_Chat::OnSend() {
    ComboBox* input = InputBox();
    ComboBox* addressee = AddresseeBox();
    if (!input || !addressee) return;
    const QByteArray typed = input->GetWindowText();
    if (typed.isEmpty()) return;
    const QByteArray text = ClipTextLong(typed);
    // Blanks around the addressee are trimmed because the receivers compare the name exactly; an
    // empty one addresses everybody.
    SendChatMessage(text, UserName(), CRuntime::TrimBlanks(addressee->GetWindowText()), wire::MSG_CHAT_SAY);
    input->SetWindowText(QByteArray());
}

int Comm_Chat::SendChatMessage(const QByteArray& text, const QByteArray& sender, const QByteArray& addressee,
                               uint32_t innerCode) {
    NetClient* net = Connection();
    if (!net || !net->IsConnected()) return 1;
    QByteArray payload = ChatMessage(innerCode, text, sender, addressee).Payload(GetSafeHwnd());
    // The payload is scrambled in place with the connection's mask as the last step before
    // sending, since Payload hands it over in plain form.
    wire::Scramble(reinterpret_cast<uint8_t*>(payload.data()), size_t(payload.size()), net->ScrambleMask());
    net->Send(payload.constData(), int(payload.size()));
    return 1;
}

// --- receiving --------------------------------------------------------------------------

int Comm_Chat::OnBroadcast(const uint8_t* body, int length) {
    // The inner code needs four bytes, so a shorter body is dropped before it is read.
    if (!body || length < 4) return 0;
    const uint32_t code = wire::ReadU32(body);
    switch (code) {
    case wire::MSG_CHAT_SAY: return OnChatSay(body + 4, length - 4, true);
    // The copy for a further module window is shown like the first but never answered, so that
    // several open windows do not each send a receipt for one line.
    case wire::MSG_CHAT_SAY_COPY: return OnChatSay(body + 4, length - 4, false);
    case wire::MSG_CHAT_ECHO: return OnChatEcho(body + 4, length - 4);
    default: return 0;
    }
}

void Comm_Chat::RememberSender(const QByteArray& sender) {
    ComboBox* box = AddresseeBox();
    if (!box || sender == UserName()) return;
    // A sender that the search finds in the list stays where it is; nothing is moved to the top.
    if (box->FindString(-1, sender) != CB_ERR) return;
    QList<QByteArray> entries;
    entries.append(sender);
    // A new sender goes first and the older entries follow in their order; once kMaxAddressees is
    // reached, the last one falls out.
    for (int i = 0; i < box->GetCount() && entries.size() < kMaxAddressees; ++i) entries.append(box->GetLBText(i));
    // The addressee the user typed or chose stays through the rebuild.
    const QByteArray addressee = box->GetWindowText();
    box->ResetContent();
    for (const QByteArray& e : entries) box->AddString(e);
    box->SetWindowText(addressee);
}

BOOL Comm_Chat::OnChatSay(const uint8_t* cells, int length, bool primary) {
    const auto m = ChatMessage::ParseCells(wire::MSG_CHAT_SAY, cells, length);
    if (!m) return 0;
    const QByteArray me = UserName();
    RememberSender(m->sender);
    const QByteArray shownSender = m->sender == me ? GbkText::FromUtf8("我") : m->sender;
    bool toMe;
    QByteArray shownAddressee;
    if (m->addressee == me) {
        toMe = true;
        shownAddressee = GbkText::FromUtf8("我");
    } else if (m->addressee.isEmpty()) {
        toMe = false;
        shownAddressee = GbkText::FromUtf8("所有人");
    } else {
        // The user's own private line to a colleague ends here as well: it appears only when the
        // colleague's receipt reaches OnChatEcho.
        return 1;  // a private line between others
    }
    int style = toMe ? StyleToMe : StyleEveryone;
    // The administrator's style replaces the other two, and AppendChatLine tests the shields only
    // for those, so these lines are shown even with both shields on.
    if (shownSender == AdminName()) style = StyleAdmin;
    AppendChatLine(style, ChatLine(shownSender, shownAddressee, m->text));
    // Only the user's own line empties the input: a colleague's line leaves what is typed.
    if (ComboBox* input = InputBox(); input && m->sender == me) input->SetWindowText(QByteArray());
    // When A writes "hi" to B, B's client shows it and answers with sender A and addressee B
    // unchanged. A's client finds its own name as the sender and shows the line as its own. With
    // the private shield on, the receipt carries a notice in place of the text, except towards the
    // administrator.
    if (toMe && primary) {
        const QByteArray text =
            Settings().ShieldPrivate() && m->sender != AdminName() ? GbkText::FromUtf8("[对方已屏蔽私聊!]") : m->text;
        SendChatMessage(text, shownSender, m->addressee, wire::MSG_CHAT_ECHO);
    }
    return 1;
}

BOOL Comm_Chat::OnChatEcho(const uint8_t* cells, int length) {
    const auto m = ChatMessage::ParseCells(wire::MSG_CHAT_ECHO, cells, length);
    if (!m) return 0;
    // The sender of a receipt is the author of the original line, not the client that answered;
    // receipts for other authors count as handled but are not shown.
    if (m->sender == UserName()) {
        AppendChatLine(StyleMyReceipt, ChatLine(GbkText::FromUtf8("我"), m->addressee, m->text));
        if (ComboBox* input = InputBox()) input->SetWindowText(QByteArray());
    }
    return 1;
}

// --- showing ----------------------------------------------------------------------------

// The caret stays where the last insertion left it, at the end, in the line's format.
void Comm_Chat::WriteText(const QByteArray& gbk) {
    if (gbk.isEmpty()) return;
    History()->ReplaceSel(gbk);
}

void Comm_Chat::AppendChatLine(int style, const QByteArray& line) {
    RichEdit* history = History();
    // Styles run from 1 to 4 and the settings slots from 0 to 3, so this check also keeps the slot
    // index within the arrays.
    if (!history || style < 1 || style > 4) return;
    ChatSettings& settings = Settings();
    if (style == StyleEveryone && settings.ShieldNormal()) return;
    if (style == StyleToMe && settings.ShieldPrivate()) return;
    const int slot = style - 1;

    CHARFORMAT cf;
    history->GetDefaultCharFormat(cf);
    LOGFONT lf;
    if (settings.SlotFont(slot).GetLogFont(&lf)) {
        cf.dwMask = CFM_ALL;
        cf.dwEffects = 0;
        std::memcpy(cf.szFaceName, lf.lfFaceName, sizeof(cf.szFaceName));
        cf.szFaceName[sizeof(cf.szFaceName) - 1] = '\0';
        // yHeight is in twips, and a pixel at 96 dpi is 15 of them: a height of 12 or -12 gives
        // 180, which is 9 points.
        cf.yHeight = std::abs(lf.lfHeight) * 15;
        cf.bCharSet = lf.lfCharSet;
        cf.bPitchAndFamily = lf.lfPitchAndFamily;
        if (lf.lfWeight == 700) cf.dwEffects |= CFE_BOLD;
        if (lf.lfItalic) cf.dwEffects |= CFE_ITALIC;
        if (lf.lfUnderline) cf.dwEffects |= CFE_UNDERLINE;
        if (lf.lfStrikeOut) cf.dwEffects |= CFE_STRIKEOUT;
    } else {
        // Without a readable font description only the colour is applied, and the text keeps its
        // present face and size.
        cf.dwMask = CFM_COLOR;
        cf.dwEffects = 0;
    }
    cf.crTextColor = settings.SlotColor(slot);
    // The format is set on the empty selection at the end before anything is inserted, so that the
    // new text takes it and earlier lines keep theirs.
    history->SetSel(-1, -1);
    history->SetSelectionCharFormat(cf);

    // Text between pictures goes in as one piece, so that a line break whose "\r" ended up in
    // the four characters after a slash and whose "\n" did not stays one line break.
    QByteArray text;
    int pos = 0;
    const int n = int(line.size());
    while (pos < n) {
        // Searching for the single byte is sound in GBK: the second byte of a double-byte
        // character is 0x40 or above, so 0x2F is never half of one.
        const int slash = int(line.indexOf('/', pos));
        if (slash < 0) {
            text += line.mid(pos);
            break;
        }
        text += line.mid(pos, slash - pos);
        // Up to four characters after the slash, never half a double-byte one.
        const int after = slash + 1;
        const int take = GbkText::BoundaryAtMost(line.constData() + after, n - after, 4);
        const QByteArray digits = line.mid(after, take);
        const int value = CRuntime::Atoi(digits);
        // An emoticon is a slash and four digits: in "a/1005b" the digits give 1005, which is cell
        // 5. "a" is written first, then the picture, and "b" is collected for the next piece.
        if (value >= 1000 && value <= 9999) {
            const QImage picture = InsertEmoticon(value - 1000);
            if (!picture.isNull()) {
                // The collected text has to go in before the picture, or the two would change
                // places.
                WriteText(text);
                text.clear();
                ImageDataObject::InsertBitmap(history, picture);
            }
        } else {
            text += digits;
        }
        pos = after + take;
    }
    WriteText(text);
    history->PostMessage(WM_VSCROLL, kScrollBottom, 0);
}

QImage Comm_Chat::InsertEmoticon(int cell) { return EmotionSheet::CellPicture(cell); }

// --- emoticons and settings -------------------------------------------------------------

void Comm_Chat::OnEmoticon() {
    const Size size = EmotionSheet::ReadPickerSize();
    // A size of -1 means there is no usable picker size, so the picker is not opened.
    if (size.cx == -1 || size.cy == -1) return;
    Wnd* button = GetDlgItem(kEmotion);
    if (!button) return;
    const Rect b = button->GetWindowRect();
    Comm_Emotion picker(this);
    // The picker's bottom edge meets the button's top: a button at 500 and a picker 200 high put
    // its top at 300.
    picker.m_placement = Rect{b.left, b.top - size.cy, b.left + size.cx, b.top};
    if (ModalFlagHold::DoModal(picker) != IDOK) return;
    ComboBox* input = InputBox();
    if (!input) return;
    input->SetWindowText(input->GetWindowText() + picker.m_result);
    input->SetFocus();
    if (QComboBox* box = input->QtCombo()) {
        if (QLineEdit* edit = box->lineEdit()) {
            // Without a selection and with the cursor at the end, the next key continues after the
            // inserted code instead of replacing the text.
            edit->deselect();
            edit->end(false);
        }
    }
}

void Comm_Chat::OnChatSettings() {
    Comm_ChatSet dialog(this);
    // Lines already shown keep their format; the reloaded fonts, colours and shields count from
    // the next AppendChatLine on. With the shared set, that holds for the other chat rooms too.
    if (ModalFlagHold::DoModal(dialog) == IDOK) Settings().Load();
}
