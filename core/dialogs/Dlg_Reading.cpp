#include "Dlg_Reading.h"

#include "DataExchange.h"
#include "Dc.h"
#include "EventRouter.h"
#include "GbkText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

constexpr DlgItemTemplate kReadingItems[] = {
    {Dlg_Reading::IDC_TITLE, CtlKind::Static, "", SS_LEFT, 21, 14, 140, 10},
    {Dlg_Reading::IDC_STATUS, CtlKind::Static, "", SS_LEFT, 21, 38, 158, 22},
    {Dlg_Reading::IDC_PROGRESS, CtlKind::Progress, "", WS_VISIBLE, 21, 62, 158, 9},
    {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 136, 80, 45, 14},
    {Dlg_Reading::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 175, 13, 13, 13},
};

// While the box shows, the user's input to any other window is dropped (the reading's caller
// waits, and nothing else is to start meanwhile); a press there gives the box the activation.
class InputToBoxOnly : public QObject {
public:
    explicit InputToBoxOnly(QWidget* box) : m_box(box) { qApp->installEventFilter(this); }
    ~InputToBoxOnly() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            break;
        default: return false;
        }
        if (!m_box || !watched->isWidgetType()) return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window == m_box) return false;
        // A modal window over the box (none is expected) keeps its input too.
        if (EventRouter::ModalOver(m_box) == window) return false;
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::NonClientAreaMouseButtonPress) {
            m_box->activateWindow();
        }
        return true;
    }

private:
    QPointer<QWidget> m_box;
};

}  // namespace

const DialogTemplate Dlg_Reading::kTemplate{276, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 200, 104, "",
                                            PackedItems<kReadingItems>};

Dlg_Reading::Dlg_Reading(Wnd* parent, ReadingWait* wait)
    : SkinDialog(kTemplate, parent, IDC_CLOSE), m_wait(wait) {}

Dlg_Reading::~Dlg_Reading() = default;

QByteArray Dlg_Reading::TitleText(ReadingWait::Kind kind) {
    return GbkText::FromUtf8(kind == ReadingWait::Kind::Workbook ? "正在读取EXCEL文件" : "正在读取文件");
}

QByteArray Dlg_Reading::StatusText(ReadingWait::Kind kind, ReadingWait::Count count) {
    if (kind == ReadingWait::Kind::Workbook) {
        return GbkText::FromUtf8("  已读取") + QByteArray::number(count.done) + GbkText::FromUtf8("行,请稍候...");
    }
    const auto kb = [](qint64 bytes) { return QByteArray::number((bytes + 1023) / 1024); };
    return GbkText::FromUtf8("  已读取") + kb(count.done) + "KB/" + kb(count.total) + GbkText::FromUtf8("KB,请稍候...");
}

bool Dlg_Reading::Run(ReadingWait& wait) {
    // The box belongs to the window that waits for the reading, as any box asked for without an
    // owner does: the active one (or the modal window over it), else the main window.
    Wnd* owner = Wnd::FromWidget(EventRouter::ActiveOwner());
    if (!owner || !owner->IsTopLevel()) owner = Wnd::GetMainWnd();
    Dlg_Reading box(owner, &wait);
    box.BlockWholeProgram();
    const int result = box.DoModal();
    return result == IDCANCEL && !wait.IsOver();
}

void Dlg_Reading::Install() { ReadingWait::SetBox(&Dlg_Reading::Run); }

void Dlg_Reading::DoDataExchange(DataExchange& dx) {
    SkinDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROGRESS, m_progress);
}

BOOL Dlg_Reading::OnInitDialog() {
    const ReadingWait::Kind kind = m_wait ? m_wait->GetKind() : ReadingWait::Kind::File;
    m_title = TitleText(kind);
    const BOOL focusFirst = SkinDialog::OnInitDialog();
    // The second click of a double click made while the reading began does not end it unseen.
    EventRouter::HoldPressesAfterShow(GetWidget());
    UpdateProgress();
    if (m_wait) {
        if (m_wait->IsOver()) {
            EndDialog(IDOK);
            return focusFirst;
        }
        const HWND self = GetSafeHwnd();
        m_wait->SetBoxEnd([self] {
            if (auto* box = dynamic_cast<Dlg_Reading*>(Wnd::FromHandle(self))) box->EndDialog(IDOK);
        });
        SetTimer(kTimer, kTimerMs);
        m_inputFilter = std::make_unique<InputToBoxOnly>(GetWidget());
    }
    return focusFirst;
}

void Dlg_Reading::UpdateProgress() {
    const ReadingWait::Kind kind = m_wait ? m_wait->GetKind() : ReadingWait::Kind::File;
    const ReadingWait::Count count = m_wait ? m_wait->Progress() : ReadingWait::Count{};
    if (kind == ReadingWait::Kind::File && count.total > 0) {
        m_progress.SetRange32(0, 1000);
        m_progress.SetPos(int(std::min<qint64>(1000, count.done * 1000 / count.total)));
    } else {
        // Records of a sheet whose size is not known: the bar only shows the reading goes on.
        m_progress.SetRange32(0, 0);
    }
    const QByteArray status = StatusText(kind, count);
    if (status != m_status) {
        m_status = status;
        Invalidate();
    }
}

void Dlg_Reading::OnTimer(UINT_PTR id) {
    if (id == kTimer) UpdateProgress();
}

BOOL Dlg_Reading::PreTranslateMessage(MSG& msg) {
    // Enter ends nothing: a key typed for the window under the box, kept while the reading went
    // on, reaches the box.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) return TRUE;
    return SkinDialog::PreTranslateMessage(msg);
}

BOOL Dlg_Reading::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    DrawTextIn(dc, m_title, IDC_TITLE, BoldFont(), 0);
    DrawTextIn(dc, m_status, IDC_STATUS, NormalFont(), DT_WORDBREAK);
    return TRUE;
}
