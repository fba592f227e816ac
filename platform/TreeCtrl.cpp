/*
 * Implements a tree control with window-style handles and notifications on top of a Qt widget.
 * TreeView holds the items, flattens the expanded ones into a list of rows, paints them and
 * handles the mouse, wheel and keys; TreeCtrl offers the handle-based calls and sends the
 * notifications. A change only marks the layout dirty, and the next paint or query that needs rows
 * rebuilds them together with the scroll bars. The parent may alter the tree while it answers a
 * notification, which is why handles are checked against the live set.
 */
#include "TreeCtrl.h"

#include "Dc.h"
#include "GbkText.h"
#include "HostWidget.h"
#include "ImageList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <deque>
#include <unordered_set>
#include <vector>

// One item; its address is the HTREEITEM that callers hold. The children of a node form a doubly
// linked list with first and last as its ends. gbk keeps the caller's bytes and text the decoded
// form that is measured and drawn, so the two must be set together.
struct TreeNode {
    TreeNode* parent = nullptr;  // the hidden root for top-level items
    TreeNode* first = nullptr;
    TreeNode* last = nullptr;
    TreeNode* next = nullptr;
    TreeNode* prev = nullptr;
    QByteArray gbk;
    QString text;
    int image = 0;
    int selectedImage = 0;
    DWORD_PTR data = 0;
    bool expanded = false;
    bool checked = false;
    // 0 for top-level items; set at insertion and not updated later, so moving an item to another
    // parent would have to renumber its whole subtree.
    int depth = 0;
    int row = -1;        // index among the visible rows, -1 under a collapsed parent
    int textWidth = -1;  // label advance in the current font, -1 until measured
};

namespace {

constexpr int kStateWidth = 16;  // the check box cell
constexpr int kImageGap = 2;     // between the image and the label
constexpr int kLabelPad = 3;     // on either side of the text inside the label
constexpr int kWheelRows = 3;

}  // namespace

// The widget behind a TreeCtrl: it owns the items and paints the plain look.
class TreeView : public QWidget {
public:
    TreeView(QWidget* parent, DWORD style) : QWidget(parent), m_style(style) {
        m_vbar = new QScrollBar(Qt::Vertical, this);
        m_hbar = new QScrollBar(Qt::Horizontal, this);
        m_vbar->hide();
        m_hbar->hide();
        m_vbar->setFocusPolicy(Qt::NoFocus);
        m_hbar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(m_vbar, &QScrollBar::valueChanged, this, [this](int v) {
            // UpdateBars and SetTop raise this flag while they move the bars. setRange can emit a
            // clamped value, which must not overwrite m_top or m_hpos halfway through the update.
            if (m_settingBars) return;
            m_top = v;
            update();
        });
        QObject::connect(m_hbar, &QScrollBar::valueChanged, this, [this](int v) {
            if (m_settingBars) return;
            m_hpos = v;
            update();
        });
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    DWORD m_style;
    // A deque, because emplace_back leaves the addresses of existing nodes alone and those
    // addresses are the handles. Deleted items stay in it until Clear, so the item count comes
    // from m_live.
    std::deque<TreeNode> m_nodes;
    std::unordered_set<const TreeNode*> m_live;  // to check handles coming back from callers
    // Parent of the top-level items. It is not a row, and GetParentItem answers null instead of
    // exposing it.
    TreeNode m_root;
    TreeNode* m_selected = nullptr;
    const ImageList* m_images = nullptr;
    int m_indent = 19;
    // A value of 0 or less lets ItemHeight work the height out.
    int m_fixedHeight = -1;
    int m_top = 0;   // first row in view
    int m_hpos = 0;  // horizontal scroll in pixels
    unsigned m_generation = 0;  // counts DeleteAllItems, so a click can tell its item went away

    // The open label edit and its item.
    QPointer<QLineEdit> m_editor;
    // Set and cleared together with m_editor.
    TreeNode* m_editItem = nullptr;
    // Raised while code hides the edit: hiding a focused edit sends FocusOut, which eventFilter
    // would otherwise take for the user leaving it.
    bool m_endingEdit = false;

    // Pressed item and part, for the click on release.
    TreeNode* m_pressItem = nullptr;
    UINT m_pressFlags = 0;
    unsigned m_pressGeneration = 0;

    // --- layout ---------------------------------------------------------------------------
    void Dirty() {
        // Nothing is computed here, so a long run of insertions costs a single layout at the next
        // paint or query.
        m_dirty = true;
        update();
    }

    // Const queries need current rows too, so the layout is treated as a cache that is filled on
    // demand.
    void Layout() const { const_cast<TreeView*>(this)->DoLayout(); }

    const std::vector<TreeNode*>& Rows() const {
        Layout();
        return m_rows;
    }

    // The tallest need wins: a font 15 pixels high asks for 19, a list of 16 pixel images for 18
    // and check boxes for 16, which gives 19. A fixed height overrides them all.
    int ItemHeight() const {
        if (m_fixedHeight > 0) return m_fixedHeight;
        const QFontMetrics fm(font());
        int h = fm.height() + 4;
        if (m_images && m_images->IsCreated()) h = std::max(h, m_images->GetImageSize().cy + 2);
        if (m_style & TVS_CHECKBOXES) h = std::max(h, 16);
        return h;
    }

    // 1 when top-level items get an indent column of their own for lines and buttons, else 0.
    // TVS_LINESATROOT alone, with neither lines nor buttons, adds no column.
    int RootOffset() const {
        return (m_style & TVS_LINESATROOT) && (m_style & (TVS_HASLINES | TVS_HASBUTTONS)) ? 1 : 0;
    }

    // The x where the item's row content (check box, image, label) starts.
    int LevelX(const TreeNode* n) const { return (n->depth + RootOffset()) * m_indent - m_hpos; }

    int ImageWidth() const { return m_images && m_images->IsCreated() ? m_images->GetImageSize().cx : 0; }

    int TextWidth(TreeNode* n) const {
        // Measured on first need and kept; SetItemText and a font change put it back to -1.
        if (n->textWidth < 0) n->textWidth = QFontMetrics(font()).horizontalAdvance(n->text);
        return n->textWidth;
    }

    struct RowGeometry {
        int top, bottom;
        int level;       // LevelX
        int stateLeft;   // -1 without check boxes
        int imageLeft;   // -1 without images
        int labelLeft, labelRight;
    };

    // Gives view coordinates and relies on n->row, so the layout must be current; a row scrolled
    // off the top gets a negative top. With indent 19, depth 1, no root column, check boxes, 16
    // pixel images and no scrolling, level and stateLeft are 19, imageLeft is 35 and labelLeft 53;
    // a text 40 pixels wide then ends at 53 + 40 + 6 = 99.
    RowGeometry Geometry(TreeNode* n) const {
        const int h = ItemHeight();
        RowGeometry g{};
        g.top = (n->row - m_top) * h;
        g.bottom = g.top + h;
        g.level = LevelX(n);
        int x = g.level;
        g.stateLeft = -1;
        if (m_style & TVS_CHECKBOXES) {
            g.stateLeft = x;
            x += kStateWidth;
        }
        g.imageLeft = -1;
        if (const int iw = ImageWidth()) {
            g.imageLeft = x;
            x += iw + kImageGap;
        }
        g.labelLeft = x;
        g.labelRight = x + TextWidth(n) + 2 * kLabelPad;
        return g;
    }

    // The bars are shown and hidden by UpdateBars, so the client size is right only after Layout.
    int ClientWidth() const { return width() - (m_vbar->isVisible() ? m_vbar->width() : 0); }
    int ClientHeight() const { return height() - (m_hbar->isVisible() ? m_hbar->height() : 0); }
    // Whole rows only: a height of 100 with rows of 19 gives 5, and the strip of a sixth row is
    // not counted.
    int PageRows() const { return std::max(0, ClientHeight() / std::max(1, ItemHeight())); }

    void DoLayout() {
        if (!m_dirty) return;
        // Cleared before the work, so that a query made by the owner's handler at the end returns
        // at once instead of laying out again, unless that handler has changed the tree.
        m_dirty = false;
        // Items under a collapsed parent and deleted ones still in the deque are not reached by
        // the walk below; without this they would keep the row of an earlier layout.
        for (TreeNode& n : m_nodes) n.row = -1;
        m_rows.clear();
        // Depth first over the expanded items, without recursion.
        TreeNode* n = m_root.first;
        // For A (expanded, with children B and C) followed by D the rows are A, B, C, D. C has no
        // next sibling, so the inner loop climbs to A and the walk goes on to D; climbing from a
        // last top-level item ends it.
        while (n) {
            n->row = int(m_rows.size());
            m_rows.push_back(n);
            if (n->expanded && n->first) {
                n = n->first;
                continue;
            }
            while (n && !n->next) n = n->parent == &m_root ? nullptr : n->parent;
            if (n) n = n->next;
        }
        UpdateBars();
        if (m_clientChanged && !m_inResize) {
            // A scroll bar came or went: the client area changed without a resize.
            m_clientChanged = false;
            if (auto* owner = dynamic_cast<TreeCtrl*>(HostBase::Of(this) ? HostBase::Of(this)->owner : nullptr)) {
                owner->ClientAreaChanged(ClientWidth(), ClientHeight());
            }
        }
    }

    // The same sum as labelRight in Geometry but without m_hpos, so that the scroll range does not
    // depend on the scroll position. A change to the cells of a row has to be made in both places.
    int ContentWidth() {
        int w = 0;
        for (TreeNode* n : m_rows) {
            const int right = (n->depth + RootOffset()) * m_indent + ((m_style & TVS_CHECKBOXES) ? kStateWidth : 0) +
                              (ImageWidth() ? ImageWidth() + kImageGap : 0) + TextWidth(n) + 2 * kLabelPad;
            w = std::max(w, right);
        }
        return w;
    }

    void UpdateBars() {
        const int rows = int(m_rows.size());
        const int content = ContentWidth();
        const int sbw = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int h = std::max(1, ItemHeight());
        bool needV = false, needH = false;
        // Each bar takes room from the other, hence two passes. Take 5 rows of 20 in a height of
        // 100, content 210 wide in a width of 200 and bars of 17: the first pass asks only for the
        // horizontal bar, the second finds 83 pixels left for rows, which hold 4, and asks for the
        // vertical one too.
        for (int pass = 0; pass < 2; ++pass) {
            const int cw = width() - (needV ? sbw : 0);
            const int ch = height() - (needH ? sbw : 0);
            needV = rows > std::max(0, ch / h);
            needH = content > cw;
        }
        const int cw = std::max(0, width() - (needV ? sbw : 0));
        const int ch = std::max(0, height() - (needH ? sbw : 0));
        const int page = std::max(0, ch / h);
        const bool changed = needV != m_vbar->isVisible() || needH != m_hbar->isVisible();
        m_settingBars = true;
        m_vbar->setGeometry(cw, 0, sbw, ch);
        m_hbar->setGeometry(0, ch, cw, sbw);
        m_vbar->setVisible(needV);
        m_hbar->setVisible(needH);
        m_vbar->setRange(0, std::max(0, rows - page));
        m_vbar->setPageStep(std::max(1, page));
        m_hbar->setRange(0, std::max(0, content - cw));
        m_hbar->setPageStep(std::max(1, cw));
        m_hbar->setSingleStep(std::max(1, m_indent));
        // Collapsing or deleting may leave m_top beyond the end: with 12 rows left and a page of
        // 10, a top of 20 falls back to 2.
        m_top = std::clamp(m_top, 0, std::max(0, rows - page));
        m_hpos = needH ? std::clamp(m_hpos, 0, std::max(0, content - cw)) : 0;
        m_vbar->setValue(m_top);
        m_hbar->setValue(m_hpos);
        m_settingBars = false;
        m_contentWidth = content;
        // Only raised here; DoLayout passes it on to the owner, or resizeEvent drops it.
        if (changed) m_clientChanged = true;
    }

    void SetTop(int top) {
        // The row count and the page must be current before top is clamped. Callers may pass any
        // number: the wheel can ask for a negative row or one past the last full page.
        Layout();
        const int page = PageRows();
        m_top = std::clamp(top, 0, std::max(0, int(m_rows.size()) - page));
        m_settingBars = true;
        m_vbar->setValue(m_top);
        m_settingBars = false;
        update();
    }

    // --- hit testing ----------------------------------------------------------------------
    TreeNode* Hit(QPoint p, UINT* flags) const {
        Layout();
        // Outside the client area the result is null and a horizontal and a vertical flag may be
        // set together, such as TVHT_ABOVE | TVHT_TOLEFT.
        UINT f = 0;
        if (p.x() < 0) f |= TVHT_TOLEFT;
        else if (p.x() >= ClientWidth()) f |= TVHT_TORIGHT;
        if (p.y() < 0) f |= TVHT_ABOVE;
        else if (p.y() >= ClientHeight()) f |= TVHT_BELOW;
        if (f) {
            if (flags) *flags = f;
            return nullptr;
        }
        const int row = m_top + p.y() / std::max(1, ItemHeight());
        if (row >= int(m_rows.size())) {
            if (flags) *flags = TVHT_NOWHERE;
            return nullptr;
        }
        TreeNode* n = m_rows[row];
        const RowGeometry g = Geometry(n);
        const int x = p.x();
        // The cells are tested from left to right, so each branch needs to check only its right
        // edge. The gap after the image therefore counts as the icon.
        if (x < g.level) {
            // The button answers over the full indent column and the height of the row, more than
            // the 9 pixel box that is painted: with level 38 and indent 19 that is x = 19 to 37.
            // Top-level items have the column only with a root offset.
            const bool button = (m_style & TVS_HASBUTTONS) && n->first && x >= g.level - m_indent &&
                                (n->depth > 0 || RootOffset());
            f = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        } else if (g.stateLeft >= 0 && x < g.stateLeft + kStateWidth) {
            f = TVHT_ONITEMSTATEICON;
        } else if (g.imageLeft >= 0 && x < g.labelLeft) {
            f = TVHT_ONITEMICON;
        } else if (x < g.labelRight) {
            f = TVHT_ONITEMLABEL;
        } else {
            f = TVHT_ONITEMRIGHT;
        }
        if (flags) *flags = f;
        return n;
    }

    // --- changes --------------------------------------------------------------------------
    bool SetExpanded(TreeNode* n, bool expand) {
        // False means that there is nothing to expand; an item already in the wanted state counts
        // as success.
        if (!n->first) return false;
        if (n->expanded == expand) return true;
        n->expanded = expand;
        // A selected item somewhere below n would lose its row, so the selection moves up to n. It
        // is set directly, without TVN_SELCHANGING or TVN_SELCHANGED.
        if (!expand && m_selected) {
            for (TreeNode* p = m_selected->parent; p && p != &m_root; p = p->parent) {
                if (p == n) {
                    m_selected = n;
                    break;
                }
            }
        }
        Dirty();
        return true;
    }

    void EnsureRowVisible(TreeNode* n) {
        bool opened = false;
        // An item below a collapsed parent has row -1, so its ancestors are opened and the rows
        // laid out again before n->row is read.
        for (TreeNode* p = n->parent; p && p != &m_root; p = p->parent) {
            if (!p->expanded) {
                p->expanded = true;
                opened = true;
            }
        }
        if (opened) Dirty();
        Layout();
        if (n->row < 0) return;
        // The view scrolls as little as it can: with m_top 3 and a page of 5, row 9 gives a top of
        // 5 and becomes the last whole row. The minimum of 1 keeps this working in a view lower
        // than one row.
        const int page = std::max(1, PageRows());
        if (n->row < m_top) SetTop(n->row);
        else if (n->row >= m_top + page) SetTop(n->row - page + 1);
    }

    // Drops the label edit without a word (its item is going away).
    void DropEditor() {
        if (m_editor) {
            m_endingEdit = true;
            m_editor->hide();
            m_editor->deleteLater();
            m_endingEdit = false;
        }
        m_editor = nullptr;
        m_editItem = nullptr;
    }

    // Destroys the nodes, unlike DeleteItem, so handles from before this call must no longer be
    // read through. A new node may get an old address, which is why a mouse click in progress
    // compares m_generation as well. m_rows keeps the old pointers until the next layout, so it
    // has to be read after Layout.
    void Clear() {
        DropEditor();
        m_nodes.clear();
        m_live.clear();
        m_root = TreeNode{};
        m_selected = nullptr;
        m_pressItem = nullptr;
        m_top = 0;
        m_hpos = 0;
        ++m_generation;
        Dirty();
    }

    // Compares the address without reading through it, so stale handles and the TVI_ markers may
    // be passed.
    bool Contains(const TreeNode* n) const { return m_live.count(n) != 0; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The owner's OnSize follows this resize; it sees the new client area then.
        m_inResize = true;
        // The items are the same, but the bars and the page depend on the size.
        m_dirty = true;
        DoLayout();
        m_clientChanged = false;
        m_inResize = false;
    }

    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) {
            // The cached widths belong to the old font.
            for (TreeNode& n : m_nodes) n.textWidth = -1;
            Dirty();
        }
        QWidget::changeEvent(e);
    }

    void paintEvent(QPaintEvent*) override {
        Layout();
        QPainter p(this);
        p.setFont(font());
        const int h = ItemHeight();
        const int cw = ClientWidth();
        const int ch = ClientHeight();
        p.setClipRect(0, 0, cw, ch);
        const QPalette& pal = palette();
        const bool focused = hasFocus();
        QPen dots(QColor(0xA0, 0xA0, 0xA0), 1, Qt::DotLine);
        for (int row = m_top; row < int(m_rows.size()); ++row) {
            TreeNode* n = m_rows[row];
            const RowGeometry g = Geometry(n);
            // Stops at the first row that starts below the client area, so a last row that fits
            // only in part is still drawn.
            if (g.top >= ch) break;
            const int mid = g.top + h / 2;
            // Lines and buttons sit in the column half an indent left of the row.
            const bool rootLines = RootOffset() != 0;
            if ((m_style & TVS_HASLINES) && (n->depth > 0 || rootLines)) {
                p.setPen(dots);
                // With level 38 and indent 19 the column is at x = 29, and the horizontal stub
                // runs from 29 to 36.
                const int cx = g.level - m_indent / 2;
                p.drawLine(cx, mid, g.level - 2, mid);
                // The vertical line comes from the row above and runs on to the bottom only if
                // another sibling follows. The first top-level item has nothing above it, so its
                // line starts in the middle.
                const bool firstAtRoot = n->parent == &m_root && !n->prev;
                p.drawLine(cx, firstAtRoot ? mid : g.top, cx, n->next ? g.bottom : mid);
                int ax = cx - m_indent;
                // Each step up the ancestors is one indent further left. A line crosses this row
                // only for an ancestor with a later sibling, which it has to reach further down.
                for (TreeNode* a = n->parent; a && a != &m_root; a = a->parent, ax -= m_indent) {
                    if (a->next && (a->depth > 0 || rootLines)) p.drawLine(ax, g.top, ax, g.bottom);
                }
            }
            if ((m_style & TVS_HASBUTTONS) && n->first && (n->depth > 0 || rootLines)) {
                const int cx = g.level - m_indent / 2;
                const QRect box(cx - 4, mid - 4, 9, 9);
                p.fillRect(box, Qt::white);
                p.setPen(QColor(0x80, 0x80, 0x80));
                // drawRect with a one pixel pen covers a pixel more to the right and below than
                // its rectangle, so the outline is reduced to stay on the filled 9 x 9 box.
                p.drawRect(box.adjusted(0, 0, -1, -1));
                p.setPen(Qt::black);
                p.drawLine(cx - 2, mid, cx + 2, mid);
                // The horizontal stroke alone is a minus; this one turns it into a plus for a
                // collapsed item.
                if (!n->expanded) p.drawLine(cx, mid - 2, cx, mid + 2);
            }
            if (g.stateLeft >= 0) {
                const QRect box(g.stateLeft + 1, mid - 6, 13, 13);
                p.fillRect(box, Qt::white);
                p.setPen(QColor(0x1C, 0x1C, 0x1C));
                p.drawRect(box.adjusted(0, 0, -1, -1));
                if (n->checked) {
                    QPen tick(Qt::black, 2);
                    p.setPen(tick);
                    p.drawLine(box.left() + 3, box.top() + 6, box.left() + 5, box.top() + 9);
                    p.drawLine(box.left() + 5, box.top() + 9, box.left() + 10, box.top() + 3);
                }
            }
            const bool selected = n == m_selected;
            if (g.imageLeft >= 0 && m_images) {
                const int index = selected ? n->selectedImage : n->image;
                const QImage image = m_images->Image(index);
                if (!image.isNull()) p.drawImage(QPoint(g.imageLeft, g.top + (h - image.height()) / 2), image);
            }
            const QRect label(g.labelLeft, g.top, g.labelRight - g.labelLeft, h);
            QColor text = pal.color(QPalette::Text);
            // Without focus the selection is marked only under TVS_SHOWSELALWAYS, in grey and with
            // the normal text colour. The selected image is used in either case.
            if (selected && (focused || (m_style & TVS_SHOWSELALWAYS))) {
                if (focused) {
                    p.fillRect(label, pal.color(QPalette::Active, QPalette::Highlight));
                    text = pal.color(QPalette::Active, QPalette::HighlightedText);
                } else {
                    p.fillRect(label, QColor(0xF0, 0xF0, 0xF0));
                }
            }
            p.setPen(text);
            p.drawText(label.adjusted(kLabelPad, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       n->text);
        }
    }

    void mousePressEvent(QMouseEvent* e) override {
        // Only noted here: NM_RCLICK goes out on release, and only for a press that began in this
        // view.
        if (e->button() == Qt::RightButton) m_rightPressed = true;
        if (e->button() != Qt::LeftButton) return;
        UINT flags = 0;
        TreeNode* n = Hit(e->position().toPoint(), &flags);
        // Kept for the release, which ticks a check box only if both ends of the click fall on it.
        // Expansion and selection happen at the press.
        m_pressItem = n;
        m_pressFlags = flags;
        m_pressGeneration = m_generation;
        if (!n) return;
        if (flags & TVHT_ONITEMBUTTON) {
            SetExpanded(n, !n->expanded);
        } else if (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) {
            // Pressing the item that is already selected sends no selection notifications.
            if (n == m_selected) return;
            if (auto* owner = dynamic_cast<TreeCtrl*>(HostBase::Of(this) ? HostBase::Of(this)->owner : nullptr)) {
                owner->ChangeSelection(n, TVC_BYMOUSE);
            } else {
                m_selected = n;
                update();
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // Qt delivers a double click in place of the second press, so a hit on the button has to
        // toggle here too; otherwise every second one of several quick clicks would be lost.
        if (e->button() != Qt::LeftButton) return;
        UINT flags = 0;
        TreeNode* n = Hit(e->position().toPoint(), &flags);
        if (n && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) SetExpanded(n, !n->expanded);
        else if (n && (flags & TVHT_ONITEMBUTTON)) SetExpanded(n, !n->expanded);
    }

    void wheelEvent(QWheelEvent* e) override {
        // Fine-grained wheels send parts of a notch, which add up here: three deltas of 40 make
        // one step of 3 rows, and the rest, with its sign, waits for the next event. A positive
        // delta scrolls towards the first row, hence the subtraction.
        m_wheel += e->angleDelta().y();
        const int steps = m_wheel / 120;
        m_wheel -= steps * 120;
        if (steps) SetTop(m_top - steps * kWheelRows);
        e->accept();
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        // m_endingEdit tells a focus loss caused by hiding the edit from one caused by the user.
        // FALSE means the text is offered to the parent and not discarded.
        if (watched == m_editor && e->type() == QEvent::FocusOut && !m_endingEdit) {
            if (auto* owner = dynamic_cast<TreeCtrl*>(HostBase::Of(this) ? HostBase::Of(this)->owner : nullptr)) {
                owner->EndEditLabelNow(FALSE);
            }
        }
        return QWidget::eventFilter(watched, e);
    }

public:
    bool TakeClientChanged() { return std::exchange(m_clientChanged, false); }

private:
    std::vector<TreeNode*> m_rows;
    QScrollBar* m_vbar;
    QScrollBar* m_hbar;
    bool m_dirty = true;
    bool m_settingBars = false;
    bool m_clientChanged = false;
    bool m_inResize = false;
    bool m_rightPressed = false;
    int m_contentWidth = 0;
    int m_wheel = 0;

    friend class TreeCtrl;
};

void TreeView::mouseReleaseEvent(QMouseEvent* e) {
    // The exchange clears the mark as it reads it, so one press gives at most one notification.
    if (e->button() == Qt::RightButton && std::exchange(m_rightPressed, false)) {
        if (auto* owner = dynamic_cast<TreeCtrl*>(HostBase::Of(this) ? HostBase::Of(this)->owner : nullptr)) {
            owner->SendClick(NM_RCLICK);
        }
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    // The state of the click is copied and m_pressItem cleared before the parent is told: its
    // handler may destroy this view, and then no member can be read. self becomes null in that
    // case.
    const QPointer<TreeView> self(this);
    TreeNode* pressed = m_pressItem;
    const UINT pressFlags = m_pressFlags;
    const unsigned generation = m_pressGeneration;
    m_pressItem = nullptr;
    if (auto* owner = dynamic_cast<TreeCtrl*>(HostBase::Of(this) ? HostBase::Of(this)->owner : nullptr)) {
        owner->SendClick();
    }
    // The parent may have refilled or destroyed the tree in its handler.
    if (!self || m_generation != generation || !pressed || !(pressFlags & TVHT_ONITEMSTATEICON)) return;
    UINT flags = 0;
    // The pointer must still be on the same check box. pressed is only compared until Hit has
    // returned it from the current rows, which shows that it is still in the tree.
    if (Hit(e->position().toPoint(), &flags) == pressed && (flags & TVHT_ONITEMSTATEICON)) {
        // The tick changes after SendClick, so a parent that reads the check state in its click
        // handler sees the old one.
        pressed->checked = !pressed->checked;
        update();
    }
}

void TreeView::keyPressEvent(QKeyEvent* e) {
    auto* owner = dynamic_cast<TreeCtrl*>(HostBase::Of(this) ? HostBase::Of(this)->owner : nullptr);
    // Arrow keys on the keypad carry KeypadModifier and should count as plain arrows.
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    const bool ours = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
                      key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Left || key == Qt::Key_Right;
    // Other keys, keys with a modifier and keys pressed while a label edit is open are left to the
    // base class.
    if (!owner || !ours || modifiers != Qt::NoModifier || m_editor) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    const std::vector<TreeNode*>& rows = Rows();
    if (rows.empty()) return;
    const int count = int(rows.size());
    // A selected item without a row cannot be a starting point, so it counts as no selection.
    TreeNode* selected = m_selected && Contains(m_selected) && m_selected->row >= 0 ? m_selected : nullptr;
    const int at = selected ? selected->row : -1;
    // One row less than the page, so that a row of the old page stays in view: 10 whole rows give
    // a jump of 9.
    const int page = std::max(1, PageRows() - 1);
    int to = 0;  // without a selection every key takes the first row
    if (selected) {
        switch (key) {
        case Qt::Key_Up: to = at - 1; break;
        case Qt::Key_Down: to = at + 1; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = count - 1; break;
        case Qt::Key_PageUp: to = at - page; break;
        case Qt::Key_PageDown: to = at + page; break;
        case Qt::Key_Left:
            if (selected->first && selected->expanded) {
                SetExpanded(selected, false);
                return;
            }
            // Left on a collapsed or childless item goes to its parent; a top-level item stays
            // where it is.
            to = selected->parent && selected->parent != &m_root ? selected->parent->row : at;
            break;
        default:  // Right
            if (selected->first && !selected->expanded) {
                SetExpanded(selected, true);
                return;
            }
            // The item is expanded at this point, so its first child is the next row.
            to = selected->first ? at + 1 : at;
            break;
        }
    } else if (key == Qt::Key_End) {
        to = count - 1;
    }
    // The targets above may lie outside the rows: PageUp by 9 from row 2 gives -7 and lands on row
    // 0. If the target is the selected item, the parent hears nothing.
    TreeNode* target = rows[size_t(std::clamp(to, 0, count - 1))];
    if (target != m_selected) owner->ChangeSelection(target, TVC_BYKEYBOARD);
}

// --- TreeCtrl ------------------------------------------------------------------------------

BOOL TreeCtrl::Create(DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, QString());
}

QWidget* TreeCtrl::CreateWidget(QWidget* parentWidget, DWORD style) {
    auto* view = new HostWidget<TreeView>(parentWidget, style);
    // With WS_TABSTOP the tree takes focus from Tab and from a click, otherwise from a click only.
    view->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return view;
}

// TreeView has no Q_OBJECT macro, so qobject_cast cannot be used for it.
bool TreeCtrl::CanAdopt(QWidget* widget) const { return dynamic_cast<TreeView*>(widget) != nullptr; }

TreeView* TreeCtrl::View() const { return dynamic_cast<TreeView*>(GetWidget()); }

BOOL TreeCtrl::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(Wnd::GetClientRect(), RGB(255, 255, 255));
    return TRUE;
}

void TreeCtrl::SendClick(UINT code) {
    NMHDR header;
    header.code = code;
    SendNotify(header);
}

// The way in for selections made by the user. The parent is asked with TVN_SELCHANGING and refuses
// with a nonzero answer; otherwise the item is selected, scrolled into view and reported with
// TVN_SELCHANGED. Returns true only if the selection was made.
bool TreeCtrl::ChangeSelection(HTREEITEM item, UINT action) {
    TreeView* v = View();
    if (!v || !v->Contains(item)) return false;
    NMTREEVIEW nm;
    nm.action = action;
    // With nothing selected the old item is described by a null handle and data 0.
    const auto describe = [v](TVITEM& into, HTREEITEM of) {
        into.mask = TVIF_HANDLE | TVIF_PARAM;
        into.hItem = of && v->Contains(of) ? of : nullptr;
        into.lParam = into.hItem ? LPARAM(of->data) : 0;
    };
    describe(nm.itemOld, v->m_selected);
    describe(nm.itemNew, item);
    // Taken before the notification, because this object may be gone afterwards; looking the
    // handle up shows whether it is.
    const HWND self = GetSafeHwnd();
    nm.hdr.code = TVN_SELCHANGING;
    if (SendNotify(nm.hdr) != 0) return false;
    // The parent may have changed the tree in its answer.
    if (!Wnd::FromHandle(self) || (v = View()) == nullptr || !v->Contains(item)) return false;
    v->m_selected = item;
    v->EnsureRowVisible(item);
    v->update();
    nm.hdr.code = TVN_SELCHANGED;
    SendNotify(nm.hdr);
    return true;
}

void TreeCtrl::ClientAreaChanged(int cx, int cy) { OnSize(SIZE_RESTORED, cx, cy); }

LRESULT TreeCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TVM_SETINDENT:
        SetIndent(UINT(wParam));
        return 0;
    case TVM_GETINDENT:
        return LRESULT(GetIndent());
    default:
        return Control::WindowProc(msg, wParam, lParam);
    }
}

HTREEITEM TreeCtrl::InsertItem(UINT mask, const QByteArray& text, int image, int selectedImage, UINT state,
                               UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after) {
    TreeView* v = View();
    if (!v) return nullptr;
    // Null and TVI_ROOT both mean the top level. Any other parent has to be a live item, or
    // nothing is inserted.
    TreeNode* p = (parent == nullptr || parent == TVI_ROOT) ? &v->m_root : parent;
    if (p != &v->m_root && !v->Contains(p)) return nullptr;
    // `after` must be one of p's children; anything else goes last, as TVI_SORT does here.
    TreeNode* prev = nullptr;
    if (after == TVI_FIRST) {
        prev = nullptr;
    } else if (after == TVI_LAST || after == TVI_SORT || after == nullptr || after == TVI_ROOT) {
        prev = p->last;
    } else {
        prev = (v->Contains(after) && after->parent == p) ? after : p->last;
    }
    v->m_nodes.emplace_back();
    TreeNode* n = &v->m_nodes.back();
    v->m_live.insert(n);
    n->parent = p;
    n->depth = p == &v->m_root ? 0 : p->depth + 1;
    if (mask & TVIF_TEXT) {
        n->gbk = text;
        n->text = GbkText::ToUnicode(text);
    }
    if (mask & TVIF_IMAGE) n->image = image;
    if (mask & TVIF_SELECTEDIMAGE) n->selectedImage = selectedImage;
    if (mask & TVIF_PARAM) n->data = DWORD_PTR(data);
    if (mask & TVIF_STATE) {
        // May be set before the item has children: DoLayout looks for a first child as well, so it
        // takes effect when one is added.
        if (stateMask & TVIS_EXPANDED) n->expanded = state & TVIS_EXPANDED;
        // The state image index sits from bit 12 up: 0x2000 gives 2, checked, and 0x1000 gives 1,
        // unchecked.
        if (stateMask & TVIS_STATEIMAGEMASK) n->checked = ((state & TVIS_STATEIMAGEMASK) >> 12) == 2;
    }
    n->prev = prev;
    // A null prev puts the item in front, with the old first child as its next. In an empty list
    // next is null as well, and the item becomes both first and last of p.
    n->next = prev ? prev->next : p->first;
    if (n->next) n->next->prev = n;
    else p->last = n;
    if (prev) prev->next = n;
    else p->first = n;
    v->Dirty();
    return n;
}

HTREEITEM TreeCtrl::InsertItem(const QByteArray& text, int image, int selectedImage, HTREEITEM parent,
                               HTREEITEM after) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent,
                      after);
}

HTREEITEM TreeCtrl::InsertItem(const QByteArray& text, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

BOOL TreeCtrl::DeleteAllItems() {
    TreeView* v = View();
    if (!v) return FALSE;
    v->Clear();
    return TRUE;
}

UINT TreeCtrl::GetCount() const {
    TreeView* v = View();
    return v ? UINT(v->m_live.size()) : 0;
}

BOOL TreeCtrl::DeleteItem(HTREEITEM item) {
    TreeView* v = View();
    if (!v) return FALSE;
    if (item == TVI_ROOT) return DeleteAllItems();
    if (!item || !v->Contains(item)) return FALSE;
    // The nodes stay in the arena (handles elsewhere stay harmless) but leave the tree.
    std::vector<TreeNode*> gone{item};
    for (size_t i = 0; i < gone.size(); ++i) {
        for (TreeNode* c = gone[i]->first; c; c = c->next) gone.push_back(c);
    }
    for (TreeNode* n : gone) {
        v->m_live.erase(n);
        // No other item takes over the selection, and an open edit on a deleted item closes
        // without TVN_ENDLABELEDIT.
        if (n == v->m_selected) v->m_selected = nullptr;
        if (n == v->m_pressItem) v->m_pressItem = nullptr;
        if (n == v->m_editItem) v->DropEditor();
    }
    TreeNode* p = item->parent;
    // Only the top of the subtree is unlinked; the nodes below keep their links to each other but
    // can no longer be reached from the root.
    if (item->prev) item->prev->next = item->next;
    else p->first = item->next;
    if (item->next) item->next->prev = item->prev;
    else p->last = item->prev;
    // An old handle to this item now gives null for its parent and siblings.
    item->parent = nullptr;
    item->prev = item->next = nullptr;
    v->Dirty();
    return TRUE;
}

namespace {
// A real item of the view: not null and not one of the TVI_ markers.
bool IsItem(HTREEITEM item) {
    // The test does not look in m_live. Calls that rely on it read through the handle, so a handle
    // from before DeleteAllItems must not be passed to them.
    return item && item != TVI_ROOT && item != TVI_FIRST && item != TVI_LAST && item != TVI_SORT;
}
}  // namespace

HTREEITEM TreeCtrl::GetRootItem() const {
    TreeView* v = View();
    return v ? v->m_root.first : nullptr;
}

HTREEITEM TreeCtrl::GetChildItem(HTREEITEM item) const {
    TreeView* v = View();
    if (!v) return nullptr;
    if (item == nullptr || item == TVI_ROOT) return v->m_root.first;
    return IsItem(item) ? item->first : nullptr;
}

HTREEITEM TreeCtrl::GetNextSiblingItem(HTREEITEM item) const { return IsItem(item) ? item->next : nullptr; }
HTREEITEM TreeCtrl::GetPrevSiblingItem(HTREEITEM item) const { return IsItem(item) ? item->prev : nullptr; }

HTREEITEM TreeCtrl::GetParentItem(HTREEITEM item) const {
    TreeView* v = View();
    if (!v || !IsItem(item) || item->parent == &v->m_root) return nullptr;
    return item->parent;
}

HTREEITEM TreeCtrl::GetFirstVisibleItem() const {
    TreeView* v = View();
    if (!v) return nullptr;
    // Rows() has to come before m_top is read, since a pending layout may clamp it. An empty tree
    // gives null.
    const auto& rows = v->Rows();
    return v->m_top < int(rows.size()) ? rows[v->m_top] : nullptr;
}

// Visible means having a row, that is, having every ancestor expanded; the row may well be
// scrolled out of view. A hidden item (row -1) and the last row give null.
HTREEITEM TreeCtrl::GetNextVisibleItem(HTREEITEM item) const {
    TreeView* v = View();
    if (!v || !IsItem(item)) return nullptr;
    const auto& rows = v->Rows();
    return (item->row >= 0 && item->row + 1 < int(rows.size())) ? rows[item->row + 1] : nullptr;
}

HTREEITEM TreeCtrl::GetPrevVisibleItem(HTREEITEM item) const {
    TreeView* v = View();
    if (!v || !IsItem(item)) return nullptr;
    const auto& rows = v->Rows();
    return item->row > 0 ? rows[item->row - 1] : nullptr;
}

HTREEITEM TreeCtrl::GetSelectedItem() const {
    TreeView* v = View();
    return v ? v->m_selected : nullptr;
}

HTREEITEM TreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    switch (code) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(item);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(item);
    case TVGN_PARENT: return GetParentItem(item);
    case TVGN_CHILD: return GetChildItem(item);
    case TVGN_FIRSTVISIBLE: return GetFirstVisibleItem();
    case TVGN_NEXTVISIBLE: return GetNextVisibleItem(item);
    case TVGN_PREVIOUSVISIBLE: return GetPrevVisibleItem(item);
    case TVGN_CARET: return GetSelectedItem();
    default: return nullptr;
    }
}

BOOL TreeCtrl::ItemHasChildren(HTREEITEM item) const { return IsItem(item) && item->first != nullptr; }

QByteArray TreeCtrl::GetItemText(HTREEITEM item) const { return IsItem(item) ? item->gbk : QByteArray(); }
QString TreeCtrl::GetItemTextW(HTREEITEM item) const { return IsItem(item) ? item->text : QString(); }

BOOL TreeCtrl::SetItemText(HTREEITEM item, const QByteArray& text) {
    TreeView* v = View();
    if (!v || !IsItem(item)) return FALSE;
    item->gbk = text;
    item->text = GbkText::ToUnicode(text);
    // The cached width belongs to the old text; the new one may also change the horizontal range,
    // hence a layout and not just a repaint.
    item->textWidth = -1;
    v->Dirty();
    return TRUE;
}

DWORD_PTR TreeCtrl::GetItemData(HTREEITEM item) const { return IsItem(item) ? item->data : 0; }

BOOL TreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    if (!IsItem(item)) return FALSE;
    item->data = data;
    return TRUE;
}

BOOL TreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    if (!IsItem(item)) return FALSE;
    image = item->image;
    selectedImage = item->selectedImage;
    return TRUE;
}

UINT TreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
    TreeView* v = View();
    if (!v || !IsItem(item)) return 0;
    UINT state = 0;
    if (item->expanded) state |= TVIS_EXPANDED;
    if (item == v->m_selected) state |= TVIS_SELECTED;
    // The reverse of what InsertItem reads: 0x2000 for checked, 0x1000 for unchecked, and no state
    // image without check boxes.
    if (v->m_style & TVS_CHECKBOXES) state |= UINT(item->checked ? 2 : 1) << 12;
    return state & mask;
}

BOOL TreeCtrl::GetCheck(HTREEITEM item) const { return IsItem(item) && item->checked; }

BOOL TreeCtrl::SetCheck(HTREEITEM item, BOOL check) {
    TreeView* v = View();
    if (!v || !IsItem(item)) return FALSE;
    // The tick does not alter the size of the row, so a repaint is enough.
    if (item->checked != (check != FALSE)) {
        item->checked = check != FALSE;
        v->update();
    }
    return TRUE;
}

BOOL TreeCtrl::Expand(HTREEITEM item, UINT code) {
    TreeView* v = View();
    if (!v || !IsItem(item)) return FALSE;
    bool expand;
    // The action is in the two low bits; higher flag bits are ignored, and a code without an
    // action is refused.
    switch (code & 0x3) {
    case TVE_EXPAND: expand = true; break;
    case TVE_COLLAPSE: expand = false; break;
    case TVE_TOGGLE: expand = !item->expanded; break;
    default: return FALSE;
    }
    return v->SetExpanded(item, expand) ? TRUE : FALSE;
}

// Selects without asking or telling the parent, unlike ChangeSelection. Null clears the selection
// and succeeds; a TVI_ marker clears it too but returns FALSE.
BOOL TreeCtrl::SelectItem(HTREEITEM item) {
    TreeView* v = View();
    if (!v) return FALSE;
    if (!IsItem(item)) {
        v->m_selected = nullptr;
        v->update();
        return item == nullptr;
    }
    v->m_selected = item;
    v->EnsureRowVisible(item);
    v->update();
    return TRUE;
}

BOOL TreeCtrl::EnsureVisible(HTREEITEM item) {
    TreeView* v = View();
    if (!v || !IsItem(item)) return FALSE;
    v->EnsureRowVisible(item);
    return TRUE;
}

QLineEdit* TreeCtrl::EditLabel(HTREEITEM item) {
    TreeView* v = View();
    if (!v || !item || !v->Contains(item)) return nullptr;
    // An edit that is still open ends first, and its text is offered to the parent.
    EndEditLabelNow(FALSE);
    if (!v->Contains(item)) return nullptr;  // the parent's answer may have changed the tree
    // Must precede Geometry, which depends on the item's row and on m_top.
    v->EnsureRowVisible(item);
    const TreeView::RowGeometry g = v->Geometry(item);
    auto* editor = new QLineEdit(v);
    editor->setFont(v->font());
    editor->setText(item->text);
    // Leaves 40 pixels to type in, with at least 80 in all, then cuts to the room up to the client
    // edge but not below 20. A label 60 wide asks for 100; at x = 90 in a client width of 150 it
    // gets 60.
    const int width = std::max(g.labelRight - g.labelLeft + 40, 80);
    editor->setGeometry(g.labelLeft, g.top, std::min(width, std::max(20, v->ClientWidth() - g.labelLeft)),
                        g.bottom - g.top);
    editor->selectAll();
    // Stored before the filter is installed, because eventFilter recognises the edit by comparing
    // it with m_editor.
    v->m_editor = editor;
    v->m_editItem = item;
    // Leaving the edit ends it as Enter does (TreeView::eventFilter).
    editor->installEventFilter(v);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    return editor;
}

QLineEdit* TreeCtrl::GetEditControl() const {
    TreeView* v = View();
    return v ? v->m_editor.data() : nullptr;
}

// Closes the edit completely before the parent is told, so its handler finds no edit open and may
// start another. FALSE means that none was open or that one is already being closed; the parent's
// answer does not affect the result.
BOOL TreeCtrl::EndEditLabelNow(BOOL cancel) {
    TreeView* v = View();
    if (!v || !v->m_editor || v->m_endingEdit) return FALSE;
    const QPointer<TreeView> view(v);
    QLineEdit* editor = v->m_editor;
    TreeNode* item = v->m_editItem;
    const QByteArray text = GbkText::FromUnicode(editor->text());
    // Read before hide(), which takes the focus away.
    const bool hadFocus = editor->hasFocus();
    v->m_endingEdit = true;
    editor->removeEventFilter(v);
    editor->hide();
    // Deleted later, because this call may come from the edit's own FocusOut event.
    editor->deleteLater();
    v->m_editor = nullptr;
    v->m_editItem = nullptr;
    v->m_endingEdit = false;
    // If the user moved the focus elsewhere, the edit no longer has it and the tree must not pull
    // it back.
    if (hadFocus) v->setFocus(Qt::OtherFocusReason);

    NMTVDISPINFO info;
    info.hdr.code = TVN_ENDLABELEDIT;
    info.item.hItem = item;
    // A null text tells the parent that the edit was cancelled. The pointer refers to a local
    // array and is valid only during the notification.
    info.item.pszText = cancel ? nullptr : text.constData();
    info.item.lParam = LPARAM(item->data);
    const LRESULT keep = SendNotify(info.hdr);
    // The parent may have destroyed the view; neither it nor this object is touched after that.
    if (!view) return TRUE;
    // The new text is stored only if the parent answers nonzero and the item is still in the tree.
    if (!cancel && keep && v->Contains(item)) SetItemText(item, text);
    return TRUE;
}

BOOL TreeCtrl::PreTranslateMessage(MSG& msg) {
    // While a label is edited, Enter offers the text and Escape cancels it; TRUE marks the key as
    // dealt with. Other keys take the usual way.
    if (msg.message == WM_KEYDOWN && GetEditControl()) {
        if (msg.wParam == VK_RETURN) return EndEditLabelNow(FALSE);
        if (msg.wParam == VK_ESCAPE) return EndEditLabelNow(TRUE);
    }
    return Control::PreTranslateMessage(msg);
}

HTREEITEM TreeCtrl::HitTest(Point pt, UINT* flags) const {
    TreeView* v = View();
    if (!v) {
        if (flags) *flags = TVHT_NOWHERE;
        return nullptr;
    }
    return v->Hit(QPoint(pt.x, pt.y), flags);
}

BOOL TreeCtrl::GetItemRect(HTREEITEM item, Rect* rect, BOOL textOnly) const {
    TreeView* v = View();
    if (!v || !rect || !IsItem(item)) return FALSE;
    v->Layout();
    // An item below a collapsed parent has no rectangle. One that is merely scrolled away has,
    // with coordinates outside the client area.
    if (item->row < 0) return FALSE;
    const TreeView::RowGeometry g = v->Geometry(item);
    if (textOnly) *rect = Rect{g.labelLeft, g.top, g.labelRight, g.bottom};
    else *rect = Rect{0, g.top, v->ClientWidth(), g.bottom};
    return TRUE;
}

BOOL TreeCtrl::SetIndent(UINT indent) {
    TreeView* v = View();
    if (!v) return FALSE;
    // An indent of 0 is stored as 1, and GetIndent then reports 1.
    v->m_indent = std::max(1, int(indent));
    v->Dirty();
    return TRUE;
}

UINT TreeCtrl::GetIndent() const {
    TreeView* v = View();
    return v ? UINT(v->m_indent) : 0;
}

int TreeCtrl::SetItemHeight(int height) {
    TreeView* v = View();
    if (!v) return -1;
    // The height in force so far, whether fixed or worked out from font and images. A height of 0
    // or less goes back to working it out.
    const int previous = v->ItemHeight();
    v->m_fixedHeight = height > 0 ? height : -1;
    v->Dirty();
    return previous;
}

int TreeCtrl::GetItemHeight() const {
    TreeView* v = View();
    return v ? v->ItemHeight() : 0;
}

UINT TreeCtrl::GetVisibleCount() const {
    TreeView* v = View();
    if (!v) return 0;
    v->Layout();
    // The number of whole rows that fit, even when the tree has fewer items.
    return UINT(v->PageRows());
}

Rect TreeCtrl::GetClientRect() const {
    TreeView* v = View();
    if (!v) return Rect{};
    // The layout decides which bars are shown, and so how much of the widget is client area.
    v->Layout();
    return Rect{0, 0, std::max(0, v->ClientWidth()), std::max(0, v->ClientHeight())};
}

// Fills the same fields whatever the mask says, and returns FALSE for a bar that is not shown.
BOOL TreeCtrl::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const {
    TreeView* v = View();
    if (!v || !info) return FALSE;
    v->Layout();
    if (bar == SB_HORZ) {
        if (!v->m_hbar->isVisible()) return FALSE;
        info->fMask = mask;
        info->nMin = 0;
        info->nMax = std::max(0, v->m_contentWidth - 1);
        info->nPage = UINT(std::max(0, v->ClientWidth()));
        info->nPos = info->nTrackPos = v->m_hpos;
        return TRUE;
    }
    if (bar == SB_VERT) {
        if (!v->m_vbar->isVisible()) return FALSE;
        info->fMask = mask;
        info->nMin = 0;
        // nMax is the last row and not the last scroll position: 30 rows with a page of 10 give
        // nMax 29, and nPos goes up to 29 - 10 + 1 = 20, the limit UpdateBars sets for m_top.
        info->nMax = std::max(0, int(v->Rows().size()) - 1);
        info->nPage = UINT(v->PageRows());
        info->nPos = info->nTrackPos = v->m_top;
        return TRUE;
    }
    return FALSE;
}

int TreeCtrl::GetScrollPos(int bar) const {
    TreeView* v = View();
    if (!v) return 0;
    v->Layout();
    return bar == SB_HORZ ? v->m_hpos : bar == SB_VERT ? v->m_top : 0;
}

const ImageList* TreeCtrl::SetImageList(const ImageList* list, int which) {
    TreeView* v = View();
    if (!v || which != TVSIL_NORMAL) return nullptr;
    // Only the pointer is kept, so the list must live as long as the tree uses it. Null takes the
    // images away, and rows and labels are then laid out without them.
    const ImageList* previous = std::exchange(v->m_images, list);
    v->Dirty();
    return previous;
}

const ImageList* TreeCtrl::GetImageList(int which) const {
    TreeView* v = View();
    return (v && which == TVSIL_NORMAL) ? v->m_images : nullptr;
}
