#pragma once
// The bar across the bottom of the main window: the welcome line with the user's number and
// name, the client's state ("就绪" or what is being loaded), the announcements of the SMS and
// announcement platform (the normal one scrolls inside the bar, the forced one runs as a band
// across the screen over every window) and the grip that resizes the main window.
//
// It owns the loading stack, the one place that decides whether the client is busy: every
// request sent pushes an entry, every data reply pops one, and the bar tells the main window
// (WM_BUSY) when the stack fills and when it empties.
#include "Dialog.h"
#include "DialogTemplate.h"
#include "NetBuffer.h"
#include "NoticeRecord.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <array>
#include <memory>

class NoticeOverlay;
class QRubberBand;

class Dlg_StatusBar : public Dialog {
public:
    static const DialogTemplate kTemplate;  // IDD 132
    static constexpr UINT_PTR kDrawTimer = 1;      // 500 ms: forced notice and bar repaint
    static constexpr UINT_PTR kNoticeTimer = 2;    // 60 s: announcement request
    static constexpr uint32_t MSG_FORCED_NOTICE = 32034;
    static constexpr uint32_t MSG_NORMAL_NOTICE = 32084;
    static constexpr int kMinWidth = 800;
    static constexpr int kMinHeight = 550;

    explicit Dlg_StatusBar(Wnd* parent = nullptr);
    ~Dlg_StatusBar() override;

    // Pushes "正在加载 <what> ,请稍侯..." and tells the main window it is busy.
    void PushLoading(const QByteArray& what);
    // Pops the newest entry; the main window is told idle when the stack is then empty.
    void PopLoading();
    // Empties the stack and tells the main window idle.
    void ResetLoading();
    int LoadingCount() const { return int(m_loading.size()); }
    // The newest entry, or "就绪" (GBK).
    QByteArray StateText() const;
    // "欢迎使用本系统,您的工号:%d,您的姓名:%s." for the logged-in user (GBK).
    static QByteArray WelcomeText();

    void RequestForcedNotice();
    void RequestNormalNotice();
    // One 500-ms step of the forced announcement.
    void DrawForcedNotice();

    // The band's top for an announcement's position (percent of the height the screen leaves
    // the text): as the percentage gives it on the screen, else just outside the screen.
    static int BandTop(int screenHeight, int textHeight, int bandHeight, int position);
    // A scrolling text's next x: `step` pixels to the left, back at `rightEdge` once it is left
    // of `leftLimit` or right of the edge.
    static int NextScrollX(int x, int step, int leftLimit, int rightEdge);

    const NoticeRecord& ForcedNotice() const { return m_forced; }
    const NoticeRecord& NormalNotice() const { return m_normal; }
    int ForcedX() const { return m_forcedX; }
    int NormalX() const { return m_normalX; }
    // The band on the screen; nullptr until the first forced announcement.
    const NoticeOverlay* Overlay() const { return m_overlay.get(); }
    // The grip: the square at the right end whose side is the bar's height.
    Rect GripRect() const;

    // Whether the bar keeps pictures of its look (on by default); off, every paint draws the
    // skin and the texts anew, as a reference for tests.
    static void SetKeepsPictures(bool keep);
    // How many pictures of its look the bar keeps now (at most 2).
    int KeptPictures() const;

    BOOL PreTranslateMessage(MSG& msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnLButtonUp(UINT flags, Point pt) override;

private:
    void ParseForcedNotice(const uint8_t* result, int length);
    void ParseNormalNotice(const uint8_t* result, int length);
    // Cells of the announcement row; FALSE when the table has no data row.
    BOOL LastRow(const uint8_t* result, int length, QList<QByteArray>* cells);
    void NotifyBusy(int flag);
    // The skin and both texts; FALSE (nothing drawn) when a skin bitmap is missing.
    BOOL PaintLook(Dc& dc, const Rect& client) const;
    // The look from a kept picture, drawn first when missing; FALSE when no picture can stand
    // for it (the skin leaves pixels uncovered, or the target is scaled or not a raster image).
    BOOL DrawKeptLook(Dc& dc, const Rect& client);
    QRect TrackedRect(const QPoint& now) const;

    NoticeRecord m_forced;
    int m_forcedX = 0;
    NoticeRecord m_normal;
    int m_normalX = 0;
    NetBuffer m_scratch;
    QList<QByteArray> m_loading;
    std::unique_ptr<NoticeOverlay> m_overlay;

    bool m_tracking = false;
    QPoint m_trackStart;       // screen point of the press
    QRect m_trackFrom;         // the main window's rectangle at the press
    std::unique_ptr<QRubberBand> m_band;
    // The look per state text: the loading text and "就绪" take turns at every request.
    struct KeptLook {
        QSize size;
        QImage::Format format = QImage::Format_Invalid;
        std::array<qint64, 3> skin{};  // the bitmaps' cache keys
        QByteArray welcome;
        QByteArray state;
        QImage picture;
    };
    std::array<KeptLook, 2> m_looks;
    size_t m_lastLook = 0;
};
