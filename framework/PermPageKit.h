#pragma once
// What the three permission pages and their two pop-ups do alike: the subtree tick of a
// check-box click, the outcome row of an answer, finding a list column by its title, and the
// permission set that travels as "B%dE" pieces.
#include "ImageList.h"
#include "ListCtrl.h"
#include "TreeCtrl.h"
#include "WinTypes.h"

#include <QByteArray>

#include <initializer_list>
#include <vector>

class Dc;
class NetBuffer;
class RequestBlock;
class SkinListCtrl;
class Wnd;

class PermPageKit {
public:
    // Shown, with the title "提示", when a permission set or its request would not fit.
    static const char* const kTooManyText;

    // The column whose title is `title` (GBK), or -1.
    static int FindColumn(const ListCtrl& list, const QByteArray& title);
    // The first selected row, or -1.
    static int SelectedRow(const ListCtrl& list);

    // NM_CLICK on a tree: the node under the cursor becomes the caret node; a click on its
    // check box gives its whole subtree the state the node is getting (the tree flips the node
    // itself after this). The node, or nullptr when none is under the cursor.
    static HTREEITEM OnTreeClick(TreeCtrl& tree);
    // Unticks every node of the tree.
    static void UntickAll(TreeCtrl& tree);

    // The ticked nodes as the set's text, in depth-first order; ids of 0 or less are left out.
    static QByteArray CollectSet(TreeCtrl& tree);
    // The set as its SQL literal, or, when the set passes the 4998 bytes of its field, an
    // empty result after telling the user: a cut set would save other rights than the ticks.
    static QByteArray SetLiteralOrRefuse(TreeCtrl& tree);
    // Sends the block; a block past the request limit is refused with the same message
    // instead of being lost on the way.
    static BOOL SendOrRefuse(const RequestBlock& block);

    // The outcome row of a changing request: cell 1 as title, cell 2 as text; "  未知错误类型!"
    // under "提示" when the reply has no data row. The cells read, empty when none.
    static QList<QByteArray> ShowAnswer(const uint8_t* data, int length, NetBuffer& scratch, BOOL hold = TRUE);
};
