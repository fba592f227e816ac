/*
 * Turns the control's calls and messages into operations on a QTextEdit and its document. Text and
 * pictures go in through a copy of the edit's cursor, which is then set back so that the next
 * insertion follows; text takes the edit's current format, freed of picture properties. Character
 * formats pass through ToQtFormat and FromQtFormat, and the default colour is kept as a property
 * of the widget, beside the document's default font. TextEdit() is null while no QTextEdit is
 * attached, and the methods then change nothing.
 */
#include "RichEdit.h"

#include "Font.h"
#include "GbkText.h"
#include "HostWidget.h"
#include "TextCursorRange.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <atomic>
#include <cstring>

namespace {

// A twip is 1/1440 inch, so at 96 pixels to the inch a pixel is 15 of them.
constexpr int kTwipsPerPixel = 15;
// The dynamic property that holds the default text colour, for text whose format names no colour
// of its own.
const char* const kDefaultColorProperty = "tarnwickDefaultColor";

COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Every inserted picture gets a resource name of its own, so each holds its own copy.
QUrl NextPictureName() {
    static std::atomic<unsigned> counter{0};
    return QUrl(QStringLiteral("tarnwick-picture:%1").arg(counter.fetch_add(1) + 1));
}

// The text part of a format: a caret right behind a picture carries the picture's format,
// which text must not inherit.
QTextCharFormat TextOnly(QTextCharFormat f) {
    if (!f.isImageFormat()) return f;
    for (int property : {int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                         int(QTextFormat::ImageHeight), int(QTextFormat::ImageQuality)}) {
        f.clearProperty(property);
    }
    f.setObjectType(QTextFormat::NoObject);
    return QTextCharFormat(f);
}

// Sets only the properties named in dwMask, so that merging or resolving the result leaves the
// others as they were. CFM_CHARSET has no effect here.
QTextCharFormat ToQtFormat(const CHARFORMAT& cf) {
    QTextCharFormat f;
    if (cf.dwMask & CFM_FACE) {
        // The length is bounded because a name may fill all 32 bytes and have no terminating zero.
        const QByteArray face(cf.szFaceName, int(strnlen(cf.szFaceName, sizeof(cf.szFaceName))));
        f.setFontFamilies(QStringList{Font::SubstituteFamily(GbkText::ToUnicode(face))});
    }
    if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) {
        // A height of 180 becomes 12 pixels; one below 15 would divide to 0 and is raised to 1.
        // Zero and negative heights are skipped above, which leaves the size unset.
        f.setProperty(QTextFormat::FontPixelSize, std::max(1, std::abs(cf.yHeight) / kTwipsPerPixel));
    }
    if (cf.dwMask & CFM_BOLD) f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (cf.dwMask & CFM_ITALIC) f.setFontItalic(cf.dwEffects & CFE_ITALIC);
    if (cf.dwMask & CFM_UNDERLINE) f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
    if (cf.dwMask & CFM_STRIKEOUT) f.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
    if (cf.dwMask & CFM_COLOR) {
        // The automatic colour wins over crTextColor, whatever that holds.
        if (cf.dwEffects & CFE_AUTOCOLOR) f.setForeground(QColor(Qt::black));
        else f.setForeground(ToQColor(cf.crTextColor));
    }
    return f;
}

// Reports a complete format: what `f` leaves unset is taken from `base`, so the mask names every
// field. cbSize, the character set and the pitch are left as the caller had them.
void FromQtFormat(const QTextCharFormat& f, const QFont& base, CHARFORMAT& cf) {
    const QFont font = f.font().resolve(base);
    cf.dwMask = CFM_ALL;
    cf.dwEffects = 0;
    if (font.bold()) cf.dwEffects |= CFE_BOLD;
    if (font.italic()) cf.dwEffects |= CFE_ITALIC;
    if (font.underline()) cf.dwEffects |= CFE_UNDERLINE;
    if (font.strikeOut()) cf.dwEffects |= CFE_STRIKEOUT;
    int px = font.pixelSize();
    // A font sized in points has a pixel size of -1: 9 points give 12 pixels, and so a height of
    // 180.
    if (px <= 0) px = int(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    cf.yHeight = px * kTwipsPerPixel;
    cf.yOffset = 0;
    if (f.hasProperty(QTextFormat::ForegroundBrush)) cf.crTextColor = FromQColor(f.foreground().color());
    else cf.dwEffects |= CFE_AUTOCOLOR;
    const QStringList families = font.families();
    // One byte less than the field is asked for, so that the zeroed field keeps its terminator
    // behind the longest name.
    const QByteArray face = GbkText::CutToBytes(
        GbkText::FromUnicode(families.isEmpty() ? font.family() : families.first()), int(sizeof(cf.szFaceName)) - 1);
    std::memset(cf.szFaceName, 0, sizeof(cf.szFaceName));
    std::memcpy(cf.szFaceName, face.constData(), size_t(face.size()));
}

}  // namespace

BOOL RichEdit::Create(DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, QString());
}

QWidget* RichEdit::CreateWidget(QWidget* parentWidget, DWORD style) {
    auto* edit = new HostWidget<QTextEdit>(parentWidget);
    edit->setAcceptRichText(false);  // pasted or typed text stays plain as well
    edit->setReadOnly(style & ES_READONLY);
    edit->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Without ES_AUTOHSCROLL, lines wrap at the width of the control.
    edit->setLineWrapMode((style & ES_AUTOHSCROLL) ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    edit->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // Tab moves on to the next control instead of going into the text.
    edit->setTabChangesFocus(true);
    // Set from the start, so that the format getters have a colour before SetDefaultCharFormat is
    // called.
    edit->setProperty(kDefaultColorProperty, QColor(Qt::black));
    return edit;
}

bool RichEdit::CanAdopt(QWidget* widget) const { return qobject_cast<QTextEdit*>(widget) != nullptr; }

QTextEdit* RichEdit::TextEdit() const { return qobject_cast<QTextEdit*>(GetWidget()); }

void RichEdit::SetSel(int start, int end) {
    QTextEdit* edit = TextEdit();
    if (!edit) return;
    QTextCursor cursor = edit->textCursor();
    if (start < 0) {
        // Moving without keeping the anchor also clears the selection. `end` is not looked at for
        // a negative start.
        cursor.movePosition(QTextCursor::End);
    } else {
        TextCursorRange::Select(cursor, start, end);
    }
    edit->setTextCursor(cursor);
}

void RichEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (QTextEdit* edit = TextEdit()) TextCursorRange::Get(edit->textCursor(), start, end);
}

void RichEdit::ReplaceSel(const QByteArray& gbk, BOOL) { ReplaceSelW(GbkText::ToUnicode(gbk)); }

void RichEdit::ReplaceSelW(const QString& text) {
    QTextEdit* edit = TextEdit();
    if (!edit) return;
    // The format is passed explicitly, so a format set just before with nothing selected applies
    // to this text. A selection is replaced.
    QTextCursor cursor = edit->textCursor();
    // insertText takes the text as it is: "<b>" stays those three characters.
    cursor.insertText(text, TextOnly(edit->currentCharFormat()));
    edit->setTextCursor(cursor);
}

BOOL RichEdit::InsertPicture(const QImage& picture) {
    QTextEdit* edit = TextEdit();
    if (!edit || picture.isNull()) return FALSE;
    const QUrl name = NextPictureName();
    // The deep copy cuts the tie to the caller's pixels, which may be changed or freed afterwards.
    edit->document()->addResource(QTextDocument::ImageResource, name, picture.copy());
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(picture.width());
    format.setHeight(picture.height());
    QTextCursor cursor = edit->textCursor();
    // Read before the insertion, after which the caret's format is the picture's own.
    const QTextCharFormat around = TextOnly(edit->currentCharFormat());
    cursor.insertImage(format);
    edit->setTextCursor(cursor);
    edit->setCurrentCharFormat(around);  // the text typed after a picture keeps the run's format
    return TRUE;
}

BOOL RichEdit::SetReadOnly(BOOL readOnly) {
    QTextEdit* edit = TextEdit();
    if (!edit) return FALSE;
    edit->setReadOnly(readOnly);
    return TRUE;
}

BOOL RichEdit::SetSelectionCharFormat(const CHARFORMAT& cf) {
    QTextEdit* edit = TextEdit();
    if (!edit) return FALSE;
    // With only a caret behind a picture, the merge below would build on the picture's format and
    // the next text would inherit it. A real selection is left alone, so pictures in it stay
    // pictures.
    if (edit->currentCharFormat().isImageFormat() && !edit->textCursor().hasSelection()) {
        edit->setCurrentCharFormat(TextOnly(edit->currentCharFormat()));
    }
    edit->mergeCurrentCharFormat(ToQtFormat(cf));
    return TRUE;
}

DWORD RichEdit::GetSelectionCharFormat(CHARFORMAT& cf) const {
    QTextEdit* edit = TextEdit();
    if (!edit) return 0;
    // This is the format at the cursor, so a selection of mixed runs reports that one format and
    // not what they share.
    QTextCharFormat f = TextOnly(edit->currentCharFormat());
    // Text without a colour of its own is drawn in the default colour, so that colour is reported
    // instead of the automatic one.
    if (!f.hasProperty(QTextFormat::ForegroundBrush)) {
        f.setForeground(edit->property(kDefaultColorProperty).value<QColor>());
    }
    FromQtFormat(f, edit->document()->defaultFont(), cf);
    return cf.dwMask;
}

BOOL RichEdit::SetDefaultCharFormat(const CHARFORMAT& cf) {
    QTextEdit* edit = TextEdit();
    if (!edit) return FALSE;
    const QTextCharFormat f = ToQtFormat(cf);
    // Resolving over the old default font keeps what dwMask does not name: setting only bold
    // leaves face and size.
    edit->document()->setDefaultFont(f.font().resolve(edit->document()->defaultFont()));
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        edit->setProperty(kDefaultColorProperty, f.foreground().color());
        // The palette colours text that has no foreground of its own; runs given a colour keep it.
        // The property above is what the getters read.
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, f.foreground().color());
        edit->setPalette(pal);
    }
    return TRUE;
}

DWORD RichEdit::GetDefaultCharFormat(CHARFORMAT& cf) const {
    QTextEdit* edit = TextEdit();
    if (!edit) return 0;
    QTextCharFormat f;
    f.setFont(edit->document()->defaultFont());
    f.setForeground(edit->property(kDefaultColorProperty).value<QColor>());
    FromQtFormat(f, edit->document()->defaultFont(), cf);
    return cf.dwMask;
}

// Counts paragraphs, not the lines that wrapping makes: an empty document has 1, and "a\r\nb" has
// 2.
int RichEdit::GetLineCount() const {
    QTextEdit* edit = TextEdit();
    return edit ? edit->document()->blockCount() : 0;
}

int RichEdit::GetTextLength() const {
    QTextEdit* edit = TextEdit();
    // Qt counts the separator that ends the last paragraph too, so an empty document has 1
    // character there and 0 here.
    return edit ? edit->document()->characterCount() - 1 : 0;
}

namespace {

// Walks the pictures in document order. `visit` returns true to go on and false to end the whole
// walk, not just the current fragment.
template <class Visit>
void ForEachPicture(const QTextDocument* doc, Visit&& visit) {
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
            // A fragment of several equal pictures holds one replacement character per picture.
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            for (int i = 0; i < fragment.length(); ++i) {
                if (!visit(image)) return;
            }
        }
    }
}

}  // namespace

int RichEdit::GetPictureCount() const {
    QTextEdit* edit = TextEdit();
    if (!edit) return 0;
    int count = 0;
    ForEachPicture(edit->document(), [&](const QTextImageFormat&) {
        ++count;
        return true;
    });
    return count;
}

QImage RichEdit::GetPicture(int index) const {
    QTextEdit* edit = TextEdit();
    if (!edit || index < 0) return QImage();
    QImage found;
    int i = 0;
    ForEachPicture(edit->document(), [&](const QTextImageFormat& format) {
        // `i` counts the pictures passed. An index at or past their number matches none, and the
        // null image is returned.
        if (i++ != index) return true;
        found = edit->document()->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
        return false;
    });
    return found;
}

void RichEdit::SetWindowTextW(const QString& text) {
    QTextEdit* edit = TextEdit();
    if (!edit) return;
    // Replaces the whole content, pictures included, and clears the undo history. Markup in the
    // text is not interpreted.
    edit->setPlainText(text);
}

QString RichEdit::GetWindowTextW() const {
    QTextEdit* edit = TextEdit();
    if (!edit) return QString();
    // Each break grows to two characters here but counts as one in GetTextLength and in selection
    // positions: "a\nb" has length 3 there and 4 in this string.
    return edit->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

LRESULT RichEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    QTextEdit* edit = TextEdit();
    switch (msg) {
    case WM_VSCROLL: {
        if (!edit) return 0;
        QScrollBar* bar = edit->verticalScrollBar();
        // The low word is the scroll code. Codes not listed, such as those for dragging the thumb,
        // scroll nothing and still count as handled.
        switch (LOWORD(wParam)) {
        case SB_TOP: bar->setValue(bar->minimum()); break;
        case SB_BOTTOM: bar->setValue(bar->maximum()); break;
        case SB_LINEUP: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case SB_LINEDOWN: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case SB_PAGEUP: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        case SB_PAGEDOWN: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        default: break;
        }
        return 0;
    }
    case EM_SETSEL:
        // wParam is unsigned, so it goes through intptr_t for a start of -1 to arrive as -1.
        SetSel(int(intptr_t(wParam)), int(lParam));
        return 0;
    case EM_GETSEL: {
        int start, end;
        GetSel(start, end);
        // Each end gets 16 bits of the reply, which is exact up to 65535; GetSel gives the full
        // values.
        return LRESULT(MAKELONG(uint16_t(start), uint16_t(end)));
    }
    case EM_SCROLLCARET:
        if (edit) edit->ensureCursorVisible();
        return TRUE;
    default:
        return Control::WindowProc(msg, wParam, lParam);
    }
}
