/*
 * Paints the bar's skin, welcome text and loading state, and fetches and shows two kinds of server
 * announcement: a forced one in an overlay band placed on the screen, and a normal one drawn over
 * the bar. The minute timer asks for the forced notice, its reply triggers the request for the
 * normal one, and the half-second timer keeps both moving. A paint takes skin and texts from a
 * kept picture where it can, draws them directly where it cannot, and then adds the normal notice.
 * The right end of the bar also serves as a grip that resizes the main window.
 */
#include "Dlg_StatusBar.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "Dc.h"
#include "Font.h"
#include "GbkText.h"
#include "NoticeOverlay.h"
#include "ResultSet.h"
#include "SkinLibrary.h"
#include "WireProtocol.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>

// A child window without controls; the main window lays it out.
const DialogTemplate Dlg_StatusBar::kTemplate{132, WS_CHILD, "宋体", 9, 0, 0, 400, 19, "", {}};

Dlg_StatusBar::Dlg_StatusBar(Wnd* parent) : Dialog(kTemplate, parent) { MarkOpaqueWhenCovered(); }

// The unique_ptr members need the complete NoticeOverlay and QRubberBand types to delete them, and
// both are known here.
Dlg_StatusBar::~Dlg_StatusBar() = default;

BOOL Dlg_StatusBar::OnInitDialog() {
    Dialog::OnInitDialog();
    // The first timer animates what is already there; the second asks the server again, so the
    // timer's first request goes out a minute after the bar is created.
    SetTimer(kDrawTimer, 500);
    SetTimer(kNoticeTimer, 60000);
    return TRUE;
}

BOOL Dlg_StatusBar::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}

// --- loading stack -------------------------------------------------------------------------

void Dlg_StatusBar::NotifyBusy(int flag) {
    Wnd* main = GetParent();
    if (!main) main = AfxGetMainWnd();
    // SendMessage returns only after the main window has handled the flag, so its busy state is up
    // to date when the caller goes on.
    if (main) ::SendMessage(main->GetSafeHwnd(), WM_BUSY, 0, LPARAM(flag));
}

// A page's chain pushes its next request before the reply that caused it is popped: the bar
// shows the same text throughout and is repainted only when the text changes.
void Dlg_StatusBar::PushLoading(const QByteArray& what) {
    // Converted once: every request pushes one.
    static const QByteArray head = GbkText::FromUtf8("正在加载 ");
    static const QByteArray tail = GbkText::FromUtf8(" ,请稍侯...");
    // The text is taken before the change and compared afterwards: a push of the same text onto
    // the stack costs no repaint, though the main window is still told.
    const QByteArray shown = StateText();
    m_loading.append(head + what + tail);
    NotifyBusy(1);
    if (StateText() != shown) Invalidate();
}

void Dlg_StatusBar::PopLoading() {
    const QByteArray shown = StateText();
    // A pop is not matched to a request, it takes the newest entry: with A and B on the stack, one
    // pop leaves A on show. Popping an empty stack changes nothing and reports idle again.
    if (!m_loading.isEmpty()) m_loading.removeLast();
    if (m_loading.isEmpty()) NotifyBusy(0);
    if (StateText() != shown) Invalidate();
}

void Dlg_StatusBar::ResetLoading() {
    m_loading.clear();
    NotifyBusy(0);
    Invalidate();
}

QByteArray Dlg_StatusBar::StateText() const {
    static const QByteArray ready = GbkText::FromUtf8("就绪");
    return m_loading.isEmpty() ? ready : m_loading.last();
}

QByteArray Dlg_StatusBar::WelcomeText() {
    const App* app = AfxGetApp();
    const int number = app ? app->User().number : -1;
    const QByteArray name = app ? app->User().Name() : QByteArray();
    static const QByteArray welcome = GbkText::FromUtf8("欢迎使用本系统,您的工号:");
    static const QByteArray named = GbkText::FromUtf8(",您的姓名:");
    return welcome + QByteArray::number(number) + named + name + ".";
}

// --- announcements -------------------------------------------------------------------------

LRESULT Dlg_StatusBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        const int length = int(lParam);
        if (!block || length < 4) return 0;
        // Both announcements come back through this one message and are told apart by the
        // four-byte code in front of the result table. Other codes are dropped.
        const uint32_t code = wire::ReadU32(block);
        if (code == MSG_FORCED_NOTICE) ParseForcedNotice(block + 4, length - 4);
        else if (code == MSG_NORMAL_NOTICE) ParseNormalNotice(block + 4, length - 4);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

void Dlg_StatusBar::RequestForcedNotice() {
    App* app = AfxGetApp();
    CKORVELDlg* main = AfxGetMainWnd();
    // Gives up silently when it cannot ask; the minute timer tries again. The reply is addressed
    // to this window, so it arrives in WindowProc.
    if (!app || !main || !app->Net().IsConnected()) return;
    // Only while the SMS and announcement module's button is enabled on the launcher bar.
    Wnd* button = main->GetLauncher().GetDlgItem(1013);
    if (!button || !button->IsWindowEnabled()) return;
    main->SendSimpleRequest(MSG_FORCED_NOTICE, GetSafeHwnd(), 9);
}

void Dlg_StatusBar::RequestNormalNotice() {
    App* app = AfxGetApp();
    CKORVELDlg* main = AfxGetMainWnd();
    // The conditions are tested afresh, because time has passed since the forced notice was asked
    // for and the link or the button may have changed.
    if (!app || !main || !app->Net().IsConnected()) return;
    Wnd* button = main->GetLauncher().GetDlgItem(1013);
    if (!button || !button->IsWindowEnabled()) return;
    main->SendSimpleRequest(MSG_NORMAL_NOTICE, GetSafeHwnd(), 9);
}

BOOL Dlg_StatusBar::LastRow(const uint8_t* result, int length, QList<QByteArray>* cells) {
    // Gives FALSE for a missing, invalid, untitled or empty result and leaves *cells untouched
    // then. Otherwise each row overwrites the one before, so the last remains.
    if (!result || length < 1) return FALSE;
    ResultSet rs(reinterpret_cast<const char*>(result), length);
    if (!rs.IsValid() || !rs.HasTitles() || rs.ColumnCount() <= 0) return FALSE;
    std::vector<Cell> row(size_t(rs.ColumnCount()));
    ResultSet::RowCursor cursor(rs);
    bool any = false;
    QList<QByteArray> last;
    while (cursor.Next(row.data())) {
        any = true;
        last.clear();
        for (const Cell& c : row) last.append(c.bytes());
    }
    if (!any) return FALSE;
    *cells = last;
    return TRUE;
}

void Dlg_StatusBar::ParseForcedNotice(const uint8_t* result, int length) {
    QList<QByteArray> cells;
    if (LastRow(result, length, &cells)) {
        m_forced.FromRow(cells);
    } else {
        m_forced.Reset();
        // Only the end of a notice resets the scroll position. A reply that brings a row leaves it
        // alone, so a running text does not jump at each poll.
        m_forcedX = 0;
    }
    // Runs whether or not there was a forced notice; otherwise the normal one would not be asked
    // for while no forced one exists.
    RequestNormalNotice();
}

void Dlg_StatusBar::ParseNormalNotice(const uint8_t* result, int length) {
    QList<QByteArray> cells;
    if (LastRow(result, length, &cells)) {
        m_normal.FromRow(cells);
    } else {
        m_normal.Reset();
        m_normalX = 0;
    }
    // Needed in both cases: to draw the notice that came, or to remove the one that ended.
    Invalidate();
}

void Dlg_StatusBar::OnTimer(UINT_PTR id) {
    if (id == kDrawTimer) {
        DrawForcedNotice();
        // The repaint is what moves the normal notice, since OnEraseBkgnd advances its position as
        // it draws.
        if (!m_normal.text.isEmpty()) Invalidate();
    } else if (id == kNoticeTimer) {
        RequestForcedNotice();
    }
}

int Dlg_StatusBar::BandTop(int screenHeight, int textHeight, int bandHeight, int position) {
    // In 64 bits: the position is the server's number. A band that would lie off the screen is
    // put just outside it, where it is not seen either.
    const double y = double(int64_t(screenHeight) - textHeight) * position * 0.01;
    if (y >= screenHeight) return screenHeight;
    if (y <= -double(bandHeight)) return -bandHeight;
    return int(y);
}

int Dlg_StatusBar::NextScrollX(int x, int step, int leftLimit, int rightEdge) {
    // The sum is taken in 64 bits because the step comes from the server and could overflow an
    // int. With a left limit of -300, a right edge of 1920 and step 10, x = -295 would become -305
    // and so returns to 1920.
    const int64_t next = int64_t(x) - step;
    // Gone past the left: back at the right edge. A negative step runs the text out on the
    // right, where it waits just outside instead of running on.
    if (next < leftLimit || next > rightEdge) return rightEdge;
    return int(next);
}

void Dlg_StatusBar::DrawForcedNotice() {
    if (m_forced.text.isEmpty()) {
        // The overlay is hidden but kept, so the next notice can use it again.
        if (m_overlay) m_overlay->hide();
        return;
    }
    const QFont font = MakeFont(GbkText::ToUnicode(m_forced.face), m_forced.height, m_forced.weight,
                                m_forced.italic != 0, m_forced.underline != 0);
    const QString text = GbkText::ToUnicode(m_forced.text);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (m_forced.scroll) {
        // The left limit is minus the text's width, so the text has left the screen completely
        // before it comes in again from the right.
        m_forcedX = NextScrollX(m_forcedX, m_forced.step, -w, screenWidth);
    } else {
        m_forcedX = 1;
    }
    const int y = BandTop(screenHeight, h, h + 6, m_forced.position);
    if (!m_overlay) m_overlay = std::make_unique<NoticeOverlay>();
    m_overlay->ShowBand(y, screenWidth, h + 6, m_forcedX, text, font, m_forced.bandColor, m_forced.textColor,
                        m_forced.textBkColor);
}

// --- painting ------------------------------------------------------------------------------

namespace {

bool g_statusKeepsPictures = true;

// Whether the skin's bitmaps, laid out as PaintLook lays them, cover every pixel of the bar with
// opaque colour.
bool StatusSkinCovers(const QImage& left, const QImage& middle, const QImage& right, const Rect& client) {
    // The pieces are drawn from the bottom up with one common top, so equal heights of at least
    // the bar's height leave no gap above. Across, the middle copies must reach the right piece:
    // with width 800 and pieces of 100, 50 and 60, 13 copies reach 750, past 740. Keep this
    // arithmetic the same as in PaintLook.
    if (left.hasAlphaChannel() || middle.hasAlphaChannel() || right.hasAlphaChannel()) return false;
    if (client.left != 0 || client.top != 0 || left.height() < client.Height()) return false;
    if (middle.height() != left.height() || right.height() != left.height()) return false;
    const int copies = (client.Width() - right.width() - left.width()) / middle.width() + 1;
    return left.width() + std::max(copies, 0) * middle.width() >= client.right - right.width();
}

}  // namespace

void Dlg_StatusBar::SetKeepsPictures(bool keep) { g_statusKeepsPictures = keep; }

int Dlg_StatusBar::KeptPictures() const {
    return int(std::count_if(m_looks.begin(), m_looks.end(), [](const KeptLook& look) { return !look.picture.isNull(); }));
}

BOOL Dlg_StatusBar::PaintLook(Dc& dc, const Rect& client) const {
    const QImage left = SkinLibrary::Bitmap("IDB_B_BK_L");
    const QImage middle = SkinLibrary::Bitmap("IDB_B_BK_M");
    const QImage right = SkinLibrary::Bitmap("IDB_B_BK_R");
    // Tested before anything is drawn, so FALSE means that the target is untouched.
    if (left.isNull() || middle.isNull() || right.isNull()) return FALSE;

    const int y = client.bottom - left.height();
    dc.BitBlt(0, y, left.width(), left.height(), left, 0, 0);
    const int copies = (client.Width() - right.width() - left.width()) / middle.width() + 1;
    for (int i = 0; i < copies; ++i) {
        dc.BitBlt(left.width() + i * middle.width(), y, middle.width(), middle.height(), middle, 0, 0);
    }
    dc.BitBlt(client.right - right.width(), y, right.width(), right.height(), right, 0, 0);
    if (StatusSkinCovers(left, middle, right, client)) dc.NoteCovered(client);

    Font font;
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
    const Font* oldFont = dc.SelectObject(&font);
    const COLORREF oldColor = dc.SetTextColor(0x424445);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    Rect inner = client;
    inner.DeflateRect(6, 6);
    Rect r = inner;
    dc.DrawText(WelcomeText(), &r, DT_RIGHT);
    r = inner;
    dc.DrawText(StateText(), &r, DT_LEFT);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectObject(oldFont);
    return TRUE;
}

// Shaping the two texts and tiling the skin cost more than the rest of a paint of the bar, which
// is repainted at every request and every reply that changes its text.
BOOL Dlg_StatusBar::DrawKeptLook(Dc& dc, const Rect& client) {
    if (!g_statusKeepsPictures || client.IsRectEmpty()) return FALSE;
    QPainter* painter = dc.Painter();
    // A kept picture matches the bar pixel for pixel only on an image without scaling or rotation
    // and at a pixel ratio of 1. The device type test also justifies the casts to QImage below.
    const QPaintDevice* target = painter && painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    if (!target || target->devType() != QInternal::Image || painter->transform().type() > QTransform::TxTranslate ||
        target->devicePixelRatio() != 1.0) {
        return FALSE;
    }
    // Only a skin that covers every pixel of the bar with opaque colour: the texts then land on
    // the same pixels in the picture as on the bar itself.
    const QImage left = SkinLibrary::Bitmap("IDB_B_BK_L");
    const QImage middle = SkinLibrary::Bitmap("IDB_B_BK_M");
    const QImage right = SkinLibrary::Bitmap("IDB_B_BK_R");
    if (left.isNull() || middle.isNull() || right.isNull() || !StatusSkinCovers(left, middle, right, client)) {
        return FALSE;
    }

    const QSize size(client.Width(), client.Height());
    const QImage::Format format = static_cast<const QImage*>(target)->format();
    const QByteArray welcome = WelcomeText();
    const QByteArray state = StateText();
    const std::array<qint64, 3> skin{left.cacheKey(), middle.cacheKey(), right.cacheKey()};
    KeptLook* look = nullptr;
    // The key must hold everything that PaintLook's result depends on: size, pixel format, the
    // three skin images and both texts. Anything more that PaintLook comes to draw has to join it,
    // or an outdated picture would be shown.
    for (KeptLook& kept : m_looks) {
        if (kept.size == size && kept.format == format && kept.skin == skin && kept.state == state &&
            kept.welcome == welcome) {
            look = &kept;
        }
    }
    if (!look) {
        // A new look goes into the slot after the one used last, wrapping round at the end, so
        // with more than one slot the look just shown survives. Texts that alternate can thus both
        // stay kept.
        m_lastLook = (m_lastLook + 1) % m_looks.size();
        look = &m_looks[m_lastLook];
        *look = KeptLook{size, format, skin, welcome, state, QImage(size, format)};
        if (look->picture.isNull()) return FALSE;
        // Fonts sized in points scale with the device's resolution, so the picture takes over the
        // target's for the texts to come out equal.
        look->picture.setDotsPerMeterX(static_cast<const QImage*>(target)->dotsPerMeterX());
        look->picture.setDotsPerMeterY(static_cast<const QImage*>(target)->dotsPerMeterY());
        Dc pictureDc(&look->picture);
        // A picture that could not be painted is thrown out of its slot, so that no later paint
        // finds it by its key.
        if (!PaintLook(pictureDc, client)) {
            *look = KeptLook{};
            return FALSE;
        }
    } else {
        m_lastLook = size_t(look - m_looks.data());
    }
    dc.BitBlt(0, 0, size.width(), size.height(), look->picture, 0, 0);
    dc.NoteCovered(client);
    return TRUE;
}

BOOL Dlg_StatusBar::OnEraseBkgnd(Dc& dc) {
    const Rect client = GetClientRect();
    // The kept picture is tried first and direct painting second. If the skin is missing both
    // fail, and the notice is left out as well.
    if (!DrawKeptLook(dc, client) && !PaintLook(dc, client)) return TRUE;

    // The notice is drawn on top and not into the kept picture, because its place changes from
    // paint to paint.
    if (!m_normal.text.isEmpty()) {
        Font noticeFont;
        noticeFont.CreateFont(m_normal.height, 0, 0, 0, m_normal.weight, BYTE(m_normal.italic != 0),
                              BYTE(m_normal.underline != 0), 0, 0, 0, 0, 0, 0, m_normal.face);
        const Font* oldFont = dc.SelectObject(&noticeFont);
        const COLORREF oldColor = dc.SetTextColor(m_normal.textColor);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        Rect inner = client;
        inner.DeflateRect(6, 6);
        int x = inner.left;
        if (m_normal.scroll) {
            const int width = dc.GetTextExtent(m_normal.text).cx;
            // Every paint moves the text one step, whatever caused it. With inner edges 6 and 794
            // and a text 200 wide, it runs down to -194 and then starts again at 794.
            m_normalX = NextScrollX(m_normalX, m_normal.step, inner.left - width, inner.right);
            x = m_normalX;
        }
        Rect t = inner;
        t.left = x;
        dc.DrawText(m_normal.text, &t, DT_LEFT);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColor);
        dc.SelectObject(oldFont);
    }
    return TRUE;
}

// --- resize grip ---------------------------------------------------------------------------

Rect Dlg_StatusBar::GripRect() const {
    const Rect client = GetClientRect();
    // A square at the right end with the bar's height as its side: on a bar 800 by 24 it covers x
    // from 776 to 800.
    return Rect{client.right - client.Height(), client.top, client.right, client.bottom};
}

QRect Dlg_StatusBar::TrackedRect(const QPoint& now) const {
    // The top left corner stays and the size follows the pointer, down to the minimum. A window of
    // 1000 by 700, dragged 50 right and 10 up, becomes 1050 by 690 if the minimum allows.
    const QPoint delta = now - m_trackStart;
    return QRect(m_trackFrom.topLeft(), QSize(std::max(kMinWidth, m_trackFrom.width() + delta.x()),
                                             std::max(kMinHeight, m_trackFrom.height() + delta.y())));
}

void Dlg_StatusBar::OnLButtonDown(UINT flags, Point pt) {
    CKORVELDlg* main = dynamic_cast<CKORVELDlg*>(GetParent());
    if (main && !main->IsMaximized() && GripRect().PtInRect(pt)) {
        // The drag is kept in screen coordinates, like the main window's rectangle that it
        // changes.
        Point screen = pt;
        ClientToScreen(&screen);
        m_trackStart = QPoint(screen.x, screen.y);
        m_trackFrom = ToQRect(main->GetWindowRect());
        m_tracking = true;
        // Created without a parent, the rubber band is a window of its own, so it can reach beyond
        // the main window while the size grows.
        if (!m_band) m_band = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
        m_band->setGeometry(m_trackFrom);
        m_band->show();
        SetCapture();
    }
    Dialog::OnLButtonDown(flags, pt);
}

void Dlg_StatusBar::OnMouseMove(UINT flags, Point pt) {
    if (m_tracking && m_band) {
        Point screen = pt;
        ClientToScreen(&screen);
        // Only the outline follows the pointer; the main window is resized once, on release.
        m_band->setGeometry(TrackedRect(QPoint(screen.x, screen.y)));
    }
    Dialog::OnMouseMove(flags, pt);
}

void Dlg_StatusBar::OnLButtonUp(UINT flags, Point pt) {
    if (m_tracking) {
        // Cleared first, so that messages caused by releasing the capture or resizing the window
        // do not find a drag still running.
        m_tracking = false;
        ReleaseCapture();
        if (m_band) m_band->hide();
        Point screen = pt;
        ClientToScreen(&screen);
        const QRect to = TrackedRect(QPoint(screen.x, screen.y));
        if (CKORVELDlg* main = dynamic_cast<CKORVELDlg*>(GetParent())) {
            main->MoveWindow(to.left(), to.top(), to.width(), to.height());
        }
    }
    Dialog::OnLButtonUp(flags, pt);
}
