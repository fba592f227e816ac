#include "MessageBoxHook.h"

#include "EventRouter.h"
#include "GbkText.h"
#include "QtTranslations.h"
#include "WindowChrome.h"
#include "Wnd.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

MessageBoxHook* g_messageBoxHook = nullptr;

std::vector<int> ButtonsOf(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

const char* ButtonText(int id) {
    switch (id) {
    case IDOK: return "确定";
    case IDCANCEL: return "取消";
    case IDABORT: return "中止(&A)";
    case IDRETRY: return "重试(&R)";
    case IDIGNORE: return "忽略(&I)";
    case IDYES: return "是(&Y)";
    case IDNO: return "否(&N)";
    default: return "";
    }
}

// A box with several answers and no Cancel (Yes/No) is answered only by its buttons: Esc and
// the window system's close (its close button, Alt+F4) do nothing there, as on the original
// platform. Qt would take its No for the escape button and answer No.
class AnsweredOnlyByButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close && e->spontaneous()) {
            e->ignore();
            return true;
        }
        if (e->type() == QEvent::KeyPress) return static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
        return false;
    }
};

// `parent`: the owner's top-level window.
int RunBox(QWidget* parent, const QByteArray& text, const QByteArray& caption, UINT flags,
           EventRouter::ModalScope::Reach reach) {
    // On the heap: the box is its owner's child, and an owner that ends takes it along.
    QtTranslations::Needed();
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setWindowModality(Qt::NonModal);  // only the owner is disabled, as on the original
    const std::vector<int> ids = ButtonsOf(flags);
    const bool onlyByButtons = ids.size() > 1 && std::find(ids.begin(), ids.end(), IDCANCEL) == ids.end();
    if (onlyByButtons) {
        WindowChrome::TitleOnly(box);
        box->installEventFilter(new AnsweredOnlyByButtons(box));
    } else {
        WindowChrome::TitleAndCloseOnly(box);
    }
    box->setWindowTitle(GbkText::ToUnicode(caption));
    box->setText(GbkText::ToUnicode(text));
    box->setTextFormat(Qt::PlainText);
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int id : ids) {
        const QMessageBox::ButtonRole role = id == IDCANCEL ? QMessageBox::RejectRole
                                             : id == IDNO    ? QMessageBox::NoRole
                                             : id == IDYES   ? QMessageBox::YesRole
                                                             : QMessageBox::AcceptRole;
        buttons.emplace_back(box->addButton(QString::fromUtf8(ButtonText(id)), role), id);
    }
    const size_t def = std::min<size_t>((flags & MB_DEFMASK) >> 8, buttons.size() - 1);
    box->setDefaultButton(qobject_cast<QPushButton*>(buttons[def].first));
    for (auto& [button, id] : buttons) {
        if (id == IDCANCEL) box->setEscapeButton(button);
    }
    if (buttons.size() == 1) box->setEscapeButton(buttons[0].first);

    QEventLoop loop;
    QObject::connect(box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    int answer = buttons.size() == 1 ? ids[0] : IDCANCEL;
    {
        // It blocks its owner's top-level window (or the whole program) while it runs, and ends
        // with its owner, answered as by Esc.
        EventRouter::ModalScope running(
            box, parent,
            [box] {
                if (box) box->done(0);
            },
            reach);
        box->show();
        // The second click of a double click that opened it does not end it unseen.
        EventRouter::HoldPressesAfterShow(box);
        box->raise();
        box->activateWindow();
        loop.exec(QEventLoop::DialogExec);
        QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
        for (auto& [button, id] : buttons) {
            if (clicked && button == clicked) answer = id;
        }
    }
    delete box.data();
    return answer;
}

}  // namespace

QString MessageBoxHook::Shown::Text() const { return GbkText::ToUnicode(text); }
QString MessageBoxHook::Shown::Caption() const { return GbkText::ToUnicode(caption); }

MessageBoxHook::MessageBoxHook() : m_previous(std::exchange(g_messageBoxHook, this)) {}

MessageBoxHook::~MessageBoxHook() { g_messageBoxHook = m_previous; }

MessageBoxHook::Pause::Pause() : m_paused(std::exchange(g_messageBoxHook, nullptr)) {}

MessageBoxHook::Pause::~Pause() { g_messageBoxHook = m_paused; }

void MessageBoxHook::PushAnswer(int answer) { m_answers.push_back(answer); }

int MessageBoxHook::DefaultAnswer(UINT flags) {
    const std::vector<int> ids = ButtonsOf(flags);
    const size_t def = std::min<size_t>((flags & MB_DEFMASK) >> 8, ids.size() - 1);
    return ids[def];
}

bool MessageBoxHook::Offer(const Wnd* owner, const QByteArray& text, const QByteArray& caption, UINT flags,
                           int* answer) {
    MessageBoxHook* hook = g_messageBoxHook;
    if (!hook) return false;
    hook->m_records.push_back(Shown{owner ? owner->GetSafeHwnd() : 0, text, caption, flags});
    int a = DefaultAnswer(flags);
    if (!hook->m_answers.empty()) {
        a = hook->m_answers.front();
        hook->m_answers.pop_front();
    }
    if (answer) *answer = a;
    return true;
}

namespace {

int ShowBox(Wnd* owner, const QByteArray& text, const QByteArray& caption, UINT flags, EventRouter::ModalScope::Reach reach) {
    int answer = 0;
    if (MessageBoxHook::Offer(owner, text, caption, flags, &answer)) return answer;
    Wnd* top = owner ? owner->GetTopLevel() : nullptr;
    return RunBox(top ? top->GetWidget() : nullptr, text, caption, flags, reach);
}

}  // namespace

int MessageBox(Wnd* owner, const QByteArray& text, const QByteArray& caption, UINT flags) {
    return ShowBox(owner, text, caption, flags, EventRouter::ModalScope::Reach::Owner);
}

int AfxMessageBox(const QByteArray& text, UINT flags) {
    if ((flags & MB_ICONMASK) == 0) {
        switch (flags & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: flags |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: flags |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    const QByteArray caption = GbkText::FromUnicode(QCoreApplication::applicationName());
    // The box belongs to the window that asked (the active one), not always to the main window:
    // its end gives that window the keyboard back. Nothing of the program behind it takes input
    // while it runs, as the original platform's box disables the main window with its owner.
    Wnd* owner = Wnd::FromWidget(EventRouter::ActiveOwner());
    if (!owner || !owner->IsTopLevel()) owner = Wnd::GetMainWnd();
    return ShowBox(owner, text, caption, flags, EventRouter::ModalScope::Reach::WholeProgram);
}

int MessageBoxOver(QWidget* window, const QByteArray& text, const QByteArray& caption, UINT flags) {
    int answer = 0;
    if (MessageBoxHook::Offer(nullptr, text, caption, flags, &answer)) return answer;
    return RunBox(window ? window->window() : nullptr, text, caption, flags, EventRouter::ModalScope::Reach::Owner);
}
