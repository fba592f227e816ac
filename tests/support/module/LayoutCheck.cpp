/*
 * Measures the controls of a window and reports texts that do not fit and controls that lie on
 * each other. Check starts Collect, which goes through the visible children, asks LabelCut or
 * ButtonCut about each text, and then compares the collected rectangles in pairs. A dialog inside
 * the window is walked by the same method under its own template id. The measuring helpers return
 * an empty string when the text fits, and otherwise the detail for the Fault.
 */
#include "LayoutCheck.h"

#include "Button.h"
#include "Dialog.h"
#include "GbkText.h"
#include "Static.h"
#include "TextButton.h"
#include "Wnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace layout {

namespace {

// Room a push button's face leaves its caption on each side: the border and the focus frame.
constexpr int kLayoutButtonMargin = 3;

// The rectangle is in the coordinates of the window's widget, so that controls with different
// parent widgets can be compared.
struct LaidControl {
    Wnd* wnd = nullptr;
    QRect rect;
    QString name;
};

QString RectText(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Statics that draw only a line, a frame or a fill, and group boxes: others may lie on them.
bool IsDecoration(const Wnd& control) {
    const QWidget* widget = control.GetWidget();
    if (qobject_cast<const QGroupBox*>(widget)) return true;
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (!label) return false;
    switch (control.GetStyle() & SS_TYPEMASK) {
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        return true;
    default:
        break;
    }
    // A label with nothing to show covers nothing.
    return label->text().isEmpty() && label->pixmap().isNull() && label->frameShape() == QFrame::NoFrame;
}

// How wide and high a label's text is laid out in its rectangle, as the label draws it.
QString LabelCut(const QLabel& label) {
    const QString text = label.text();
    if (text.isEmpty()) return {};
    const QRect box = label.contentsRect();
    const QFontMetrics fm(label.font());
    if (!label.wordWrap()) {
        const int width = fm.horizontalAdvance(text);
        if (width <= box.width()) return {};
        return QStringLiteral("text %1 px wide in %2 px").arg(width).arg(box.width());
    }
    // The height of 1 << 20 leaves the text free to wrap downwards, so only the width limits it. A
    // word too long to break still makes the result wider than the box.
    const QRect laid = fm.boundingRect(QRect(0, 0, box.width(), 1 << 20), int(label.alignment()) | Qt::TextWordWrap, text);
    // Lines that show: at least one, and a further one when most of it is inside the rectangle.
    const int line = std::max(1, fm.lineSpacing());
    // Adding a third of a line counts a last line that is at least about two thirds visible. With
    // 15 px lines, a 40 px box shows (40 + 5) / 15 = 3 lines and a 39 px box shows 2.
    const int lines = std::max(1, (box.height() + line / 3) / line);
    // Rounded up: 46 px of text at 15 px a line needs 4 lines.
    const int needed = (laid.height() + line - 1) / line;
    if (laid.width() <= box.width() && needed <= lines) return {};
    return QStringLiteral("text needs %1 line(s) %2 px wide; %3 x %4 px show %5 line(s)")
        .arg(needed)
        .arg(laid.width())
        .arg(box.width())
        .arg(box.height())
        .arg(lines);
}

QString ButtonCut(const Button& control) {
    // Tested before the owner-draw style below, so a TextButton is measured whatever its type bits
    // say.
    if (const auto* text = dynamic_cast<const TextButton*>(&control)) {
        const QString caption = GbkText::ToUnicode(text->m_caption);
        if (caption.isEmpty() || text->GetCaptionFont().IsNull()) return {};
        const int width = QFontMetrics(text->GetCaptionFont().GetQFont()).horizontalAdvance(caption);
        const int room = control.GetWidget()->width();
        if (width <= room) return {};
        return QStringLiteral("caption %1 px wide in %2 px").arg(width).arg(room);
    }
    if ((control.GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) return {};  // the owner paints a picture
    const auto* button = qobject_cast<const QAbstractButton*>(control.GetWidget());
    if (!button || button->text().isEmpty()) return {};
    // The mark of a mnemonic takes no room on the face: "&Save" is measured as "Save".
    const QString text = QString(button->text()).remove(u'&');
    const QFontMetrics fm(button->font());
    const int width = fm.horizontalAdvance(text);
    int room = 0;
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        room = push->width() - 2 * kLayoutButtonMargin;
    } else {
        // A check box or radio button: from where its style puts the text beside the indicator to
        // the button's edge, which clips it.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
        const QRect contents = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
        // A 100 px wide button whose text starts at 20 leaves 80 px.
        room = button->width() - contents.left();
    }
    if (width <= room) return {};
    return QStringLiteral("caption %1 px wide, room for %2 px").arg(width).arg(room);
}

void Collect(Wnd& window, int templateId, const QString& name, QList<Fault>& faults) {
    QWidget* host = window.GetWidget();
    if (!host) return;
    std::vector<LaidControl> laid;
    for (Wnd* child : window.Children()) {
        QWidget* widget = child->GetWidget();
        // Visibility is judged relative to the host, so the check also works while the window
        // itself is not shown.
        if (!widget || !widget->isVisibleTo(host)) continue;
        // There is no skip after the recursion: the inner dialog goes on to be compared as one
        // rectangle with its siblings, while its own controls are compared only among themselves.
        if (auto* inner = dynamic_cast<Dialog*>(child)) {
            Collect(*inner, inner->GetTemplateId(), name + QStringLiteral(" / dialog %1").arg(inner->GetTemplateId()),
                    faults);
        }
        // Leaves out both checks, so a group box neither overlaps its contents nor has its title
        // measured.
        if (IsDecoration(*child)) continue;
        const QRect rect(widget->mapTo(host, QPoint(0, 0)), widget->size());
        LaidControl control{child, rect, ControlName(*child)};
        QString cut;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            cut = LabelCut(*label);
        } else if (const auto* button = dynamic_cast<const Button*>(child)) {
            cut = ButtonCut(*button);
        }
        if (!cut.isEmpty()) faults << Fault{templateId, name, control.name, {}, RectText(rect) + QStringLiteral(": ") + cut};
        laid.push_back(control);
    }
    for (size_t a = 0; a < laid.size(); ++a) {
        for (size_t b = a + 1; b < laid.size(); ++b) {
            // Each pair is tested once. Controls that merely touch do not intersect: one at x 0
            // with width 10 ends at pixel 9, and its neighbour may start at 10.
            if (!laid[a].rect.intersects(laid[b].rect)) continue;
            faults << Fault{templateId, name, laid[a].name, laid[b].name,
                            RectText(laid[a].rect) + QStringLiteral(" and ") + RectText(laid[b].rect)};
        }
    }
}

}  // namespace

QString Fault::Describe() const {
    // The last texts go in with one call, so a percent sign and digit inside a control's name is
    // not taken for a placeholder.
    if (IsOverlap()) return QStringLiteral("%1 (template %2): %3 and %4 overlap %5").arg(window).arg(templateId).arg(first, second, detail);
    return QStringLiteral("%1 (template %2): the text of %3 is cut %4").arg(window).arg(templateId).arg(first, detail);
}

QString ControlName(const Wnd& control) {
    const int id = control.GetDlgCtrlID();
    // These ids do not tell one control from another (0xFFFF is -1 in 16 bits), so the quoted text
    // names the control instead.
    if (id != -1 && id != 0xFFFF && id != 0) return QString::number(id);
    QString text = control.GetWindowTextW();
    if (const auto* label = qobject_cast<const QLabel*>(control.GetWidget())) text = label->text();
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QList<Fault> Check(Wnd& window, int templateId, const QString& name) {
    // Faults of an inner dialog come where that child is met; overlaps among the window's own
    // controls come last.
    QList<Fault> faults;
    Collect(window, templateId, name, faults);
    return faults;
}

}  // namespace layout
