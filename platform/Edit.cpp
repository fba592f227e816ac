/*
 * Puts the message-style interface of an edit control on one of two Qt widgets, a QLineEdit or,
 * with ES_MULTILINE, a QPlainTextEdit. The other methods ask LineEdit() and TextEdit() which one
 * is there and branch on the answer. Callers see CRLF line breaks from a multi-line edit, while
 * its widget holds LF, so text is converted on the way in and out. LimitText sets a limit in GBK
 * bytes: a validator enforces it on a single line, and TextChanged rolls back a multi-line change
 * that exceeds it.
 */
#include "Edit.h"

#include "Font.h"
#include "GbkText.h"
#include "HostWidget.h"
#include "TextCursorRange.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

namespace {

// Refuses single-line input beyond the byte limit, the way the original edit refused it.
class GbkLimitValidator : public QValidator {
public:
    GbkLimitValidator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    // Invalid makes the line edit drop the change. With a limit of 4, two Chinese characters (2
    // bytes each in GBK) fit, and a further letter makes 5 and is refused.
    State validate(QString& input, int&) const override {
        return GbkText::FromUnicode(input).size() > m_limit ? Invalid : Acceptable;
    }

private:
    int m_limit;
};

// Expects bare LF breaks: a CRLF already in the text would come out as CR CR LF.
QString ToCrLf(QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\r\n")); }
QString FromCrLf(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

}  // namespace

BOOL Edit::Create(DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, QString());
}

QWidget* Edit::CreateWidget(QWidget* parentWidget, DWORD style) {
    const Qt::Alignment align = (style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter
                                                                                          : Qt::AlignLeft;
    if (style & ES_MULTILINE) {
        auto* edit = new HostWidget<QPlainTextEdit>(parentWidget);
        // Tab leaves the field instead of inserting a tab character.
        edit->setTabChangesFocus(true);
        edit->setReadOnly(style & ES_READONLY);
        edit->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Lines wrap at the widget's width unless either horizontal scrolling style is set.
        const bool wrap = !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
        edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // The owner is looked up when the signal fires; a widget without an Edit as owner reports
        // nothing.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
            if (auto* owner = dynamic_cast<Edit*>(OwnerOf(edit))) owner->TextChanged();
        });
        edit->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        return edit;
    }
    HostWidget<QLineEdit>* edit = nullptr;
    if (parentWidget) {
        // The edit is about to take its parent's font; Qt's first layout of its text uses it too.
        const Font::ApplicationFontLoan loan(parentWidget->font());
        edit = new HostWidget<QLineEdit>(parentWidget);
    } else {
        edit = new HostWidget<QLineEdit>();
    }
    edit->setFrame(style & WS_BORDER);
    edit->setReadOnly(style & ES_READONLY);
    edit->setAlignment(align | Qt::AlignVCenter);
    if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    // This cap counts characters and stands beside the byte limit of LimitText.
    edit->setMaxLength(32767);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        if (auto* owner = dynamic_cast<Edit*>(OwnerOf(edit))) owner->TextChanged();
    });
    edit->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return edit;
}

bool Edit::CanAdopt(QWidget* widget) const {
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget);
}

QLineEdit* Edit::LineEdit() const { return qobject_cast<QLineEdit*>(GetWidget()); }
QPlainTextEdit* Edit::TextEdit() const { return qobject_cast<QPlainTextEdit*>(GetWidget()); }
bool Edit::IsMultiLine() const { return TextEdit() != nullptr; }

// Runs on the textChanged signal of either widget, so text set by the program sends EN_CHANGE too.
// A refused change returns early and sends none.
void Edit::TextChanged() {
    if (auto* edit = TextEdit(); edit && m_limit > 0) {
        const QString text = edit->toPlainText();
        // Line breaks count as two bytes, as callers see them: with a limit of 5, "ab", a break
        // and "c" fit, but "ab", a break and "cd" make 6. Text the program sets is exempt and
        // becomes the new m_lastGood, even above the limit.
        if (!IsQuiet() && !m_setting && GbkText::FromUnicode(ToCrLf(text)).size() > m_limit) {
            // Typed or pasted past the limit: the change is refused.
            QuietScope quiet(this);
            // setPlainText moves the caret to the start, so its place is taken first and cut to
            // the restored length: after a fifth character typed behind four, 5 becomes 4.
            const int caret = std::min<int>(edit->textCursor().position(), int(m_lastGood.size()));
            edit->setPlainText(m_lastGood);
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(caret);
            edit->setTextCursor(cursor);
            return;
        }
        m_lastGood = text;
    }
    NotifyParent(EN_CHANGE);
}

void Edit::SetWindowTextW(const QString& text) {
    if (KeepsUserValue(text == GetWindowTextW())) return;  // a reload keeps what the user typed
    if (auto* edit = LineEdit()) {
        edit->setText(text);
    } else if (auto* multi = TextEdit()) {
        // textChanged fires inside setPlainText, so the flag must be up around that call for
        // TextChanged to accept text of any length.
        m_setting = true;
        multi->setPlainText(FromCrLf(text));
        m_setting = false;
    }
}

QString Edit::GetWindowTextW() const {
    if (auto* edit = LineEdit()) return edit->text();
    if (auto* multi = TextEdit()) return ToCrLf(multi->toPlainText());
    return QString();
}

// A negative start clears the selection, a negative end means the end of the text. In a single
// line of 5 characters, (0, -1) selects all 5 and (2, 99) the last 3.
void Edit::SetSel(int start, int end, BOOL) {
    if (auto* edit = LineEdit()) {
        const int length = int(edit->text().size());
        if (start < 0) {
            edit->deselect();
            return;
        }
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
        edit->setSelection(start, end - start);
    } else if (auto* multi = TextEdit()) {
        QTextCursor cursor = multi->textCursor();
        if (start < 0) {
            cursor.clearSelection();
        } else {
            TextCursorRange::Select(cursor, start, end);
        }
        // textCursor() returned a copy, so the change shows only once it is set back.
        multi->setTextCursor(cursor);
    }
}

// Without a selection both values are the caret position; without a widget both are 0.
void Edit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (auto* edit = LineEdit()) {
        if (edit->hasSelectedText()) {
            start = edit->selectionStart();
            end = edit->selectionEnd();
        } else {
            start = end = edit->cursorPosition();
        }
    } else if (auto* multi = TextEdit()) {
        TextCursorRange::Get(multi->textCursor(), start, end);
    }
}

// Start is in the low word and end in the high word, each cut to 16 bits; the overload above gives
// full positions.
DWORD Edit::GetSel() const {
    int start, end;
    GetSel(start, end);
    return MAKELONG(uint16_t(start), uint16_t(end));
}

// Replaces the selection, or inserts at the caret. m_setting stays down, so the byte limit applies
// as it does to typing.
void Edit::ReplaceSel(const QByteArray& gbk, BOOL) {
    const QString text = GbkText::ToUnicode(gbk);
    if (auto* edit = LineEdit()) {
        edit->insert(text);
    } else if (auto* multi = TextEdit()) {
        multi->textCursor().insertText(FromCrLf(text));
        multi->ensureCursorVisible();
    }
}

// Zero or a negative value removes the limit. Text already present is not shortened.
void Edit::LimitText(int maxBytes) {
    m_limit = std::max(0, maxBytes);
    if (auto* edit = LineEdit()) {
        // The line edit does not own its validator, so the previous one is deleted here; the new
        // one is a child of the edit and goes with it.
        delete edit->validator();
        edit->setValidator(m_limit > 0 ? new GbkLimitValidator(m_limit, edit) : nullptr);
    } else if (auto* multi = TextEdit()) {
        // Gives TextChanged a text to go back to if the very next change is refused.
        m_lastGood = multi->toPlainText();
    }
}

BOOL Edit::SetReadOnly(BOOL readOnly) {
    if (auto* edit = LineEdit()) edit->setReadOnly(readOnly);
    else if (auto* multi = TextEdit()) multi->setReadOnly(readOnly);
    else return FALSE;
    return TRUE;
}

int Edit::GetLineCount() const {
    // Counts paragraphs, not wrapped rows; an empty document has one.
    if (auto* multi = TextEdit()) return multi->document()->blockCount();
    return LineEdit() ? 1 : 0;
}

LRESULT Edit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case EM_SETSEL:
        // The cast through intptr_t keeps a start of -1 negative, which SetSel needs to clear the
        // selection.
        SetSel(int(intptr_t(wParam)), int(lParam));
        return 0;
    case EM_GETSEL: {
        int start, end;
        GetSel(start, end);
        return LRESULT(MAKELONG(uint16_t(start), uint16_t(end)));
    }
    case EM_SCROLLCARET:
        if (auto* multi = TextEdit()) multi->ensureCursorVisible();
        return TRUE;
    case EM_LIMITTEXT:
        LimitText(int(wParam));
        return 0;
    default:
        return Control::WindowProc(msg, wParam, lParam);
    }
}

void Edit::OnChar(UINT ch, UINT repeat, UINT flags) {
    // Codes below 0x20, such as Backspace and Enter, pass even in a number field, so editing keys
    // still work.
    if ((GetStyle() & ES_NUMBER) && ch >= 0x20 && (ch < '0' || ch > '9')) return;
    Control::OnChar(ch, repeat, flags);
}
