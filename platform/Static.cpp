#include "Static.h"

#include "GbkText.h"
#include "HostWidget.h"

#include <QGroupBox>
#include <QLabel>

BOOL Static::Create(const QByteArray& text, DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, GbkText::ToUnicode(text));
}

QWidget* Static::CreateWidget(QWidget* parentWidget, DWORD style) {
    QWidget* widget;
    if (m_groupBox) {
        widget = new HostWidget<QGroupBox>(parentWidget);
    } else {
        auto* label = new HostWidget<QLabel>(parentWidget);
        label->setTextFormat(Qt::PlainText);  // texts from the server are never markup
        const DWORD type = style & SS_TYPEMASK;
        Qt::Alignment align = Qt::AlignTop;
        align |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        if (style & SS_CENTERIMAGE) align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
        label->setAlignment(align);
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
            label->setAutoFillBackground(true);
            break;
        }
        default:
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

bool Static::CanAdopt(QWidget* widget) const {
    return qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget);
}

bool Static::IsGroupBox() const { return qobject_cast<QGroupBox*>(GetWidget()) != nullptr; }

void Static::SetWindowTextW(const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) label->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(GetWidget())) box->setTitle(text);
}

QString Static::GetWindowTextW() const {
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(GetWidget())) return box->title();
    return QString();
}
