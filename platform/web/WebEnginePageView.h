#pragma once
// The browser control's page view on Qt WebEngine: one view, navigation held to http and https,
// no pop-up windows, no downloads.
#include "WebPageView.h"

class QWebEngineView;

class WebEnginePageView : public WebPageView {
public:
    explicit WebEnginePageView(QWidget* parent);

    void Load(const QUrl& url) override;
    QUrl CurrentUrl() const override;
    QWebEngineView* Engine() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWebEngineView* m_view;
};
