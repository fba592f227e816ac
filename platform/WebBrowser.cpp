/*
 * Shows either a web page or plain text inside one frame widget. Navigate checks the address, gets
 * a view from the process-wide factory when the frame has none yet, and then switches the frame to
 * the view or the label. The getters read the frame's state back, and without a frame they return
 * empty values or null.
 */
#include "WebBrowser.h"

#include "DesktopShell.h"
#include "GbkText.h"
#include "HostWidget.h"

#include <QLabel>
#include <QResizeEvent>

namespace {

// A function-local static is built on first use, so a factory can be set at any point, even during
// static initialization.
WebBrowser::ViewFactory& Factory() {
    static WebBrowser::ViewFactory factory;
    return factory;
}

}  // namespace

// The control's widget: a frame that holds the engine's view, or a label with the text shown
// instead of a page. Both fill it.
class WebBrowserFrame : public QWidget {
public:
    explicit WebBrowserFrame(QWidget* parent) : QWidget(parent) {
        m_text = new QLabel(this);
        // Markup in a refused address is shown literally instead of being rendered.
        m_text->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_text->setContentsMargins(6, 6, 6, 6);
        m_text->setAutoFillBackground(true);
        QPalette pal = m_text->palette();
        pal.setColor(QPalette::Window, Qt::white);
        m_text->setPalette(pal);
        m_text->hide();
    }

    WebPageView* view = nullptr;
    QLabel* m_text;
    QUrl location;

    void ShowText(const QString& text) {
        if (view) view->hide();
        m_text->setText(text);
        m_text->setGeometry(rect());
        m_text->show();
    }
    void ShowView() {
        m_text->hide();
        if (view) {
            view->setGeometry(rect());
            view->show();
        }
    }

protected:
    // No layout manages the children, so both are resized here, hidden or not.
    void resizeEvent(QResizeEvent* e) override {
        m_text->setGeometry(QRect(QPoint(0, 0), e->size()));
        if (view) view->setGeometry(QRect(QPoint(0, 0), e->size()));
        QWidget::resizeEvent(e);
    }
};

void WebBrowser::SetViewFactory(ViewFactory factory) { Factory() = std::move(factory); }
bool WebBrowser::HasViewFactory() { return bool(Factory()); }

BOOL WebBrowser::Create(DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, QString());
}

QWidget* WebBrowser::CreateWidget(QWidget* parentWidget, DWORD) {
    return new HostWidget<WebBrowserFrame>(parentWidget);
}

bool WebBrowser::CanAdopt(QWidget* widget) const { return dynamic_cast<WebBrowserFrame*>(widget) != nullptr; }

WebPageView* WebBrowser::View() const {
    auto* frame = dynamic_cast<WebBrowserFrame*>(GetWidget());
    return frame ? frame->view : nullptr;
}

BOOL WebBrowser::Navigate(const QByteArray& gbkUrl) {
    auto* frame = dynamic_cast<WebBrowserFrame*>(GetWidget());
    if (!frame) return FALSE;
    QUrl url;
    if (!DesktopShell::IsWebAddress(gbkUrl, &url)) {
        frame->location = QUrl();
        frame->ShowText(GbkText::ToUnicode(gbkUrl));
        return FALSE;
    }
    // The view is reused by later pages. While the factory is missing or returns null, each
    // Navigate with a web address tries again.
    if (!frame->view && Factory()) frame->view = Factory()(frame);
    // Set before the view check, so GetLocationUrl reports the address even when it could only be
    // shown as text and the result is FALSE.
    frame->location = url;
    if (!frame->view) {
        frame->ShowText(url.toString());
        return FALSE;
    }
    frame->ShowView();
    frame->view->Load(url);
    return TRUE;
}

BOOL WebBrowser::NavigateW(const QString& url) { return Navigate(GbkText::FromUnicode(url)); }

QUrl WebBrowser::GetLocationUrl() const {
    auto* frame = dynamic_cast<WebBrowserFrame*>(GetWidget());
    if (!frame) return QUrl();
    // A view hidden by ShowText still holds its earlier page; skipping it lets the empty location
    // set for refused text be returned.
    if (frame->view && frame->view->isVisible()) {
        const QUrl current = frame->view->CurrentUrl();
        if (current.isValid() && !current.isEmpty()) return current;
    }
    return frame->location;
}

QString WebBrowser::GetShownText() const {
    auto* frame = dynamic_cast<WebBrowserFrame*>(GetWidget());
    // isHidden is false for a label that was shown inside a window not yet visible, so the text is
    // reported there too.
    return frame && !frame->m_text->isHidden() ? frame->m_text->text() : QString();
}
