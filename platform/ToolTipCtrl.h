#pragma once
// Tooltips for child windows: each tool is a window with its text; while the control is
// active, the mouse resting on a tool for the initial delay shows the text next to the
// pointer, until the mouse leaves or presses, or the pop-up delay runs out. The control
// watches its tools' mouse events itself, so nothing has to be relayed to it. Disabled tools
// and windows whose input is blocked show no tip.
#include "WinTypes.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QObject;
class QTimer;
class QWidget;
class Wnd;

constexpr UINT TTDT_AUTOMATIC = 0;
constexpr UINT TTDT_RESHOW = 1;
constexpr UINT TTDT_AUTOPOP = 2;
constexpr UINT TTDT_INITIAL = 3;

class ToolTipCtrl {
public:
    ToolTipCtrl();
    ~ToolTipCtrl();
    ToolTipCtrl(const ToolTipCtrl&) = delete;
    ToolTipCtrl& operator=(const ToolTipCtrl&) = delete;

    // The window whose tools the control serves; FALSE when it has no widget.
    BOOL Create(Wnd* parent);
    BOOL IsCreated() const { return m_created; }
    void Activate(BOOL active);
    BOOL IsActive() const { return m_active; }
    // A tool: the window and its text (GBK). FALSE for a window without a widget.
    BOOL AddTool(Wnd* tool, const QByteArray& text);
    int GetToolCount() const { return int(m_tools.size()); }
    QString GetToolText(const Wnd* tool) const;
    // TTDT_AUTOMATIC sets the initial delay to ms, the pop-up delay to 10 x ms and the reshow
    // delay to ms / 5, as the original did; the others set one delay.
    void SetDelayTime(UINT which, int ms);
    int GetDelayTime(UINT which) const;

    // The tip being shown (empty when none).
    QString ShownText() const;
    void Pop();  // hides the tip

private:
    class Watcher;
    struct Tool {
        QPointer<QWidget> widget;
        HWND hwnd = 0;
        QString text;
    };

    void Enter(QWidget* widget);
    void Leave(QWidget* widget);
    void Show();
    const Tool* ToolOf(const QWidget* widget) const;

    std::unique_ptr<Watcher> m_watcher;
    QTimer* m_timer = nullptr;
    std::vector<Tool> m_tools;
    QPointer<QWidget> m_pending;
    QPointer<QWidget> m_shownFor;
    bool m_created = false;
    bool m_active = false;
    int m_initial = 500;
    int m_autopop = 5000;
    int m_reshow = 100;
};
