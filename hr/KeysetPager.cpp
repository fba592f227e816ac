/*
 * Fetches a list page by page, using the smallest and largest row keys it holds as the starting
 * points for the previous and next page. The four page methods go through Request, which builds
 * and measures a block before sending it. The answer comes back separately through OnPageReply,
 * which fills the list and renews both keys for the next request.
 */
#include "KeysetPager.h"

#include "GbkText.h"
#include "MainLink.h"
#include "ResultReader.h"
#include "SqlLiteral.h"
#include "Wnd.h"

#include <QString>

#include <algorithm>

const char* const KeysetPager::kTooLongText = "  筛选条件太长,请减少筛选条件.";

KeysetPager::KeysetPager(Wnd& page, ListCtrl& list, Setup setup) : m_page(page), m_list(list), m_setup(setup) {}

BOOL KeysetPager::FirstPage(int node) { return Request(node, kForward, true); }
BOOL KeysetPager::PrevPage(int node) { return Request(node, kBackward, false); }
BOOL KeysetPager::NextPage(int node) { return Request(node, kForward, false); }
BOOL KeysetPager::LastPage(int node) { return Request(node, kLastPage, true); }

std::optional<RequestBlock> KeysetPager::BuildRequest(int node, int direction) const {
    int key = kNoKey;
    switch (direction) {
    case kForward: key = m_lastKey; break;
    // Going back starts from the smallest key held, going forward from the largest.
    case kBackward: key = m_firstKey; break;
    case kLastPage: key = kNoKey; break;
    default: return std::nullopt;
    }
    const QByteArray filter = m_filter ? m_filter() : QByteArray();
    RequestBlock block(MainLink::kDefaultKind, m_page.GetSafeHwnd(), m_setup.code);
    block.AddParam(" " + QByteArray::number(node));
    // The filter travels inside a quoted parameter, so its quotes are doubled once more: = 'Li' is
    // sent as = ''Li''.
    block.AddParam("' " + SqlLiteral::DoubleQuotes(filter) + " '");
    block.AddParam(" " + QByteArray::number(key));
    block.AddParam(" " + QByteArray::number(direction));
    return block;
}

BOOL KeysetPager::Request(int node, int direction, bool restart) {
    // A restart asks from key -1: measure that request before the rows and keys go.
    const int firstKey = m_firstKey;
    const int lastKey = m_lastKey;
    if (restart) m_firstKey = m_lastKey = kNoKey;
    const std::optional<RequestBlock> block = BuildRequest(node, direction);
    // The keys are put back so that a refused request leaves them matching the rows still shown.
    m_firstKey = firstKey;
    m_lastKey = lastKey;
    if (!block) return FALSE;
    if (block->Size() - RequestBlock::kHeaderSize > m_setup.maxBody) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooLongText), TRUE);
        return FALSE;
    }
    if (restart) {
        m_list.DeleteAllItems();
        m_firstKey = m_lastKey = kNoKey;
    }
    return MainLink::Send(*block);
}

BOOL KeysetPager::OnPageReply(const uint8_t* data, int length, NetBuffer& scratch, int* currentRow) {
    // A reply without result rows leaves list, count text and keys untouched.
    if (ResultReader::CountResultRows(data, length) < 1) return FALSE;
    ResultReader::FillListFromResult(data, length, &m_list, &scratch, currentRow);
    m_countText = GbkText::FromUnicode(QString::asprintf(m_setup.countFormat, m_list.GetItemCount()));
    // An empty list keeps the former keys instead of taking kEmptyListKey.
    if (m_list.GetItemCount() > 0) {
        m_firstKey = ComputePageKey(m_list, true);
        m_lastKey = ComputePageKey(m_list, false);
    }
    return TRUE;
}

// Scans all rows, so display order does not matter: 7, 3, 9 give 3 or 9.
int KeysetPager::ComputePageKey(const ListCtrl& list, bool smallest) {
    const int rows = list.GetItemCount();
    if (rows < 1) return kEmptyListKey;
    int key = int(list.GetItemData(0));
    for (int row = 1; row < rows; ++row) {
        const int data = int(list.GetItemData(row));
        key = smallest ? std::min(key, data) : std::max(key, data);
    }
    return key;
}
