#pragma once
// The font chooser: face, style, size, underline, strike-out and, when asked, the colour, in one
// dialog. It opens on the description as the clerk knows it (the face name as stored, "宋体",
// the size as the height's magnitude, 常规 or 粗体), and draws its sample with the installed
// stand-in of that face. What the clerk leaves alone comes back as it came: the face name's
// bytes, the height with its sign (a cell or a character height), the exact weight and the
// colour; a changed size keeps the height's sign, a changed boldness gives weight 700 or 400.
// Face, style and size are each an edit over its list, as the platform's chooser has them: the
// edit is the stop that Tab and the mnemonic reach, its whole text selected; typing in it
// highlights the first entry it begins, the arrow keys and a click choose an entry into it, and
// 确定 takes only a face and a style the lists hold, else a box names the field.
#include "WinTypes.h"

#include <QDialog>
#include <QFont>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class Wnd;

class FontDialog : public QDialog {
    Q_OBJECT

public:
    // IDOK with `font` (and `*color` when given) replaced by the choice, or IDCANCEL with both
    // unchanged. Without `color` no colour is offered.
    static int Choose(Wnd* owner, LOGFONT& font, COLORREF* color);

    FontDialog(const LOGFONT& font, const COLORREF* color, QWidget* parent);

    // What the dialog shows now.
    QString FaceText() const;
    QString StyleText() const;
    QString SizeText() const;
    // The description and colour the dialog would give back if accepted now.
    LOGFONT Chosen() const;
    COLORREF ChosenColor() const;
    // The font the sample is drawn with.
    QFont SampleFont() const;

    // The styles, as the list offers them.
    static constexpr const char* kRegular = "常规";
    static constexpr const char* kItalic = "斜体";
    static constexpr const char* kBold = "粗体";
    static constexpr const char* kBoldItalic = "粗斜体";
    // The boxes of 确定 over a face or a style the lists do not hold.
    static constexpr const char* kNoSuchFace = "没有该名称的字体。\n请从字体列表中选择字体。";
    static constexpr const char* kNoSuchStyle = "没有该名称的字形。\n请从字形列表中选择字形。";

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // An edit over its list, and the label whose mnemonic reaches the edit.
    struct Pair {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QListWidget* list = nullptr;
    };
    const Pair* PairOf(const QObject* part) const;
    // The text typed into a face or style edit: the entry it names, else the first it begins, is
    // highlighted (none for an empty text).
    void FollowTyping(QLineEdit* edit, QListWidget* list);
    // The box over a face or style that no entry has, and the keyboard back in its edit.
    void Refuse(QLineEdit* edit, const char* text);
    void ShowChoice();

    LOGFONT m_start;
    COLORREF m_startColor = 0;
    bool m_offersColor = false;
    QString m_startFace;
    QLineEdit* m_faceEdit;
    QListWidget* m_faces;
    QLineEdit* m_styleEdit;
    QListWidget* m_styles;
    QLineEdit* m_sizeEdit;
    QListWidget* m_sizes;
    Pair m_pairs[3];
    QCheckBox* m_strikeOut;
    QCheckBox* m_underline;
    QComboBox* m_colors = nullptr;
    QWidget* m_sample;
};
