#include "ComboBox.h"

#include "Dialog.h"
#include "GbkText.h"
#include "HostWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QFontInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kGbkRole = Qt::UserRole + 1;

// GBK bytes compared with ASCII letters folded; the trail byte of a double-byte character is
// compared as it is (a trail byte may look like a letter).
int CompareNoCase(const QByteArray& a, const QByteArray& b, int length) {
    const int n = std::min<int>(length, int(std::min(a.size(), b.size())));
    bool trail = false;
    for (int i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (trail || GbkText::IsLeadByte(ca)) {
            if (ca != cb) return ca - cb;
            trail = !trail;
            continue;
        }
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb) return ca - cb;
    }
    return 0;
}

bool EqualsNoCase(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && CompareNoCase(a, b, int(a.size())) == 0;
}

bool StartsWithNoCase(const QByteArray& text, const QByteArray& prefix) {
    return text.size() >= prefix.size() && CompareNoCase(text, prefix, int(prefix.size())) == 0;
}

int SortCompare(const QByteArray& a, const QByteArray& b) {
    const int n = int(std::max(a.size(), b.size()));
    const int c = CompareNoCase(a, b, n);
    if (c != 0) return c;
    return int(a.size()) - int(b.size());
}

// The dropped list as the original's: Tab and Shift+Tab, and a press outside it, take the
// highlighted entry as a pick does before the list closes, and Tab then reaches the dialog from
// the box, as the keys the box takes (the list is a window of its own, which no dialog's key
// handling sees). Esc closes it with the entry chosen before (Qt changes the box only on a
// pick), Return with the highlighted one; neither goes on to the dialog.
// Watches the box until its list is first made (lazily, at the first drop), then the list and
// its window.
class DroppedList : public QObject {
public:
    explicit DroppedList(QComboBox* combo) : QObject(combo), m_box(combo), m_combo(combo) {
        // An editable box makes its list with its edit field, before this watch.
        if (auto* list = combo->findChild<QAbstractItemView*>()) WatchList(list);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Told apart as objects only: any of them may be in its destructor, no longer of its
        // class. The box outlives this filter, its child; the list is used through the box.
        if (watched == m_box) {
            if (e->type() == QEvent::ChildPolished && !m_list) {
                const QObject* child = static_cast<QChildEvent*>(e)->child();
                if (child && child->isWidgetType() && static_cast<const QWidget*>(child)->isWindow()) {
                    WatchList(m_combo->view());
                }
            }
            return false;
        }
        if (!m_list) return false;
        if (e->type() == QEvent::MouseButtonPress && watched == m_listWindow) {
            // While the list is open its window gets every press; one outside it closes the list.
            const QWidget* window = m_combo->view()->window();
            if (!window->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) PickHighlighted();
            return false;
        }
        if (watched != m_list || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            // Qt would close the list on the shortcut check and let the press go on to the box,
            // where the dialog took it for its default button or IDCANCEL: the list takes it.
            if (e->type() == QEvent::ShortcutOverride) {
                if (m_picking) return false;
                e->accept();
                return true;
            }
            if (key->key() == Qt::Key_Escape) m_combo->hidePopup();
            else PickHighlighted();
            return true;
        }
        if (e->type() != QEvent::KeyPress || (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            return false;
        }
        PickHighlighted();
        QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
        QWidget* focus = QApplication::focusWidget();
        QApplication::sendEvent(focus && (focus == m_combo || m_combo->isAncestorOf(focus)) ? focus : m_combo, &again);
        return true;
    }

private:
    void WatchList(QAbstractItemView* list) {
        m_list = list;
        m_listWindow = list->window();
        list->installEventFilter(this);
        list->window()->installEventFilter(this);
    }

    // Qt's own pick of the highlighted entry, as Return in the list makes it: the list closes,
    // the entry is selected (CBN_SELCHANGE when that changes the selection) and the box tells it
    // was chosen. With nothing highlighted the list only closes.
    void PickHighlighted() {
        QAbstractItemView* list = m_combo->view();
        if (!list->window()->isVisible()) return;
        QKeyEvent pick(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        m_picking = true;
        QApplication::sendEvent(list, &pick);
        m_picking = false;
        if (list->window()->isVisible()) m_combo->hidePopup();
    }

    QObject* const m_box;
    QComboBox* const m_combo;
    QPointer<QObject> m_list;
    QPointer<QObject> m_listWindow;
    bool m_picking = false;
};

}  // namespace

BOOL ComboBox::Create(DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, QString());
}

QWidget* ComboBox::CreateWidget(QWidget* parentWidget, DWORD style) {
    auto* combo = new HostWidget<QComboBox>(parentWidget);
    const bool editable = (style & CBS_TYPEMASK) == CBS_DROPDOWN || (style & CBS_TYPEMASK) == CBS_SIMPLE;
    combo->setEditable(editable);
    if (editable) {
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        // Typing with the list closed leaves no item selected (Qt would keep the old index),
        // so the typed text never stands for the item chosen before.
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo](const QString& text) {
            auto* owner = dynamic_cast<ComboBox*>(OwnerOf(combo));
            if (owner) Dialog::NoteUserInput(*owner);  // typed: the user's, whatever it selects
            if (!owner || combo->currentIndex() < 0 || owner->GetDroppedState()) return;
            QLineEdit* edit = combo->lineEdit();
            const int cursor = edit->cursorPosition();
            {
                QuietScope quiet(owner);
                combo->setCurrentIndex(-1);
            }
            edit->setText(text);
            edit->setCursorPosition(cursor);
        });
    }
    combo->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    combo->installEventFilter(new DroppedList(combo));
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int) {
        if (auto* owner = dynamic_cast<ComboBox*>(OwnerOf(combo))) owner->NotifyParent(CBN_SELCHANGE);
    });
    return combo;
}

bool ComboBox::CanAdopt(QWidget* widget) const { return qobject_cast<QComboBox*>(widget) != nullptr; }

Rect ComboBox::AdjustCreateRect(const Rect& requested) {
    // One line high, as the original sized it from the font; the rest is the dropped list.
    int fontPx = 12;
    if (QWidget* w = GetWidget()) fontPx = QFontInfo(w->font()).pixelSize();
    const int boxHeight = fontPx + 8;
    m_dropHeight = std::max(0, requested.Height() - boxHeight);
    if (QComboBox* combo = QtCombo()) {
        const int itemHeight = fontPx + 4;
        combo->setMaxVisibleItems(std::max(1, m_dropHeight / itemHeight));
    }
    Rect r = requested;
    r.bottom = r.top + boxHeight;
    return r;
}

QComboBox* ComboBox::QtCombo() const { return qobject_cast<QComboBox*>(GetWidget()); }

int ComboBox::GetCount() const {
    QComboBox* combo = QtCombo();
    return combo ? combo->count() : 0;
}

int ComboBox::InsertString(int index, const QByteArray& gbk) {
    QComboBox* combo = QtCombo();
    if (!combo) return CB_ERR;
    if (index < 0) index = combo->count();
    if (index > combo->count()) return CB_ERR;
    QuietScope quiet(this);
    const int current = combo->currentIndex();
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()); model && index < combo->maxCount()) {
        // The item goes in with its roles already set, as QComboBox::insertItem puts in its
        // text: one insertion for the model to announce instead of an insertion and two changes.
        auto* item = new QStandardItem(GbkText::ToUnicode(gbk));
        item->setData(gbk, kGbkRole);
        item->setData(QVariant::fromValue<qulonglong>(0), kDataRole);
        model->insertRow(index, item);
        if (combo->count() > combo->maxCount()) model->removeRows(combo->maxCount(), combo->count() - combo->maxCount());
    } else {
        combo->insertItem(index, GbkText::ToUnicode(gbk));
        combo->setItemData(index, gbk, kGbkRole);
        combo->setItemData(index, QVariant::fromValue<qulonglong>(0), kDataRole);
    }
    // Qt selects the first item put into an empty list; the original left it unselected.
    if (current < 0 && combo->currentIndex() >= 0) combo->setCurrentIndex(-1);
    return index;
}

int ComboBox::AddString(const QByteArray& gbk) {
    QComboBox* combo = QtCombo();
    if (!combo) return CB_ERR;
    int index = combo->count();
    if (GetStyle() & CBS_SORT) {
        int lo = 0, hi = combo->count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (SortCompare(combo->itemData(mid, kGbkRole).toByteArray(), gbk) <= 0) lo = mid + 1;
            else hi = mid;
        }
        index = lo;
    }
    return InsertString(index, gbk);
}

int ComboBox::DeleteString(UINT index) {
    QComboBox* combo = QtCombo();
    if (!combo || int(index) >= combo->count()) return CB_ERR;
    QuietScope quiet(this);
    const bool wasCurrent = combo->currentIndex() == int(index);
    combo->removeItem(int(index));
    if (wasCurrent) combo->setCurrentIndex(-1);
    return combo->count();
}

void ComboBox::ResetContent() {
    QComboBox* combo = QtCombo();
    if (!combo) return;
    QuietScope quiet(this);
    combo->clear();
    if (combo->isEditable()) combo->setEditText(QString());
}

// The rows of the last fill (or of a list found to hold them), in the list's order, with the
// model that holds them; `intact` until the model reports a change of any kind.
struct ComboBox::KeptRows {
    QPointer<QAbstractItemModel> model;
    std::vector<Item> rows;
    bool intact = false;
    std::vector<QMetaObject::Connection> watches;
};

ComboBox::ComboBox() = default;

ComboBox::~ComboBox() {
    if (m_kept) {
        for (const QMetaObject::Connection& c : m_kept->watches) QObject::disconnect(c);
    }
}

void ComboBox::KeepRows(const std::vector<Item>& items, const std::vector<int>& order) const {
    QComboBox* combo = QtCombo();
    QAbstractItemModel* model = combo ? combo->model() : nullptr;
    if (!model) return;
    auto* self = const_cast<ComboBox*>(this);
    if (!m_kept) self->m_kept = std::make_shared<KeptRows>();
    KeptRows& kept = *m_kept;
    if (kept.model != model) {
        for (const QMetaObject::Connection& c : kept.watches) QObject::disconnect(c);
        kept.watches.clear();
        kept.model = model;
        // Shared with the watches, so that a model outliving the combo does not reach it.
        const std::weak_ptr<KeptRows> weak = m_kept;
        const auto changed = [weak] {
            if (const std::shared_ptr<KeptRows> k = weak.lock()) k->intact = false;
        };
        using M = QAbstractItemModel;
        kept.watches = {
            QObject::connect(model, &M::dataChanged, model, changed),
            QObject::connect(model, &M::rowsInserted, model, changed),
            QObject::connect(model, &M::rowsRemoved, model, changed),
            QObject::connect(model, &M::rowsMoved, model, changed),
            QObject::connect(model, &M::columnsInserted, model, changed),
            QObject::connect(model, &M::columnsRemoved, model, changed),
            QObject::connect(model, &M::columnsMoved, model, changed),
            QObject::connect(model, &M::layoutChanged, model, changed),
            QObject::connect(model, &M::modelReset, model, changed),
        };
    }
    kept.rows.clear();
    kept.rows.reserve(order.size());
    for (const int i : order) kept.rows.push_back(items[size_t(i)]);
    kept.intact = true;
}

int ComboBox::ResetContentWith(const std::vector<Item>& items, int select) {
    if (!KeepsUserValue(false)) return FillWith(items, select);
    // A refill while a reply is handled keeps the entry the user chose, or the text typed.
    const QString kept = GetWindowTextW();
    FillWith(items, select);
    QComboBox* combo = QtCombo();
    if (!combo) return CB_ERR;
    QuietScope quiet(this);
    if (combo->isEditable()) {
        combo->setEditText(kept);
    } else {
        combo->setCurrentIndex(kept.isEmpty() ? -1 : combo->findText(kept, Qt::MatchExactly));
    }
    return combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
}

int ComboBox::FillWith(const std::vector<Item>& items, int select) {
    QComboBox* combo = QtCombo();
    if (!combo) return CB_ERR;
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    if (!model || items.size() > size_t(combo->maxCount())) {
        ResetContent();
        for (const Item& item : items) {
            const int index = AddString(item.gbk);
            if (index >= 0) SetItemData(index, item.data);
        }
        return select >= 0 ? SetCurSel(select) : CB_ERR;
    }
    // Each item where AddString would put it: a sorted list puts it after the equal ones.
    std::vector<int> order;
    order.reserve(items.size());
    const bool sorted = GetStyle() & CBS_SORT;
    for (int i = 0; i < int(items.size()); ++i) {
        int lo = 0, hi = int(order.size());
        while (sorted && lo < hi) {
            const int mid = (lo + hi) / 2;
            if (SortCompare(items[size_t(order[size_t(mid)])].gbk, items[size_t(i)].gbk) <= 0) lo = mid + 1;
            else hi = mid;
        }
        order.insert(order.begin() + (sorted ? lo : hi), i);
    }
    if (AlreadyHolds(items, order, select)) return select >= 0 && select < int(items.size()) ? select : CB_ERR;
    ResetContent();
    QList<QStandardItem*> rows;
    rows.reserve(qsizetype(items.size()));
    for (const int i : order) {
        const Item& item = items[size_t(i)];
        auto* row = new QStandardItem(GbkText::ToUnicode(item.gbk));
        row->setData(item.gbk, kGbkRole);
        row->setData(QVariant::fromValue<qulonglong>(item.data), kDataRole);
        rows.append(row);
    }
    if (!rows.isEmpty()) {
        QuietScope quiet(this);
        // One insertion: the combo and its list update once, not once per item. Qt selects the
        // first item put into an empty list; AddString leaves it unselected.
        model->invisibleRootItem()->insertRows(0, rows);
        if (select != 0 && combo->currentIndex() >= 0) combo->setCurrentIndex(-1);
    }
    const int result = select >= 0 ? SetCurSel(select) : CB_ERR;
    KeepRows(items, order);
    return result;
}

// A page asks for its dictionaries each time it is shown and mostly gets the same rows: a list
// that already holds them, selected and shown as the fill would leave them, is left alone (the
// clear and the insertion cost the combo and its edit field a layout each).
bool ComboBox::AlreadyHolds(const std::vector<Item>& items, const std::vector<int>& order, int select) const {
    QComboBox* combo = QtCombo();
    auto* model = combo ? qobject_cast<QStandardItemModel*>(combo->model()) : nullptr;
    const int count = int(order.size());
    if (!model || count == 0 || combo->count() != count || model->columnCount() != 1 || GetDroppedState() ||
        combo->modelColumn() != 0 || combo->rootModelIndex().isValid()) {
        return false;
    }
    const int current = select >= 0 && select < count ? select : -1;
    if (combo->currentIndex() != current) return false;
    // Rows kept from a fill the model has not reported a change to since need only their bytes
    // and data compared; any other list is read row by row.
    const bool kept = m_kept && m_kept->intact && m_kept->model == model && m_kept->rows.size() == size_t(count);
    const Qt::ItemFlags plainFlags = QStandardItem().flags();
    for (int row = 0; kept && row < count; ++row) {
        const Item& item = items[size_t(order[size_t(row)])];
        const Item& held = m_kept->rows[size_t(row)];
        if (held.data != item.data || held.gbk != item.gbk) return false;
    }
    for (int row = 0; !kept && row < count; ++row) {
        const Item& item = items[size_t(order[size_t(row)])];
        const QStandardItem* held = model->item(row);
        if (!held || held->hasChildren() || held->flags() != plainFlags) return false;
        // The bytes and the data first: they differ where a dictionary changed, and cost least.
        const QVariant gbk = held->data(kGbkRole);
        const QVariant data = held->data(kDataRole);
        if (gbk.typeId() != QMetaType::QByteArray || gbk.toByteArray() != item.gbk ||
            data.typeId() != QMetaType::ULongLong || data.toULongLong() != qulonglong(item.data)) {
            return false;
        }
        // Its text, and no role besides those three.
        if (held->text() != GbkText::ToUnicode(item.gbk) || model->itemData(model->index(row, 0)).size() != 3) {
            return false;
        }
    }
    // The edit field as setting the selected item's text leaves it: cursor at the end, nothing
    // marked, no undo steps.
    if (const QLineEdit* edit = combo->lineEdit()) {
        const QString text = current >= 0 ? combo->itemText(current) : QString();
        if (edit->text() != text || edit->cursorPosition() != text.size() || edit->hasSelectedText() ||
            edit->isUndoAvailable() || edit->isRedoAvailable() || edit->isModified()) {
            return false;
        }
    }
    if (!kept) KeepRows(items, order);
    return true;
}

int ComboBox::GetCurSel() const {
    QComboBox* combo = QtCombo();
    return combo ? combo->currentIndex() : CB_ERR;
}

int ComboBox::SetCurSel(int index) {
    QComboBox* combo = QtCombo();
    if (!combo) return CB_ERR;
    if (KeepsUserValue(index == combo->currentIndex())) return combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
    QuietScope quiet(this);
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->setEditText(QString());
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

int ComboBox::SetItemData(int index, DWORD_PTR data) {
    QComboBox* combo = QtCombo();
    if (!combo || index < 0 || index >= combo->count()) return CB_ERR;
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data), kDataRole);
    return 0;
}

DWORD_PTR ComboBox::GetItemData(int index) const {
    QComboBox* combo = QtCombo();
    if (!combo || index < 0 || index >= combo->count()) return DWORD_PTR(CB_ERR);
    return DWORD_PTR(combo->itemData(index, kDataRole).toULongLong());
}

QByteArray ComboBox::GetLBText(int index) const {
    QComboBox* combo = QtCombo();
    if (!combo || index < 0 || index >= combo->count()) return QByteArray();
    return combo->itemData(index, kGbkRole).toByteArray();
}

int ComboBox::GetLBTextLen(int index) const {
    QComboBox* combo = QtCombo();
    if (!combo || index < 0 || index >= combo->count()) return CB_ERR;
    return int(GetLBText(index).size());
}

int ComboBox::Find(int startAfter, const QByteArray& text, bool prefix) const {
    QComboBox* combo = QtCombo();
    if (!combo) return CB_ERR;
    const int count = combo->count();
    if (startAfter < -1 || startAfter >= count) startAfter = -1;
    for (int step = 1; step <= count; ++step) {
        const int i = (startAfter + step) % count;
        const QByteArray item = combo->itemData(i, kGbkRole).toByteArray();
        if (prefix ? StartsWithNoCase(item, text) : EqualsNoCase(item, text)) return i;
    }
    return CB_ERR;
}

int ComboBox::FindString(int startAfter, const QByteArray& prefix) const { return Find(startAfter, prefix, true); }

int ComboBox::FindStringExact(int startAfter, const QByteArray& text) const {
    return Find(startAfter, text, false);
}

int ComboBox::SelectString(int startAfter, const QByteArray& prefix) {
    const int index = FindString(startAfter, prefix);
    if (index == CB_ERR) return CB_ERR;
    return SetCurSel(index);
}

BOOL ComboBox::GetDroppedState() const {
    QComboBox* combo = QtCombo();
    return combo && combo->view() && combo->view()->isVisible();
}

bool ComboBox::IsEditable() const {
    QComboBox* combo = QtCombo();
    return combo && combo->isEditable();
}

void ComboBox::ShowDropDown(BOOL show) {
    QComboBox* combo = QtCombo();
    if (!combo) return;
    if (show) combo->showPopup();
    else combo->hidePopup();
}

void ComboBox::SetWindowTextW(const QString& text) {
    QComboBox* combo = QtCombo();
    if (combo && combo->isEditable() && !KeepsUserValue(text == combo->currentText())) combo->setEditText(text);
}

QString ComboBox::GetWindowTextW() const {
    QComboBox* combo = QtCombo();
    if (!combo) return QString();
    return combo->isEditable() ? combo->currentText() : (combo->currentIndex() < 0 ? QString() : combo->currentText());
}

LRESULT ComboBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case CB_GETCURSEL: return GetCurSel();
    case CB_SETCURSEL: return SetCurSel(int(intptr_t(wParam)));
    default: return Control::WindowProc(msg, wParam, lParam);
    }
}
