#pragma once
// The customer archive's scroll container: it hosts one page, the customer information views,
// shown from the start and sized to its client width (no minimum) by 1.2 times that; its
// scroll bars move the page, and each wheel event moves it by one page step. It is the shared
// page frame with a table of its own.
//
// It holds what the views show: the customer chosen in the result list (-1 until one is) and
// the function-tree node last chosen (-1 before the first). RefreshInfoPage makes the views
// ask for the customer's information of that node.
#include "ModuleFrame.h"

class SF_DA_InfoPage;

class B : public ModuleFrame {
public:
    static const DialogTemplate kTemplate;
    // The nodes whose choice refreshes the views (7134 is shown only after an editor's save).
    static constexpr int kRefreshedNodes[] = {7124, 7144, 7154, 7164};

    // Its table: the information views in slot 0 ("error: B::F_CreateSubWnd 1").
    static const ModuleTable& Table();

    explicit B(const ModuleTable& table = Table(), Wnd* parent = nullptr);
    ~B() override;

    int Customer() const { return m_customer; }
    void SetCustomer(int id) { m_customer = id; }
    int Node() const { return m_node; }
    void SetNode(int node) { m_node = node; }

    // The views of the node for the customer; nothing while either is below 0, or for a node
    // that is not refreshed.
    void RefreshInfoPage();

    SF_DA_InfoPage* InfoPage() const;

protected:
    BOOL OnInitDialog() override;

private:
    int m_customer = -1;
    int m_node = -1;
};
