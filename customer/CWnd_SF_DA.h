#pragma once
// Module 1, the customer archive (客户档案): the left pane (function tree from root 7024,
// default node 7124, and the chat room) and, right of a 6-pixel bar without grip, the work
// area DA_Frame with the query bar, the result list and the information views. It has no
// module web page. A node chosen in the tree does not switch pages: it picks which information
// of the chosen customer the views show. The tool button (批量修改) opens the batch editor over
// the module with a copy of the result list (the one before it destroyed); the editor is a
// pop-up, so the module disables it itself while the client is busy.
//
// The launcher keeps the module's button disabled; the module switcher opens it by number:
//
//   ModuleWnd::Register<CWnd_SF_DA>(CWnd_SF_DA::Table());   // in main
#include "BitmapButton.h"
#include "DA_Frame.h"
#include "ModuleWnd.h"

#include <memory>

class SF_DA_BatchEdit;

class CWnd_SF_DA : public ModuleWnd {
public:
    static constexpr int kModuleNumber = 1;
    static constexpr int kToolButtonId = 1003;
    static const DialogTemplate kWindowTemplate;  // IDD 131

    static const ModuleTable& Table();

    explicit CWnd_SF_DA(Wnd* parent = nullptr);
    ~CWnd_SF_DA() override;

    DA_Frame& WorkArea() { return *m_work; }
    BitmapButton& ToolButton() { return m_toolButton; }
    // The batch editor last opened (it may have failed to be created), or nullptr.
    SF_DA_BatchEdit* BatchEditor() const { return m_batchEditor.get(); }
    // The tool button: the open batch editor goes, a new one opens with the result list.
    void OpenBatchEditor();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    std::vector<Dialog*> FrameWindows() override;
    BOOL CreateModuleControls() override;
    void OnNavigate(int functionId) override;
    void OnMouseMove(UINT flags, Point pt) override;
    BOOL OnCommand(int id, int code) override;
    // With another table (a test gives a window template without the tool button).
    CWnd_SF_DA(const ModuleTable& table, Wnd* parent);
    // The work area object (a test gives one that fails).
    virtual std::unique_ptr<DA_Frame> MakeWorkArea();

private:
    // The open batch editor, a pop-up that the main window's disabling does not reach.
    std::unique_ptr<SF_DA_BatchEdit> m_batchEditor;
    BitmapButton m_toolButton;
    std::unique_ptr<DA_Frame> m_work;
};
