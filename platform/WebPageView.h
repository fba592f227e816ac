#pragma once
// What a page engine puts inside the browser control. The engine lives in a library of its
// own that the control loads with its first page, so this header is all the two share.
#include <QUrl>
#include <QWidget>

class WebPageView : public QWidget {
public:
    using QWidget::QWidget;
    virtual void Load(const QUrl& url) = 0;
    virtual QUrl CurrentUrl() const = 0;
};

// The engine library's one entry: a new view, or nullptr.
extern "C" using MakeWebPageViewFn = WebPageView* (*)(QWidget* parent);
#define TARNWICK_WEB_ENTRY "tarnwick_make_web_view"
