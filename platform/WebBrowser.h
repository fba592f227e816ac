#pragma once
// The embedded web browser control: it shows the page at an address in the window (a report,
// a module's web page). Only http and https addresses with a host are loaded; any other text
// the control is asked to show (file:, javascript:, a program's path, garbage) appears as
// plain text, never loaded or run. Inside a loaded page, navigation stays on http and https.
//
// The page engine is Qt WebEngine, in a library of its own (libtarnwick_web.so beside the
// program) that is loaded with the first page, so that a program starts without it: the
// client's main installs the loader with WebEngineSupport. A control made before or without
// that, or when the library cannot be loaded, shows the address as text.
#include "Control.h"
#include "WebPageView.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class WebBrowser : public Control {
public:
    using ViewFactory = std::function<WebPageView*(QWidget* parent)>;
    static void SetViewFactory(ViewFactory factory);
    static bool HasViewFactory();

    BOOL Create(DWORD style, const Rect& rect, Wnd* parent, int id);

    // Loads an http or https address; anything else is shown as text. FALSE when nothing was
    // loaded.
    BOOL Navigate(const QByteArray& gbkUrl);
    BOOL NavigateW(const QString& url);
    // The address loaded last (empty when none), and the text shown instead of a page.
    QUrl GetLocationUrl() const;
    QString GetShownText() const;
    // The engine's view, or nullptr before the first page or without an engine.
    WebPageView* View() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;
};
