/*
 * Holds the chat settings in members while the dialog is open: fonts and colours change there as
 * the user picks them, and the two shields live in their check boxes until OnOK fetches them.
 * LoadSettings fills the members on opening, and SaveSettings gathers them into one Values for the
 * file. The font samples are not controls but are painted with the background, so a changed font
 * or colour shows only after an Invalidate.
 */
#include "Comm_ChatSet.h"

#include "BitmapButton.h"
#include "ChatFontDialog.h"
#include "DataExchange.h"
#include "Dc.h"
#include "GbkText.h"
#include "SkinPainter.h"

namespace {

constexpr char kChatSetTitle[] = "聊天设置:";
// The four ids must stay consecutive and in slot order: OnCommand takes id - kFirstSet as the slot
// (1005 gives slot 2), and the painting finds the button again as kFirstSet + k.
constexpr int kFirstSet = 1003;  // 1003..1006: "设置" of slot 0..3
constexpr int kShieldNormal = 1022;
constexpr int kShieldPrivate = 1059;
constexpr int kSave = 1007;
constexpr int kCancel = 1008;
constexpr int kClose = 1009;

constexpr DlgItemTemplate kChatSetItems[] = {
    {1000, CtlKind::Static, "管理员字体：", WS_VISIBLE | SS_RIGHT, 20, 36, 70, 10},
    {1011, CtlKind::Static, "普通聊天字体：", WS_VISIBLE | SS_RIGHT, 20, 58, 70, 10},
    {1028, CtlKind::Static, "我对他人说话：", WS_VISIBLE | SS_RIGHT, 20, 80, 70, 10},
    {1029, CtlKind::Static, "他人对我说话：", WS_VISIBLE | SS_RIGHT, 20, 102, 70, 10},
    {1003, CtlKind::Button, "设置", WS_VISIBLE | WS_TABSTOP, 96, 34, 40, 14},
    {1004, CtlKind::Button, "设置", WS_VISIBLE | WS_TABSTOP, 96, 56, 40, 14},
    {1005, CtlKind::Button, "设置", WS_VISIBLE | WS_TABSTOP, 96, 78, 40, 14},
    {1006, CtlKind::Button, "设置", WS_VISIBLE | WS_TABSTOP, 96, 100, 40, 14},
    {kShieldNormal, CtlKind::Button, "屏蔽普通聊天", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 20, 124, 80, 12},
    {kShieldPrivate, CtlKind::Button, "屏蔽私聊", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 120, 124, 80, 12},
    {kSave, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 146, 50, 14},
    {kCancel, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 208, 146, 50, 14},
    {kClose, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 244, 11, 13, 13},
};

}  // namespace

const DialogTemplate Comm_ChatSet::kTemplate{295, WS_POPUP, "宋体", 9, 0, 0, 268, 170, "", PackedItems<kChatSetItems>};

Comm_ChatSet::Comm_ChatSet(Wnd* parent) : Dialog(kTemplate, parent) {}

Comm_ChatSet::~Comm_ChatSet() = default;

void Comm_ChatSet::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Check(dx, kShieldNormal, m_shieldNormal);
    DDX_Check(dx, kShieldPrivate, m_shieldPrivate);
}

// Stops with FALSE at the first font that cannot be made; the slots before it are then already
// replaced, while the check boxes are not yet touched. Each font is released first, so that a
// second call can fill the same slots again.
BOOL Comm_ChatSet::LoadSettings() {
    const ChatSettings::Values v = ChatSettings::Read();
    for (int k = 0; k < ChatSettings::kSlots; ++k) {
        m_fonts[size_t(k)].DeleteObject();
        if (!ChatSettings::MakeFont(m_fonts[size_t(k)], v.fonts[size_t(k)])) return FALSE;
        m_colors[size_t(k)] = v.colors[size_t(k)];
    }
    // The shields become check states because DDX_Check exchanges integers; they must be set
    // before UpdateData(FALSE) carries them to the boxes.
    m_shieldNormal = v.shieldNormal ? BST_CHECKED : BST_UNCHECKED;
    m_shieldPrivate = v.shieldPrivate ? BST_CHECKED : BST_UNCHECKED;
    UpdateData(FALSE);
    Invalidate(TRUE);
    return TRUE;
}

// Reads each LOGFONT back from the font object that also draws the sample, so the file gets what
// the user saw. The shields are taken from the members as they stand, so the caller must run
// UpdateData(TRUE) first.
BOOL Comm_ChatSet::SaveSettings() {
    ChatSettings::Values v;
    for (int k = 0; k < ChatSettings::kSlots; ++k) {
        m_fonts[size_t(k)].GetLogFont(&v.fonts[size_t(k)]);
        v.colors[size_t(k)] = m_colors[size_t(k)];
    }
    v.shieldNormal = m_shieldNormal != 0;
    v.shieldPrivate = m_shieldPrivate != 0;
    ChatSettings::Write(v);
    return TRUE;
}

BOOL Comm_ChatSet::OnInitDialog() {
    Dialog::OnInitDialog();
    m_close = std::make_unique<BitmapButton>();
    // Without its picture or its control the close button cannot work, so the dialog ends as if
    // cancelled; a font that fails to load below has the same result.
    if (!m_close->LoadStateBitmap("IDB_BTN_DLG_SIMPLE") || !m_close->SubclassDlgItem(kClose, this)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_close->ShowWindow(SW_SHOW);
    if (!LoadSettings()) EndDialog(IDCANCEL);
    return TRUE;
}

void Comm_ChatSet::OnOK() {
    UpdateData(TRUE);
    if (SaveSettings()) EndDialog(IDOK);
}

// The buttons for saving and cancelling have ids of their own instead of IDOK and IDCANCEL, so
// their clicks are led to OnOK and OnCancel here.
BOOL Comm_ChatSet::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id >= kFirstSet && id < kFirstSet + ChatSettings::kSlots) {
            ChooseFont(id - kFirstSet);
            return TRUE;
        }
        if (id == kSave) {
            OnOK();
            return TRUE;
        }
        if (id == kCancel || id == kClose) {
            OnCancel();
            return TRUE;
        }
    }
    return Dialog::OnCommand(id, code);
}

// The font dialog works on local copies, so leaving it without IDOK keeps the slot's font and
// colour. An accepted choice changes only the members.
void Comm_ChatSet::ChooseFont(int slot) {
    LOGFONT lf;
    m_fonts[size_t(slot)].GetLogFont(&lf);
    COLORREF color = m_colors[size_t(slot)];
    if (ChatFontDialog::Choose(this, lf, color) == IDOK) {
        m_colors[size_t(slot)] = color;
        m_fonts[size_t(slot)].DeleteObject();
        ChatSettings::MakeFont(m_fonts[size_t(slot)], lf);
    }
    Invalidate(TRUE);
}

QByteArray Comm_ChatSet::PopUpTitle() const { return GbkText::FromUtf8(kChatSetTitle); }

BOOL Comm_ChatSet::OnEraseBkgnd(Dc& dc) {
    SkinPainter::PaintDialogFrame(dc, this, GbkText::FromUtf8(kChatSetTitle));
    const COLORREF oldColor = dc.GetTextColor();
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    for (int k = 0; k < ChatSettings::kSlots; ++k) {
        Wnd* button = GetDlgItem(kFirstSet + k);
        if (!button || m_fonts[size_t(k)].IsNull()) continue;
        // The sample takes a rectangle of the button's size directly to its right: a button from x
        // 140 to 200 puts it at 200 to 260. DT_NOCLIP lets a large font run beyond that.
        Rect r = button->GetWindowRect();
        ScreenToClient(&r);
        r.OffsetRect(r.Width(), 0);
        const Font* old = dc.SelectObject(&m_fonts[size_t(k)]);
        dc.SetTextColor(m_colors[size_t(k)]);
        dc.DrawTextW(QStringLiteral("演示"), &r, DT_CENTER | DT_TOP | DT_NOPREFIX | DT_NOCLIP);
        // The previous font goes back in each round, so the device context does not keep a member
        // font that ChooseFont may delete later.
        dc.SelectObject(old);
    }
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
    return TRUE;
}
