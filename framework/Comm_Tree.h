#pragma once
// The function tree at the top of every module window's left pane. It asks the server for the
// module's functions once (a code-only request with the module's root code), builds the tree
// from the five-column reply (node id, parent id, level, text, function id), selects the
// module's default function without opening it, and turns every click on a node into
// WM_SELECT_BROADCAST for the main window, which passes it to the visible module window.
//
// Rows are read only while whole, and at most 512 nodes are kept; rows beyond are ignored.
// Nodes are shown under every item of their parent's id; so that rows sharing ids cannot
// multiply without end, the tree stops growing at kMaxItems items.
#include "Dialog.h"
#include "SkinTreeCtrl.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

class Comm_Tree : public Dialog {
public:
    static const DialogTemplate kTemplate;  // IDD 134
    static constexpr int kTreeId = 1009;
    static constexpr int kMaxNodes = 512;
    static constexpr int kMaxText = 500;
    static constexpr int kMaxItems = 4096;

    // One node of the reply, as the node table holds it.
    struct Node {
        QByteArray text;  // GBK, at most 499 bytes (cut on a character boundary)
        int id = -1;
        int level = -1;
        int parentId = -1;
        int data = -1;
    };

    explicit Comm_Tree(Wnd* parent = nullptr);
    ~Comm_Tree() override;

    // Keeps the default id and sends {kind 1, this window, 0, 0, root code}; always 1.
    BOOL LoadFuncTree(uint32_t rootCode, int defaultId);
    void OnTreeReply(const uint8_t* result, int length);
    // The reply's node table: data rows only, whole rows only, at most 512.
    static std::vector<Node> ReadNodes(const uint8_t* result, int length);

    int CurrentFunctionId() const { return m_currentId; }
    // The nodes of the last reply, in reply order (what the tree shows of them).
    const std::vector<Node>& Nodes() const { return m_nodes; }
    // Items the tree shows (a node appears under every item of its parent's id).
    int ItemCount() const { return int(m_items.size()); }
    // The text of the selected item (GBK), empty when nothing is selected: pages read it
    // through their module window's pane.
    QByteArray SelectedText() const;
    // Sends the navigation message for a node as a click does: the client point and the id.
    void SendSelection(Point clientPt, int functionId);
    // A click on the tree control (NM_CLICK of 1009): the item under the cursor is selected and
    // its function id goes to the main window; nothing happens off the items.
    void OnTreeClick();
    SkinTreeCtrl& TreeCtrl() { return m_tree; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;

private:
    // One shown item: its node and the index of its parent item (-1 at the top), depth first.
    struct Item {
        int node = -1;
        int parent = -1;
    };
    void BuildFuncTree(int level, int parentItem, int parentId);
    void FillControl();

    SkinTreeCtrl m_tree;
    std::vector<Item> m_items;
    std::vector<HTREEITEM> m_handles;  // of m_items, while the control exists
    int m_currentId = -1;
    int m_selectedIndex = -1;  // index into m_nodes of the selected node
    std::vector<Node> m_nodes;
};
