#include "WebEnginePageView.h"

#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A page that goes only to web addresses: links, redirects and scripts that lead to file:,
// javascript:, custom schemes and the like are refused, and it opens no windows of its own.
class WebOnlyPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        const QString scheme = url.scheme().toLower();
        return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
               url.toString() == QLatin1String("about:blank");
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

}  // namespace

WebEnginePageView::WebEnginePageView(QWidget* parent) : WebPageView(parent) {
    m_view = new QWebEngineView(this);
    m_view->setPage(new WebOnlyPage(m_view));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
}

void WebEnginePageView::Load(const QUrl& url) { m_view->load(url); }

QUrl WebEnginePageView::CurrentUrl() const { return m_view->url(); }

void WebEnginePageView::resizeEvent(QResizeEvent* e) {
    m_view->setGeometry(QRect(QPoint(0, 0), e->size()));
    WebPageView::resizeEvent(e);
}
