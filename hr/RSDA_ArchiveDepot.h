#pragma once
// The archive depot (档案管理->基本信息): the cabinet tree on the left; a click on a cabinet node
// lists the archives stored under it one server page at a time (keyset paging by archive id,
// KeysetPager, with the depot's own request, count text and filter builder); a click on an
// archive shows its items (件内) as a tree under the list. Showing the page reloads the cabinet
// tree and selects its root, but lists nothing until a node is clicked. Every list answer and
// every item-tree request empties the item tree first.
//
// The right-click menus are the way into the depot's actions: the cabinet tree's (316, a new
// archive under the node), the archive list's (320: field edits, moves, lending, destruction,
// deletion, responsible persons) and the item tree's (318: the same for items, new items and
// the items' order). Every action asks for its input, sends one request, shows the server's
// answer and reloads the list or the item tree.
#include "KeysetTreePage.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

struct MenuTemplate;

class RSDA_ArchiveDepot : public KeysetTreePage {
public:
    static const DialogTemplate kTemplate;
    static constexpr int kFunctionId = 66024;

    // Controls besides the list, the path, the count and the buttons.
    static constexpr int IDC_CABINETS = IDC_TREE;
    static constexpr int IDC_ITEMS = 1116;

    // Requests of this page (the cabinet tree is DictRequests::RequestCabinetTree).
    static constexpr uint32_t MSG_ARCHIVE_LIST = 66054;  // answered like a page
    static constexpr uint32_t MSG_ARCHIVE_PAGE = 66056;  // one page of archives
    static constexpr uint32_t MSG_ITEM_TREE = 66064;     // the items of one archive
    // The page request may take the whole block: its body is measured against this bound.
    static constexpr int kMaxPageBody = RequestBlock::kMaxSize - RequestBlock::kHeaderSize;
    // The count text (UTF-8 printf form), with its trailing blank.
    static constexpr const char* kCountFormat = "数量: %d ";

    // Move requests (moves, lending, destruction, deletion).
    static constexpr uint32_t MSG_MOVE_INSIDE = 66214;
    static constexpr uint32_t MSG_MOVE_OUT = 66224;
    static constexpr uint32_t MSG_CONSULT = 66234;
    static constexpr uint32_t MSG_LEND = 66244;
    static constexpr uint32_t MSG_RETURN = 66254;
    static constexpr uint32_t MSG_DESTROY = 66264;
    static constexpr uint32_t MSG_DELETE = 66274;
    // The items' order.
    static constexpr uint32_t MSG_ITEM_UP = 66474;
    static constexpr uint32_t MSG_ITEM_DOWN = 66484;
    static constexpr uint32_t MSG_ITEM_PASTE = 66494;
    // Responsible persons: load, add, delete, save a row.
    static constexpr uint32_t MSG_RESPONSIBLE_LOAD = 66724;
    static constexpr uint32_t MSG_RESPONSIBLE_ADD = 66734;
    static constexpr uint32_t MSG_RESPONSIBLE_DELETE = 66744;
    static constexpr uint32_t MSG_RESPONSIBLE_SAVE = 66754;

    // The menus: the cabinet tree's, the archive list's and the item tree's.
    static const MenuTemplate kCabinetMenu;  // 316
    static const MenuTemplate kListMenu;  // 320
    static const MenuTemplate kItemMenu;  // 318

    // Menu commands.
    enum Command : UINT {
        ID_ARCHIVE_NEW = 32912,
        ID_ITEM_NEW = 32913,
        ID_OWNER = 32914,
        ID_TITLE = 32915,
        ID_CREATED = 32916,
        ID_CREATOR = 32917,
        ID_CREATE_NOTE = 32918,
        ID_DECLASSIFIED = 32922,
        ID_DECLASSIFIER = 32923,
        ID_DECLASSIFY_NOTE = 32924,
        ID_CLASS_NO = 32925,
        ID_VOLUME_NO = 32926,
        ID_ORDER_NO = 32927,
        ID_KEEP_MONTHS = 32928,
        ID_SECRET_LEVEL = 32929,
        ID_MOVE_INSIDE = 32930,
        ID_MOVE_OUT = 32931,
        ID_CONSULT = 32933,
        ID_LEND = 32934,
        ID_RETURN = 32935,
        ID_DESTROY = 32936,
        ID_DELETE = 32937,
        ID_TYPE = 32938,
        ID_ITEM_UP = 32940,
        ID_ITEM_DOWN = 32941,
        ID_ITEM_CONSULT = 32942,
        ID_ITEM_LEND = 32943,
        ID_ITEM_RETURN = 32944,
        ID_ITEM_DESTROY = 32945,
        ID_ITEM_DELETE = 32946,
        ID_ITEM_NAME = 32947,
        ID_ITEM_TYPE = 32948,
        ID_ITEM_SECRET_LEVEL = 32949,
        ID_ITEM_CATEGORY = 32950,
        ID_ITEM_CLASS_NO = 32951,
        ID_ITEM_VOLUME_NO = 32952,
        ID_ITEM_ORDER_NO = 32953,
        ID_ITEM_COPIES = 32954,
        ID_ITEM_PAGES = 32955,
        ID_ITEM_KEEP_MONTHS = 32956,
        ID_ITEM_DECLASSIFIED = 32957,
        ID_ITEM_CREATED = 32958,
        ID_ITEM_CREATOR = 32959,
        ID_ITEM_CREATE_NOTE = 32960,
        ID_ITEM_DECLASSIFIER = 32961,
        ID_ITEM_DECLASSIFY_NOTE = 32962,
        ID_ITEM_LABEL = 32963,
        ID_ITEM_CUT = 32964,
        ID_ITEM_PASTE = 32965,
        ID_RESPONSIBLE = 32967,
        ID_MEDIUM = 32968,
        ID_DOC_NO = 32969,
        ID_ITEM_RESPONSIBLE = 32970,
        ID_ITEM_MEDIUM = 32971,
        ID_ITEM_DOC_NO = 32972,
        ID_FILE = 32979,
        ID_UNFILE = 32980,
        ID_ITEM_FILE = 32982,
        ID_ITEM_UNFILE = 32983,
        ID_FILED = 32984,
        ID_ITEM_FILED = 32985,
    };

    // How a field edit reads its input and what it sends.
    enum class EditInput { Text, Date, Choice, Label };
    enum class EditValue { Text, Integer, Id };
    struct FieldEdit {
        UINT command;
        EditInput input;
        const char* prompt;  // the input's prompt, or the choice's title (UTF-8)
        const char* label;   // the choice's label (UTF-8), else null
        uint32_t list;       // the choice's list request, else 0
        uint32_t code;
        EditValue value;
        int field;
        bool shortLiteral;
    };
    // The archive list's and the item tree's field edits, in menu order.
    static const QList<FieldEdit>& ArchiveEdits();
    static const QList<FieldEdit>& ItemEdits();

    // The 32 captions the filter editor offers, in order (UTF-8).
    static const QList<const char*>& FilterCaptions();

    RSDA_ArchiveDepot();
    ~RSDA_ArchiveDepot() override;

    // The frame's refresh step: the cabinet tree (64054). The list and the item tree stay.
    BOOL RefreshPage() override;

    // The item tree of the first selected archive; FALSE (the tree left empty) without one.
    BOOL RequestArchiveItems();

    TreeCtrl& Cabinets() { return m_tree; }
    TreeCtrl& Items() { return m_items; }
    // The item last cut with 剪切, -1 when none is.
    int CutItem() const { return m_cutItem; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    Wnd& Pane() override { return m_items; }

private:
    void OnArchiveListReply(const uint8_t* data, int length);
    void OnItemTreeReply(const uint8_t* data, int length);

    // --- actions ------------------------------------------------------------------------------
    void OnActionReply(uint32_t code, const uint8_t* data, int length);
    void OnCabinetRightClick();
    void OnListRightClick();
    void OnItemTreeRightClick();
    void RunListCommand(UINT command, int row);
    void RunItemCommand(UINT command, HTREEITEM item);
    // The edit's input; false when cancelled (or nothing chosen).
    bool ReadEditInput(const FieldEdit& edit, QByteArray* text, int* number);
    BOOL InputText(const char* prompt, QByteArray* text);
    BOOL InputDate(const char* prompt, QByteArray* text);
    int ChooseLabel();
    bool ChooseFromServer(const char* title, const char* label, uint32_t list, int* id);
    // The field edit requests; FALSE (nothing sent) without a selected archive or item.
    BOOL SendArchiveEdit(uint32_t code, const QByteArray& text, int number, int field, BOOL shortLiteral);
    BOOL SendItemEdit(uint32_t code, const QByteArray& text, int number, int field, BOOL shortLiteral);
    RequestBlock EditBlock(uint32_t code, int id, const QByteArray& text, int number, int field,
                           BOOL shortLiteral) const;
    // The move, lending, destruction and deletion commands of both menus; false for others.
    bool RunMove(UINT command, int recordId, int recordClass);
    BOOL SendArchiveMove(int recordId, const QByteArray& kindText, const QByteArray& cause, int targetId,
                         const QByteArray& position, const QByteArray& note, uint32_t code, int recordClass);
    BOOL RequestItemUp(int itemId);
    BOOL RequestItemDown(int itemId);
    BOOL RequestItemPaste(int targetId, int cutId);
    void OpenResponsibleList(int recordId, const QByteArray& kindText);
    void OnArchiveEditReply(const uint8_t* data, int length);
    void OnItemEditReply(const uint8_t* data, int length);
    void OnItemOrderReply(const uint8_t* data, int length);
    void ShowUnknownError();

    TreeCtrl m_items;
    int m_cutItem = -1;
};
