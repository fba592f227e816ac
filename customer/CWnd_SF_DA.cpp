#include "CWnd_SF_DA.h"

#include "SF_DA_BatchEdit.h"
#include "SF_DA_InfoPage.h"

namespace {

constexpr DlgItemTemplate kSFDAItems[] = {
    {CWnd_SF_DA::kToolButtonId, CtlKind::Button, "", WS_TABSTOP | BS_OWNERDRAW, 22, 27, 50, 14},
};

ModuleTable MakeSFDATable() {
    ModuleTable t;
    t.number = CWnd_SF_DA::kModuleNumber;
    t.word = "SF_DA";
    t.windowClass = "CWnd_SF_DA";
    t.frameClass = "DA_Frame";
    t.title = "客户档案";
    t.windowTemplate = &CWnd_SF_DA::kWindowTemplate;
    t.frameTemplate = &DA_Frame::kTemplate;
    t.treeRoot = 7024;
    t.defaultNode = 7124;
    t.webPageName = nullptr;
    t.barWidth = 6;
    t.barGrip = false;
    // The work area hosts no pages.
    return t;
}

}  // namespace

const DialogTemplate CWnd_SF_DA::kWindowTemplate{131, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "", PackedItems<kSFDAItems>};

const ModuleTable& CWnd_SF_DA::Table() {
    static const ModuleTable table = MakeSFDATable();
    return table;
}

CWnd_SF_DA::CWnd_SF_DA(Wnd* parent) : CWnd_SF_DA(Table(), parent) {}

CWnd_SF_DA::CWnd_SF_DA(const ModuleTable& table, Wnd* parent) : ModuleWnd(table, parent) {}

CWnd_SF_DA::~CWnd_SF_DA() {
    if (m_batchEditor && m_batchEditor->IsCreated()) m_batchEditor->DestroyWindow();
    if (m_work && m_work->IsCreated()) m_work->DestroyWindow();
}

std::unique_ptr<DA_Frame> CWnd_SF_DA::MakeWorkArea() { return std::make_unique<DA_Frame>(); }

std::vector<Dialog*> CWnd_SF_DA::FrameWindows() {
    if (!m_work) m_work = MakeWorkArea();
    return {m_work.get()};
}

BOOL CWnd_SF_DA::OnInitDialog() {
    if (!ModuleWnd::OnInitDialog()) return FALSE;
    m_work->InfoContainer().SetNode(Table().defaultNode);
    return TRUE;
}

BOOL CWnd_SF_DA::CreateModuleControls() {
    // Without its button the module does not open; there is nothing to tell the user.
    if (!m_toolButton.LoadStateBitmap("IDB_TOOL_MODIFY_BAT") || !m_toolButton.SubclassDlgItem(kToolButtonId, this)) {
        return FALSE;
    }
    m_toolButton.ShowWindow(SW_SHOW);
    return TRUE;
}

void CWnd_SF_DA::OnNavigate(int functionId) {
    B& info = m_work->InfoContainer();
    info.SetNode(functionId);
    info.RefreshInfoPage();
}

void CWnd_SF_DA::OpenBatchEditor() {
    if (m_batchEditor && m_batchEditor->IsCreated()) m_batchEditor->DestroyWindow();
    m_batchEditor = std::make_unique<SF_DA_BatchEdit>();
    // One that cannot be created stays in its place, never shown, until the next press.
    if (!m_batchEditor->Create(this) || m_batchEditor->EndedInInit()) return;
    m_batchEditor->CopyFromList(m_work->CustList().List());
    m_batchEditor->SetModule(this);
    m_batchEditor->ShowWindow(SW_SHOW);
}

BOOL CWnd_SF_DA::OnCommand(int id, int code) {
    if (id == kToolButtonId && code == int(BN_CLICKED)) {
        OpenBatchEditor();
        return TRUE;
    }
    return ModuleWnd::OnCommand(id, code);
}

void CWnd_SF_DA::OnMouseMove(UINT flags, Point pt) {
    if (m_toolButton.IsCreated() && m_toolButton.HoverFlag()) m_toolButton.ClearHover();
    ModuleWnd::OnMouseMove(flags, pt);
}

LRESULT CWnd_SF_DA::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_BUSY) {
        // The editor floats above the module, out of reach of the main window's disabling.
        if (m_batchEditor && m_batchEditor->IsCreated()) m_batchEditor->EnableWindow(lParam == 0 ? TRUE : FALSE);
        // The page's editors stay usable; idle, a save whose answer was lost can go again.
        if (lParam == 0 && m_work) {
            if (SF_DA_InfoPage* page = m_work->InfoContainer().InfoPage()) page->OnEditorsIdle();
        }
        return 0;
    }
    return ModuleWnd::WindowProc(msg, wParam, lParam);
}
