/*
 * Lets the user edit a LOGFONT, and optionally a colour, with a live sample. The record passed in
 * is kept as the starting point, and the result is worked out from the controls as that record
 * plus what differs from it. Each of face, style and size is an edit paired with a list: a choice
 * in the list rewrites the edit, while typing moves the list's selection with its signals blocked,
 * so the two don't chase each other. Each such change ends in a redrawn sample. The result is read
 * from the list selections for face and style, but from the edit for the size.
 */
#include "FontDialog.h"

#include "Font.h"
#include "GbkText.h"
#include "MessageBoxHook.h"
#include "WindowChrome.h"
#include "Wnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The sizes the list offers; any other can be typed.
constexpr int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The colours a font's colour box offers, as Windows names them.
struct NamedColour {
    // UTF-8; the constructor decodes it with fromUtf8.
    const char* name;
    COLORREF color;
};
// The box shows them in this order. The record's colour is looked up by exact value, so RGB(1, 0,
// 0) matches none of them and gets an entry of its own.
constexpr NamedColour kFontColours[] = {
    {"黑色", RGB(0, 0, 0)},         {"栗色", RGB(128, 0, 0)},     {"绿色", RGB(0, 128, 0)},
    {"橄榄色", RGB(128, 128, 0)},   {"深蓝色", RGB(0, 0, 128)},   {"紫色", RGB(128, 0, 128)},
    {"深青色", RGB(0, 128, 128)},   {"灰色", RGB(128, 128, 128)}, {"银色", RGB(192, 192, 192)},
    {"红色", RGB(255, 0, 0)},       {"酸橙色", RGB(0, 255, 0)},   {"黄色", RGB(255, 255, 0)},
    {"蓝色", RGB(0, 0, 255)},       {"紫红色", RGB(255, 0, 255)}, {"水绿色", RGB(0, 255, 255)},
    {"白色", RGB(255, 255, 255)},
};

// A weight the font mapper draws bold (semi-bold and heavier).
bool DrawnBold(int weight) { return weight >= 600; }

// The size a height is known by: its magnitude, the default 12 for 0.
int KnownSize(int height) { return height == 0 ? 12 : int(std::min<long long>(std::llabs(height), 1LL << 30)); }

QColor QColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The sample: the chosen font in the chosen colour, centred.
class FontSample : public QWidget {
public:
    explicit FontSample(QWidget* parent) : QWidget(parent) { setMinimumSize(180, 56); }
    // ShowChoice writes the font and colour directly and then calls update(); setting them alone
    // repaints nothing.
    QFont font;
    QColor color = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font);
        p.setPen(color);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("中文字体 AaBbYyZz"));
    }
};

QListWidget* ChoiceList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The text of a list's selected entry, or `none`.
QString SelectedText(const QListWidget* list, const QString& none) {
    // Goes by the selection, not the current item: clearSelection leaves the current item in
    // place, and a typed text that matches nothing must count as no choice.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? none : selected.first()->text();
}

// A list's entry with exactly this text (the first), or nullptr.
QListWidgetItem* EntryOf(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) return list->item(i);
    }
    return nullptr;
}

// The entry a typed text names, whatever its case (the first), or nullptr.
QListWidgetItem* NamedEntry(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) return list->item(i);
    }
    return nullptr;
}

}  // namespace

// A null color means that no colour is offered: m_colors is then not created here, and ChosenColor
// falls back to m_startColor, which is 0.
FontDialog::FontDialog(const LOGFONT& font, const COLORREF* color, QWidget* parent)
    : QDialog(parent), m_start(font), m_startColor(color ? *color : 0), m_offersColor(color != nullptr) {
    // The face name is read up to its terminator, so a record that fills the whole array needs one
    // forced in before the conversion.
    m_start.lfFaceName[sizeof(m_start.lfFaceName) - 1] = '\0';
    m_startFace = GbkText::ToUnicode(QByteArray(m_start.lfFaceName));
    setWindowTitle(QStringLiteral("字体"));

    auto* grid = new QGridLayout;
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };

    // Faces: the Windows faces, and the record's own when it names another (it is kept).
    m_faceEdit = new QLineEdit(this);
    m_faceEdit->setObjectName(QStringLiteral("faceEdit"));
    m_faces = ChoiceList(this, "faces");
    QStringList faces = Font::OfferedFaces();
    // The comparison is case-sensitive, so a record naming "arial" gets its own entry beside
    // "Arial" and keeps its spelling.
    if (!m_startFace.isEmpty() && !faces.contains(m_startFace)) faces << m_startFace;
    faces.sort();
    m_faces->addItems(faces);
    m_pairs[0] = {label("字体(&F):", m_faceEdit), m_faceEdit, m_faces};

    m_styleEdit = new QLineEdit(this);
    m_styleEdit->setObjectName(QStringLiteral("styleEdit"));
    m_styles = ChoiceList(this, "styles");
    // The order carries meaning: row = 2 for bold + 1 for italic. The starting row below and
    // Chosen both count on it.
    for (const char* s : {kRegular, kItalic, kBold, kBoldItalic}) m_styles->addItem(QString::fromUtf8(s));
    m_pairs[1] = {label("字形(&Y):", m_styleEdit), m_styleEdit, m_styles};

    m_sizeEdit = new QLineEdit(this);
    m_sizeEdit->setObjectName(QStringLiteral("sizeEdit"));
    // The range ends at the tallest height the fonts are drawn at. The edit can still be left
    // empty, which Chosen takes as an unchanged height.
    m_sizeEdit->setValidator(new QIntValidator(1, Font::kMaxPixelHeight, m_sizeEdit));
    m_sizes = ChoiceList(this, "sizes");
    for (int s : kListedSizes) m_sizes->addItem(QString::number(s));
    m_pairs[2] = {label("大小(&S):", m_sizeEdit), m_sizeEdit, m_sizes};

    for (int column = 0; column < 3; ++column) {
        const Pair& pair = m_pairs[column];
        grid->addWidget(pair.label, 0, column);
        grid->addWidget(pair.edit, 1, column);
        grid->addWidget(pair.list, 2, column);
        // The list is its edit's: a click in it leaves the keyboard in the edit, and Tab passes it by.
        pair.list->setFocusProxy(pair.edit);
        // eventFilter sees the edit's key presses and the label's mnemonic before the widgets do.
        // It looks them up in m_pairs, which is complete by now.
        pair.edit->installEventFilter(this);
        pair.label->installEventFilter(this);
    }
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);

    auto* effects = new QGroupBox(QStringLiteral("效果"), this);
    auto* effectsLayout = new QVBoxLayout(effects);
    m_strikeOut = new QCheckBox(QStringLiteral("删除线(&K)"), effects);
    m_strikeOut->setObjectName(QStringLiteral("strikeOut"));
    m_underline = new QCheckBox(QStringLiteral("下划线(&U)"), effects);
    m_underline->setObjectName(QStringLiteral("underline"));
    effectsLayout->addWidget(m_strikeOut);
    effectsLayout->addWidget(m_underline);
    if (m_offersColor) {
        m_colors = new QComboBox(effects);
        m_colors->setObjectName(QStringLiteral("colors"));
        bool listed = false;
        for (const NamedColour& c : kFontColours) {
            QPixmap swatch(16, 12);
            swatch.fill(QColorOf(c.color));
            m_colors->addItem(QIcon(swatch), QString::fromUtf8(c.name), uint(c.color));
            listed = listed || c.color == m_startColor;
        }
        if (!listed) {
            // A colour chosen elsewhere stays on offer, so that leaving it alone keeps it.
            QPixmap swatch(16, 12);
            swatch.fill(QColorOf(m_startColor));
            m_colors->addItem(QIcon(swatch), QStringLiteral("自定义"), uint(m_startColor));
        }
        // The data is stored and looked up as uint alike, so the values compare equal. The lookup
        // succeeds for any colour, since one outside the table was just added.
        m_colors->setCurrentIndex(m_colors->findData(uint(m_startColor)));
        effectsLayout->addWidget(label("颜色(&C):", m_colors));
        effectsLayout->addWidget(m_colors);
    }
    effectsLayout->addStretch();

    auto* sampleBox = new QGroupBox(QStringLiteral("示例"), this);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    m_sample = new FontSample(sampleBox);
    m_sample->setObjectName(QStringLiteral("sample"));
    sampleLayout->addWidget(m_sample);

    auto* lower = new QHBoxLayout;
    lower->addWidget(effects);
    lower->addWidget(sampleBox, 1);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // accept is virtual, so this connection reaches FontDialog::accept and its checks although it
    // names the base class.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(lower);
    all->addLayout(buttons);

    // The description as it came.
    if (QListWidgetItem* face = EntryOf(m_faces, m_startFace)) m_faces->setCurrentItem(face);
    // Set apart from the list, since an empty face name has no entry to select.
    m_faceEdit->setText(m_startFace);
    // Weight 700 with italic gives 2 + 1 = 3, the bold italic row; weight 500 upright gives 0, the
    // regular row.
    const int style = (DrawnBold(m_start.lfWeight) ? 2 : 0) + (m_start.lfItalic ? 1 : 0);
    m_styles->setCurrentRow(style);
    m_sizeEdit->setText(QString::number(KnownSize(m_start.lfHeight)));
    // A size outside the list, such as 13, stands in the edit with nothing selected in the list.
    if (QListWidgetItem* size = EntryOf(m_sizes, m_sizeEdit->text())) m_sizes->setCurrentItem(size);
    m_underline->setChecked(m_start.lfUnderline != 0);
    m_strikeOut->setChecked(m_start.lfStrikeOut != 0);

    // A list's choice is its selected entry, which a click or the arrow keys in its edit make:
    // the edit then shows it, selected, so that typing replaces it.
    connect(m_faces, &QListWidget::itemSelectionChanged, this, [this] {
        // When the selection becomes empty, the edit's own text is the fallback and stays as it
        // is.
        m_faceEdit->setText(SelectedText(m_faces, m_faceEdit->text()));
        m_faceEdit->selectAll();
        ShowChoice();
    });
    connect(m_styles, &QListWidget::itemSelectionChanged, this, [this] {
        m_styleEdit->setText(SelectedText(m_styles, m_styleEdit->text()));
        m_styleEdit->selectAll();
        ShowChoice();
    });
    connect(m_sizes, &QListWidget::itemSelectionChanged, this, [this] {
        const QString text = SelectedText(m_sizes, m_sizeEdit->text());
        // Nothing is selected, or the edit already shows this size: its text and cursor stay
        // untouched.
        if (text == m_sizeEdit->text()) return;
        m_sizeEdit->setText(text);
        m_sizeEdit->selectAll();
        ShowChoice();
    });
    // textEdited comes from the user's typing and not from setText, so the list handlers above can
    // fill the edits without starting FollowTyping.
    connect(m_faceEdit, &QLineEdit::textEdited, this, [this] { FollowTyping(m_faceEdit, m_faces); });
    connect(m_styleEdit, &QLineEdit::textEdited, this, [this] { FollowTyping(m_styleEdit, m_styles); });
    connect(m_sizeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QSignalBlocker quiet(m_sizes);
        // A size has to match in full. Typing "1" on the way to "13" selects nothing, where
        // matching by prefix would pick 10.
        if (QListWidgetItem* size = EntryOf(m_sizes, text)) m_sizes->setCurrentItem(size);
        else m_sizes->clearSelection();
        ShowChoice();
    });
    for (QCheckBox* box : {m_underline, m_strikeOut}) connect(box, &QCheckBox::toggled, this, [this] { ShowChoice(); });
    if (m_colors) connect(m_colors, &QComboBox::currentIndexChanged, this, [this] { ShowChoice(); });
    // The style's row was chosen before its signal was connected, so the edit has to be filled by
    // hand here.
    m_styleEdit->setText(SelectedText(m_styles, QString()));
    // It opens with the keyboard in the face's edit, its text selected.
    m_faceEdit->setFocus();
    m_faceEdit->selectAll();
    ShowChoice();
}

// Finds the pair that a label or an edit belongs to. Lists are not matched, since the filter is
// not installed on them; for them and for null the result is nullptr.
const FontDialog::Pair* FontDialog::PairOf(const QObject* part) const {
    for (const Pair& pair : m_pairs) {
        if (part && (part == pair.label || part == pair.edit)) return &pair;
    }
    return nullptr;
}

bool FontDialog::eventFilter(QObject* watched, QEvent* e) {
    const Pair* pair = PairOf(watched);
    if (!pair) return QDialog::eventFilter(watched, e);
    if (watched == pair->label && e->type() == QEvent::Shortcut) {
        // The mnemonic gives the edit the keyboard with its whole text selected, also when it
        // has the keyboard already.
        pair->edit->setFocus(Qt::ShortcutFocusReason);
        // Returning true afterwards keeps the label from handling the shortcut itself.
        pair->edit->selectAll();
        return true;
    }
    if (watched == pair->edit && e->type() == QEvent::KeyPress) {
        // The arrow and page keys move in the edit's list; the others are the edit's.
        auto* key = static_cast<QKeyEvent*>(e);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // With Shift, Ctrl or Alt held the key stays with the edit. The keypad flag is let
            // through, because arrows on the numeric keypad carry it.
            if (key->modifiers() & ~Qt::KeypadModifier) break;
            // The list never gets the keyboard, as its focus proxy is the edit, so it is sent a
            // copy of the key. If that moves its selection, the itemSelectionChanged handler
            // updates the edit and the sample. Returning true stops the edit from acting on the
            // key as well.
            QKeyEvent moved(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(pair->list, &moved);
            return true;
        }
        default: break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Selects the entry that the typed text names, or failing that the first one it begins. Among the
// offered faces "t" selects Tahoma and "ti" Times New Roman. The full match is tried first, so
// that "arial" finds Arial even if a longer name starting the same way stood before it.
void FontDialog::FollowTyping(QLineEdit* edit, QListWidget* list) {
    const QString text = edit->text();
    QListWidgetItem* entry = text.isEmpty() ? nullptr : NamedEntry(list, text);
    for (int i = 0; i < list->count() && !entry && !text.isEmpty(); ++i) {
        if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive)) entry = list->item(i);
    }
    {
        // The highlight follows the typing; the edit keeps what was typed.
        const QSignalBlocker quiet(list);
        // Were the signals not blocked, the list's handler would put "Tahoma" into the edit after
        // a single "t" and select it all, and the next key would replace it.
        if (entry) {
            list->setCurrentItem(entry);
            list->scrollToItem(entry);
        } else {
            // With nothing selected, Chosen falls back to the starting face or style.
            list->clearSelection();
        }
    }
    // The blocked handler would have redrawn the sample, so it is done here.
    ShowChoice();
}

// A mere beginning such as "tah" is refused although the list highlights Tahoma. The starting face
// passes even when it is empty and has no entry. The size is not checked, because Chosen keeps the
// old height when the text is no usable number.
void FontDialog::accept() {
    // A face is the record's own or one the list holds, a style one the list holds, named by the
    // edit's text in whatever case.
    if (m_faceEdit->text() != m_startFace && !NamedEntry(m_faces, m_faceEdit->text())) {
        Refuse(m_faceEdit, kNoSuchFace);
    } else if (!NamedEntry(m_styles, m_styleEdit->text())) {
        Refuse(m_styleEdit, kNoSuchStyle);
    } else {
        QDialog::accept();
    }
}

void FontDialog::Refuse(QLineEdit* edit, const char* text) {
    MessageBoxOver(this, GbkText::FromUtf8(text), GbkText::FromUnicode(windowTitle()), MB_OK | MB_ICONEXCLAMATION);
    // The dialog stays open, since QDialog::accept was not called. The refused text is selected so
    // that typing replaces it.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

// These give the text as typed, which can differ from the choice: "arial" in the edit goes with
// "Arial" in Chosen.
QString FontDialog::FaceText() const { return m_faceEdit->text(); }
QString FontDialog::StyleText() const { return m_styleEdit->text(); }
QString FontDialog::SizeText() const { return m_sizeEdit->text(); }

// Starts from a copy of the record and writes just the fields whose control says something else.
// Fields without a control, such as lfCharSet, come back as they were, and so do values the
// controls can't show exactly.
LOGFONT FontDialog::Chosen() const {
    LOGFONT lf = m_start;
    const QString face = SelectedText(m_faces, m_startFace);
    if (face != m_startFace) {
        // Clearing first removes the rest of a longer old name. The new one is cut to one byte
        // less than the array, so a terminating zero remains.
        std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
        const QByteArray gbk = GbkText::CutToBytes(GbkText::FromUnicode(face), int(sizeof(lf.lfFaceName)) - 1);
        std::memcpy(lf.lfFaceName, gbk.constData(), size_t(gbk.size()));
    }
    bool ok = false;
    // From a height of -12 the edit shows 12: leaving it keeps -12, while 16 gives -16. A height
    // of 0 also shows as 12 and stays 0 until another size is entered.
    const int size = m_sizeEdit->text().toInt(&ok);
    // The height keeps its kind: a cell height stays positive, a character height negative.
    if (ok && size > 0 && size != KnownSize(m_start.lfHeight)) lf.lfHeight = m_start.lfHeight < 0 ? -size : size;
    const QList<QListWidgetItem*> styles = m_styles->selectedItems();
    // With no style selected, -1 keeps both the weight and the italic flag of the record.
    const int style = styles.isEmpty() ? -1 : m_styles->row(styles.first());
    if (style >= 0) {
        const bool bold = style >= 2, italic = style % 2 == 1;
        // A weight is replaced only when it crosses the bold limit: 600 with a bold style stays
        // 600, and with the regular one becomes 400.
        if (bold != DrawnBold(m_start.lfWeight)) lf.lfWeight = bold ? 700 : 400;
        if (italic != (m_start.lfItalic != 0)) lf.lfItalic = italic ? 1 : 0;
    }
    // Compared as yes or no, so that a flag stored as 255 is not turned into 1 when the box was
    // left alone.
    if (m_underline->isChecked() != (m_start.lfUnderline != 0)) lf.lfUnderline = m_underline->isChecked() ? 1 : 0;
    if (m_strikeOut->isChecked() != (m_start.lfStrikeOut != 0)) lf.lfStrikeOut = m_strikeOut->isChecked() ? 1 : 0;
    return lf;
}

COLORREF FontDialog::ChosenColor() const {
    if (!m_colors || m_colors->currentIndex() < 0) return m_startColor;
    return COLORREF(m_colors->currentData().toUInt());
}

// The cast holds because the constructor makes m_sample a FontSample.
QFont FontDialog::SampleFont() const { return static_cast<FontSample*>(m_sample)->font; }

void FontDialog::ShowChoice() {
    Font drawn;
    drawn.CreateFontIndirect(Chosen());
    auto* sample = static_cast<FontSample*>(m_sample);
    sample->font = drawn.GetQFont();
    // Without a colour box the sample is drawn in black.
    sample->color = QColorOf(m_offersColor ? ChosenColor() : COLORREF(0));
    sample->update();
}

// Writes to font and color only after OK, so a cancel leaves the caller's values as they were. The
// starting values are read from the same two arguments, and color may be null.
int FontDialog::Choose(Wnd* owner, LOGFONT& font, COLORREF* color) {
    FontDialog dialog(font, color, owner ? owner->GetWidget() : nullptr);
    WindowChrome::FixedAtLayoutSize(&dialog);
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    font = dialog.Chosen();
    if (color) *color = dialog.ChosenColor();
    return IDOK;
}
