#pragma once
// The font chooser (FontDialog) answered as a clerk answers it: once it shows, what it shows is
// read, a size typed, a face or a style clicked, 确定 or 取消 pressed, with real keys and clicks.
#include "FontDialog.h"
#include "TestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace testutil {

// What the chooser showed when it opened.
struct FontChooserSeen {
    bool shown = false;
    QString face, style, size;
    QString selectedFace;  // the face list's chosen (selected) entry
    QFont sample;          // what the sample is drawn with
    int colors = -1;       // entries of the colour box; -1 without one
    QString color;         // the colour box's text
};

// Call before the action that opens the chooser: once it shows (within `timeoutMs`), what it
// shows goes to the result, then `answer` acts on it and must end it (PressFontChooser). A
// modal dialog of another kind showing instead is cancelled when the time is over.
inline std::shared_ptr<FontChooserSeen> WhenFontChooserShows(std::function<void(FontDialog&)> answer,
                                                             int timeoutMs = 10000) {
    auto seen = std::make_shared<FontChooserSeen>();
    auto* timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, deadline, answer = std::move(answer)] {
        auto* dialog = qobject_cast<FontDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (!deadline->hasExpired()) return;
            // Another dialog in its place would hold the test: it is closed.
            timer->stop();
            timer->deleteLater();
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
            return;
        }
        timer->stop();
        timer->deleteLater();
        seen->shown = true;
        seen->face = dialog->FaceText();
        seen->style = dialog->StyleText();
        seen->size = dialog->SizeText();
        auto* faces = dialog->findChild<QListWidget*>(QStringLiteral("faces"));
        seen->selectedFace = faces && !faces->selectedItems().isEmpty() ? faces->selectedItems().first()->text() : QString();
        seen->sample = dialog->SampleFont();
        if (auto* colors = dialog->findChild<QComboBox*>(QStringLiteral("colors"))) {
            seen->colors = colors->count();
            seen->color = colors->currentText();
        }
        answer(*dialog);
    });
    timer->start(10);
    return seen;
}

// Types `size` over the size field's text.
inline void TypeFontSize(FontDialog& d, const QString& size) {
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("sizeEdit"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, size);
}

// Clicks the entry `text` of the list named `list` ("faces", "styles", "sizes").
inline bool ClickFontChoice(FontDialog& d, const char* list, const QString& text) {
    auto* l = d.findChild<QListWidget*>(QString::fromLatin1(list));
    const QList<QListWidgetItem*> found = l ? l->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem*>{};
    if (found.isEmpty()) return false;
    l->scrollToItem(found.first());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found.first()).center());
    return l->selectedItems() == QList<QListWidgetItem*>{found.first()};
}

// Chooses the colour named `name` in the colour box.
inline bool ChooseFontColor(FontDialog& d, const QString& name) {
    auto* box = d.findChild<QComboBox*>(QStringLiteral("colors"));
    const int i = box ? box->findText(name) : -1;
    if (i < 0) return false;
    box->setFocus();
    while (box->currentIndex() != i) QTest::keyClick(box, box->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
    return true;
}

// Presses 确定 ("ok") or 取消 ("cancel").
inline void PressFontChooser(FontDialog& d, const char* button) {
    QTest::mouseClick(d.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// A key (Alt+F: Qt::Key_F, Qt::AltModifier) to the widget with the chooser's keyboard, once the
// chooser is the active window (its mnemonics work only there).
inline void PressInFontChooser(FontDialog& d, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    d.activateWindow();
    WaitUntil([&] { return d.isActiveWindow(); });
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &d ? focus : &d, key, modifiers);
}

// Text typed where the chooser's keyboard is: Latin letters key by key, others as an input
// method commits them.
inline void TypeInFontChooser(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    bool latin = true;
    for (QChar ch : text) latin = latin && ch.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(focus, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(focus, &commit);
}

// The chooser's field that has its keyboard ("faceEdit", "styleEdit", "sizeEdit"...), and its
// selected text.
inline QString FontChooserFocus(FontDialog& d, QString* selected = nullptr) {
    QWidget* focus = d.focusWidget();
    if (selected) {
        auto* edit = qobject_cast<QLineEdit*>(focus);
        *selected = edit ? edit->selectedText() : QString();
    }
    return focus ? focus->objectName() : QString();
}

}  // namespace testutil
