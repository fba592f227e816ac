#pragma once
// Edit control. Single-line (always scrolls horizontally), or multi-line (ES_MULTILINE), whose
// text goes in and out with "\r\n" line breaks; read-only (ES_READONLY), password (ES_PASSWORD,
// masked), digits only (ES_NUMBER: typed non-digits are dropped, pasted text is not filtered),
// right-aligned or centred, with a border only with WS_BORDER. EN_CHANGE reaches the parent
// on every change of the text, typed or set (UpdateData holds it back). Selection positions
// count characters; a line break counts as one. Without the focus an edit keeps its selection
// and draws none (FocusSelection.h). A multi-line edit translates keys (OnKeyDown,
// OnChar) but not mouse events, which its Qt viewport handles.
#include "Control.h"

class QLineEdit;
class QPlainTextEdit;

class Edit : public Control {
public:
    BOOL Create(DWORD style, const Rect& rect, Wnd* parent, int id);

    void SetSel(int start, int end, BOOL noScroll = FALSE);  // (0, -1) all; start -1 none
    void GetSel(int& start, int& end) const;
    DWORD GetSel() const;  // MAKELONG(start, end)
    void ReplaceSel(const QByteArray& gbk, BOOL canUndo = FALSE);
    // The most GBK bytes the user can type or paste; 0 for no limit.
    void LimitText(int maxBytes = 0);
    void SetLimitText(UINT maxBytes) { LimitText(int(maxBytes)); }
    UINT GetLimitText() const { return UINT(m_limit); }
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    bool IsMultiLine() const;
    int GetLineCount() const;

    void SetWindowTextW(const QString& text) override;
    QString GetWindowTextW() const override;
    // EM_SETSEL, EM_GETSEL, EM_SCROLLCARET and EM_LIMITTEXT by number.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    QLineEdit* LineEdit() const;
    QPlainTextEdit* TextEdit() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;

private:
    void TextChanged();

    int m_limit = 0;
    bool m_setting = false;  // SetWindowText: the limit is for the user only
    QString m_lastGood;  // multi-line edits with a limit: the text before the last change
};
