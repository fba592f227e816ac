#pragma once
// Keyset paging of a list by row id, never by offset: each page request carries a node (the
// department or cabinet whose rows are listed), the filter text, a key and a direction, and
// the server answers with the rows after the key (1), before the key (2) or the last page (3).
// The keys are the smallest and the largest row id (item data) of the page shown:
//
//   "|<"  rows deleted, both keys -1, then forward from -1 (the first page)
//   "<"   backward from the first key      ">"  forward from the last key
//   ">|"  rows deleted, both keys -1, then the last page
//
// The staff roster pages with 61156, the archive depot with its own code and count text. A
// request is {1, page, 0, 0} {code, " %d" node, "' %s '" filter with its quotes doubled,
// " %d" key, " %d" direction}. Its body (the code and the parameters with their length words)
// is measured before the page changes anything: a body past the bound is not sent and the
// list, the count text and the keys stay as they were, the user being told that the filter is
// too long. A reply without a complete row changes nothing either; otherwise it replaces the
// list's rows, the count text and the keys. Sorting the rows locally changes no key.
#include "ListCtrl.h"
#include "RequestBlock.h"
#include "WinTypes.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>

class NetBuffer;
class Wnd;

class KeysetPager {
public:
    enum Direction : int { kForward = 1, kBackward = 2, kLastPage = 3 };
    static constexpr int kNoKey = -1;
    // ComputePageKey of a list without rows.
    static constexpr int kEmptyListKey = -99999;
    // Shown under "提示" when a request would pass its bound (UTF-8).
    static const char* const kTooLongText;

    struct Setup {
        uint32_t code;            // the page request and its reply
        const char* countFormat;  // UTF-8 printf form of the count text with one %d
        int maxBody;              // bytes the request's body may take
    };

    // The list's rows are the pages; requests go out for `page`, whose window gets the replies.
    KeysetPager(Wnd& page, ListCtrl& list, Setup setup);

    // Where each request takes its filter text from (GBK, quotes not doubled); none: empty.
    void SetFilterSource(std::function<QByteArray()> source) { m_filter = std::move(source); }

    // The four paging buttons for a node. The result of the send; FALSE when nothing was sent.
    BOOL FirstPage(int node);
    BOOL PrevPage(int node);
    BOOL NextPage(int node);
    BOOL LastPage(int node);

    // The reply to a page request. TRUE when it replaced the rows, the count text and the keys;
    // FALSE (nothing changed) when it holds no complete row.
    BOOL OnPageReply(const uint8_t* data, int length, NetBuffer& scratch, int* currentRow);

    int FirstKey() const { return m_firstKey; }
    int LastKey() const { return m_lastKey; }
    // The count text of the last page shown (GBK), empty before the first.
    const QByteArray& CountText() const { return m_countText; }

    // The request for a node and direction with the keys as they stand (the first and the last
    // page from key -1); nothing for another direction.
    std::optional<RequestBlock> BuildRequest(int node, int direction) const;
    // The smallest (or largest) item data of the list's rows; kEmptyListKey without rows.
    static int ComputePageKey(const ListCtrl& list, bool smallest);

private:
    BOOL Request(int node, int direction, bool restart);

    Wnd& m_page;
    ListCtrl& m_list;
    Setup m_setup;
    std::function<QByteArray()> m_filter;
    int m_firstKey = kNoKey;
    int m_lastKey = kNoKey;
    QByteArray m_countText;
};
