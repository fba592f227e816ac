/*
 * Builds the widget for a static control and carries text between it and the window calls.
 * CreateWidget takes a group box or a label according to m_groupBox, then turns the SS_ bits into
 * alignment, frame, palette and fill. The label repaints through a KeptPicture while a snapshot of
 * its look compares equal; the group box draws its own frame and title. The text calls go by the
 * class of the widget they find, so they serve an adopted widget as well as a created one.
 */
#include "Static.h"

#include "GbkText.h"
#include "HostWidget.h"
#include "KeptPicture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPicture>
#include <QPixmap>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace {

// A text label shows its kept picture while its look and what lies beneath it are unchanged.
class KeptLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        // m_look is not reset here, so without the drop an old picture could still count as
        // matching once the label is plain again.
        if (!IsPlainText()) {
            m_picture.Drop();
            QLabel::paintEvent(e);
            return;
        }
        Look look = CurrentLook();
        // The lambda lets KeptPicture run QLabel's own painting when it needs to. m_look takes the
        // new look only when Paint returns true; otherwise the next paint is compared with the old
        // look again.
        if (m_picture.Paint(this, e->region(), look == m_look, [&] { QLabel::paintEvent(e); })) m_look = std::move(look);
    }

private:
    // The properties that decide the label's pixels, compared member by member. A further property
    // that changes the drawing has to be added both here and in CurrentLook, at the same position,
    // because the aggregate is filled in order.
    struct Look {
        QString text;
        QFont font;
        QPalette palette;
        QRect contents;
        QSize size;
        Qt::Alignment alignment;
        QPalette::ColorGroup group = QPalette::Active;
        bool enabled = false;
        bool active = false;
        bool wrap = false;
        int indent = 0;
        int margin = 0;
        int frame = 0;  // shape, shadow and widths packed
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QPalette::ColorRole role = QPalette::NoRole;
        const QStyle* style = nullptr;
        bool operator==(const Look&) const = default;
    };

    Look CurrentLook() const {
        // The frame value puts each part in its own byte: a sunken HLine with line width 1 and
        // mid-line width 0 gives 4 | 0x3000 | 0x10000 = 0x13004.
        return Look{text(),
                    font(),
                    palette(),
                    contentsRect(),
                    size(),
                    alignment(),
                    palette().currentColorGroup(),
                    isEnabled(),
                    isActiveWindow(),
                    wordWrap(),
                    indent(),
                    margin(),
                    int(frameShape()) | int(frameShadow()) << 8 | lineWidth() << 16 | midLineWidth() << 24,
                    layoutDirection(),
                    foregroundRole(),
                    style()};
    }

    // A mnemonic's underline may come and go with the keyboard; selectable text has a cursor.
    bool IsPlainText() const {
        return textFormat() == Qt::PlainText && !text().isEmpty() && !text().contains(u'&') && !hasScaledContents() &&
               !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)) &&
               pixmap().isNull() && picture().isNull() && !movie();
    }

    KeptPicture m_picture;
    Look m_look;
};

// A group box drawn as on the platform the templates were laid out for: an etched frame whose
// top line runs through the middle of the title's height, so that it stays above the controls
// the box holds, and the title on the line near the left, with the line left out behind it.
class GroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    // With a font 16 pixels high the dark top line runs at y = 8 and the white one at y = 9. The
    // line stops at x = 6 and resumes at 8 + textWidth, so a title 40 pixels wide (textWidth 44)
    // leaves x = 7 to 51 clear.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int top = fm.height() / 2;
        // The last pixel column and row. The dark pass ends one short of them so that the white
        // pass, shifted by 1, still fits: at width 100 the right-hand lines stand at x = 98 and
        // 99.
        const int right = width() - 1;
        const int bottom = height() - 1;
        const QString text = title();
        const int textLeft = 8;
        // The 4 extra pixels become a margin of 2 on either side, as the title is drawn centred.
        // Width 0 for an empty title selects the unbroken top line below.
        const int textWidth = text.isEmpty() ? 0 : fm.horizontalAdvance(text) + 4;
        // Dark line, then the white one a pixel below and right of it.
        for (const auto& [pen, shift] : {std::pair{QColor(160, 160, 160), 0}, std::pair{QColor(255, 255, 255), 1}}) {
            p.setPen(pen);
            const int t = top + shift;
            p.drawLine(shift, t, shift, bottom - 1 + shift);
            p.drawLine(shift, bottom - 1 + shift, right - 1 + shift, bottom - 1 + shift);
            p.drawLine(right - 1 + shift, t, right - 1 + shift, bottom - 1 + shift);
            if (textWidth > 0) {
                p.drawLine(shift, t, textLeft - 2, t);
                p.drawLine(textLeft + textWidth, t, right - 1 + shift, t);
            } else {
                p.drawLine(shift, t, right - 1 + shift, t);
            }
        }
        if (textWidth > 0) {
            // The colour group is named outright, so the title does not change colour when its
            // window loses activation.
            p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            p.drawText(QRect(textLeft, 0, textWidth, fm.height()), Qt::AlignCenter | Qt::TextSingleLine, text);
        }
    }
};

}  // namespace

BOOL Static::Create(const QByteArray& text, DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, GbkText::ToUnicode(text));
}

QWidget* Static::CreateWidget(QWidget* parentWidget, DWORD style) {
    QWidget* widget;
    if (m_groupBox) {
        widget = new HostWidget<GroupFrame>(parentWidget);
    } else {
        auto* label = new HostWidget<KeptLabel>(parentWidget);
        label->setTextFormat(Qt::PlainText);  // texts from the server are never markup
        const DWORD type = style & SS_TYPEMASK;
        Qt::Alignment align = Qt::AlignTop;
        align |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        // Only the vertical part is exchanged. Qt::AlignTop must go first, or two vertical
        // alignments would be set together.
        if (style & SS_CENTERIMAGE) align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
        label->setAlignment(align);
        // The remaining types, SS_LEFTNOWORDWRAP among them, stay unwrapped.
        label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        switch (type) {
        case SS_ETCHEDHORZ:
            label->setFrameShape(QFrame::HLine);
            label->setFrameShadow(QFrame::Sunken);
            break;
        case SS_ETCHEDVERT:
            label->setFrameShape(QFrame::VLine);
            label->setFrameShadow(QFrame::Sunken);
            break;
        case SS_ETCHEDFRAME:
            label->setFrameShape(QFrame::Box);
            label->setFrameShadow(QFrame::Sunken);
            break;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: {
            label->setFrameShape(QFrame::Box);
            label->setFrameShadow(QFrame::Plain);
            // QFrame draws a Plain frame in the palette's WindowText colour, so the frame colour
            // is set there.
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, type == SS_BLACKFRAME ? Qt::black
                                               : type == SS_GRAYFRAME ? QColor(128, 128, 128)
                                                                      : Qt::white);
            label->setPalette(pal);
            break;
        }
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT: {
            QPalette pal = label->palette();
            pal.setColor(QPalette::Window, type == SS_BLACKRECT ? Qt::black
                                           : type == SS_GRAYRECT ? QColor(128, 128, 128)
                                                                 : Qt::white);
            label->setPalette(pal);
            // A child widget does not fill itself with its Window colour unless this is on.
            label->setAutoFillBackground(true);
            break;
        }
        default:
            // SS_SUNKEN is a flag beside the type and not a type, hence the test on the whole
            // style. It takes effect only for types without a case above.
            if (style & SS_SUNKEN) {
                label->setFrameShape(QFrame::Panel);
                label->setFrameShadow(QFrame::Sunken);
            }
            break;
        }
        widget = label;
    }
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

// Accepts the Qt base classes, so a plain QLabel or QGroupBox made elsewhere will do. m_groupBox
// is not consulted; IsGroupBox asks the widget itself for the same reason.
bool Static::CanAdopt(QWidget* widget) const {
    return qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget);
}

bool Static::IsGroupBox() const { return qobject_cast<QGroupBox*>(GetWidget()) != nullptr; }

// Without a widget both casts give null and the text is dropped.
void Static::SetWindowTextW(const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) label->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(GetWidget())) box->setTitle(text);
}

QString Static::GetWindowTextW() const {
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(GetWidget())) return box->title();
    return QString();
}
