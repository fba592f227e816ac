/*
 * Runs the module window: a work area, a management frame, a row of tool buttons and at most one
 * dialog per slot. OnNavigate shows either the work area or the frame, depending on whether the
 * frame claims the function id. The dialogs come from the Slots table; tool buttons and flow steps
 * both end in OpenSlot, which closes what the slot held, makes the dialog, passes it its inputs,
 * creates it and shows it. Each slot owns its dialog until it is opened again or the window is
 * destroyed.
 */
#include "CWnd_YKBZ.h"

#include "GbkText.h"
#include "YKBZ_ApplicationForm.h"
#include "YKBZ_Charge.h"
#include "YKBZ_EditDialog.h"
#include "YKBZ_FinalAccounts.h"
#include "YKBZ_Filing.h"
#include "YKBZ_FlowAbort.h"
#include "YKBZ_Installation.h"
#include "YKBZ_MaterialKindSet.h"
#include "YKBZ_MaterialSpecSet.h"
#include "YKBZ_OrderReview.h"
#include "YKBZ_Review.h"
#include "YKBZ_StaffSet.h"
#include "YKBZ_StepDialog.h"
#include "YKBZ_Survey.h"

namespace {

using Page = ModuleTable::Page;

// WS_VISIBLE is left out: CreateControlsBeforeFrame shows a button once its bitmap is loaded and
// the control is taken over. Owner drawing leaves the painting to the bitmap buttons.
constexpr DWORD kToolButton = WS_TABSTOP | BS_OWNERDRAW;

// The template's texts are replaced by the bitmap strips.
constexpr DlgItemTemplate kWindowItems[] = {
    {CWnd_YKBZ::IDC_NEW_APPLICATION, CtlKind::Button, "业务受理", kToolButton, 20, 27, 50, 14},
    {CWnd_YKBZ::IDC_MATERIAL_KIND, CtlKind::Button, "材料类别", kToolButton, 80, 27, 50, 14},
    {CWnd_YKBZ::IDC_MATERIAL_SPEC, CtlKind::Button, "材料明细", kToolButton, 140, 27, 50, 14},
    {CWnd_YKBZ::IDC_CONSTRUCTOR, CtlKind::Button, "安装人员", kToolButton, 200, 27, 50, 14},
    {CWnd_YKBZ::IDC_SURVEYOR, CtlKind::Button, "查勘员", kToolButton, 260, 27, 50, 14},
};

// The tool buttons in creation order, with their strips; the tips follow kTipOrder.
struct ToolButtonDef {
    int id;
    const char* strip;
    const char* tip;  // UTF-8
};
// A row's index is also the index of its button in m_buttons, so the rows here have to fit that
// array.
const ToolButtonDef kToolButtons[] = {
    {CWnd_YKBZ::IDC_MATERIAL_KIND, "IDB_TOOL_MODIFY_BAT_CL", "设置材料类别"},
    {CWnd_YKBZ::IDC_MATERIAL_SPEC, "IDB_TOOL_MODIFY_BAT_GG", "设置材料规格及价格"},
    {CWnd_YKBZ::IDC_CONSTRUCTOR, "IDB_TOOL_MODIFY_BAT_SGY", "设置施工员"},
    {CWnd_YKBZ::IDC_NEW_APPLICATION, "IDB_TOOL_MODIFY_BAT_YWSL", "业务受理"},
    {CWnd_YKBZ::IDC_SURVEYOR, "IDB_TOOL_MODIFY_BAT_CKY", "设置查勘员"},
};
// Each id here needs a row in kToolButtons, because CreateModuleControls uses the result of
// ButtonIndex directly as an index.
const int kTipOrder[] = {CWnd_YKBZ::IDC_NEW_APPLICATION, CWnd_YKBZ::IDC_MATERIAL_KIND, CWnd_YKBZ::IDC_MATERIAL_SPEC,
                         CWnd_YKBZ::IDC_CONSTRUCTOR, CWnd_YKBZ::IDC_SURVEYOR};

int ButtonIndex(int id) {
    for (int i = 0; i < int(std::size(kToolButtons)); ++i) {
        if (kToolButtons[i].id == id) return i;
    }
    return -1;
}

ModuleTable MakeTable() {
    ModuleTable t;
    t.number = CWnd_YKBZ::kModuleNumber;
    t.word = "YKBZ";
    t.windowClass = "CWnd_YKBZ";
    t.frameClass = "CWnd_YKBZ_Frame2";
    t.title = "业扩报装";
    t.windowTemplate = &CWnd_YKBZ::kWindowTemplate;
    t.frameTemplate = &CWnd_YKBZ::kFrame2Template;
    t.treeRoot = CWnd_YKBZ::kTreeRoot;
    t.defaultNode = CWnd_YKBZ::kDefaultNode;
    t.webPageName = "yk_default";
    t.minPageWidth = 800;
    t.pages = {
        Page::Of<YKBZ_FlowAbort>(1, {9024}),
        Page::Of<YKBZ_OrderReview>(2, {9124}),
        Page::RoleDef(3, {9224}),
        Page::RoleAssign(4, {9234}),
        Page::Period(5, {9244}),
    };
    t.roleDefCodes = {9254, 9274, 9284};
    t.roleAssignCodes = {9314, 9324, 9254, 9294, 9334, 9284, PermRequestCodes::MSG_DEPARTMENT_LIST,
                         PermRequestCodes::MSG_DEPARTMENTS_STAFF, 9304, PermRequestCodes::MSG_DEPARTMENT_STAFF};
    t.periodCodes = {9344, 9354, 9374, 9284, PermRequestCodes::MSG_PERIOD_DEPARTMENT_LIST};
    return t;
}

// Wraps the construction in a function, so the table can list different dialog classes and nothing
// is built until OpenSlot calls it.
template <class T>
std::function<std::unique_ptr<Dialog>()> Maker() {
    return [] { return std::unique_ptr<Dialog>(new T()); };
}

// One class for two steps: the twin row it is made with.
template <class T, class Row>
std::function<std::unique_ptr<Dialog>()> MakerOf(const Row& row) {
    // The row is captured by reference and read at each opening, so it has to live as long as the
    // slot table; pass a static row, never a temporary.
    return [&row] { return std::unique_ptr<Dialog>(new T(row)); };
}

}  // namespace

const DialogTemplate CWnd_YKBZ::kWindowTemplate{154, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "",
                                                PackedItems<kWindowItems>};
const DialogTemplate CWnd_YKBZ::kFrame2Template{297, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 500, 300, "", {}};

const ModuleTable& CWnd_YKBZ::Table() {
    static const ModuleTable table = MakeTable();
    return table;
}

// The slot constants passed to OpenSlot are indices into this table, so rows and constants have to
// move together. The third value is the step type SlotOfStep searches for; 0 marks the setup
// dialogs, which OpenStep cannot reach.
const std::array<CWnd_YKBZ::SlotEntry, CWnd_YKBZ::kSlotCount>& CWnd_YKBZ::Slots() {
    // The dialogs still to come have no maker: their slots open nothing.
    static const std::array<SlotEntry, kSlotCount> entries{{
        {"YKBZ_Filing", 176, 130, Maker<YKBZ_Filing>()},
        {"YKBZ_FinalCharge", 175, 120, MakerOf<YKBZ_Charge>(YKBZ_Charge::kFinalCharge)},
        {"YKBZ_FinalReview", 174, 110, MakerOf<YKBZ_Review>(YKBZ_Review::kFinalReview)},
        {"YKBZ_FinalAccounts", 172, 100, Maker<YKBZ_FinalAccounts>()},
        {"YKBZ_Installation", 171, 90, Maker<YKBZ_Installation>()},
        {"YKBZ_BudgetCharge", 170, 80, MakerOf<YKBZ_Charge>(YKBZ_Charge::kBudgetCharge)},
        {"YKBZ_ApplicationReview", 166, 70, MakerOf<YKBZ_Review>(YKBZ_Review::kApplicationReview)},
        {"YKBZ_SurveyorSet", 163, 0, MakerOf<YKBZ_StaffSet>(YKBZ_StaffSet::kSurveyorSet)},
        {"YKBZ_Survey", 162, 60, Maker<YKBZ_Survey>()},
        {"YKBZ_ApplicationForm", 159, 50, Maker<YKBZ_ApplicationForm>()},
        {"YKBZ_ConstructorSet", 158, 0, MakerOf<YKBZ_StaffSet>(YKBZ_StaffSet::kConstructorSet)},
        {"YKBZ_MaterialSpecSet", 157, 0, Maker<YKBZ_MaterialSpecSet>()},
        {"YKBZ_MaterialKindSet", 156, 0, Maker<YKBZ_MaterialKindSet>()},
    }};
    return entries;
}

int CWnd_YKBZ::SlotOfStep(int stepType) {
    // Without this test, 0 would match YKBZ_SurveyorSet, the first row with step type 0. A step
    // type such as 60 is found at index 8, YKBZ_Survey; an unlisted one gives -1.
    if (stepType <= 0) return -1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (Slots()[size_t(slot)].stepType == stepType) return slot;
    }
    return -1;
}

CWnd_YKBZ::CWnd_YKBZ(Wnd* parent) : CWnd_YKBZ(Table(), parent) {}

CWnd_YKBZ::CWnd_YKBZ(const ModuleTable& table, Wnd* parent) : ModuleWnd(table, parent) {}

CWnd_YKBZ::~CWnd_YKBZ() {
    // The dialogs never outlive the module window.
    for (int slot = kSlotCount - 1; slot >= 0; --slot) CloseSlot(slot);
}

// The order matters: Frame() at index 1 is what CreateControlsBeforeFrame waits for before it sets
// up the buttons.
std::vector<Dialog*> CWnd_YKBZ::FrameWindows() { return {&m_work, &Frame()}; }

BitmapButton& CWnd_YKBZ::ToolButton(int id) {
    const int i = ButtonIndex(id);
    return m_buttons[size_t(i < 0 ? 0 : i)];
}

BOOL CWnd_YKBZ::CreateControlsBeforeFrame(int index) {
    // The tool buttons come between the work area and the flow-management frame; a strip that
    // does not load or a control that cannot be taken over cancels the window without a word.
    if (index != 1) return TRUE;
    for (size_t i = 0; i < std::size(kToolButtons); ++i) {
        BitmapButton& button = m_buttons[i];
        if (!button.LoadStateBitmap(kToolButtons[i].strip)) return FALSE;
        if (!button.SubclassDlgItem(kToolButtons[i].id, this)) return FALSE;
        button.ShowWindow(SW_SHOW);
    }
    return TRUE;
}

BOOL CWnd_YKBZ::CreateModuleControls() {
    if (!m_tips.Create(this)) return FALSE;
    m_tips.Activate(TRUE);
    for (int id : kTipOrder) m_tips.AddTool(&ToolButton(id), GbkText::FromUtf8(kToolButtons[size_t(ButtonIndex(id))].tip));
    m_tips.SetDelayTime(TTDT_AUTOMATIC, kToolTipDelayMs);
    return TRUE;
}

void CWnd_YKBZ::OnNavigate(int functionId) {
    ModuleFrame& frame2 = Frame();
    if (!frame2.ClaimsFunction(functionId)) {
        frame2.ShowWindow(SW_HIDE);
        m_work.ShowWindow(SW_SHOW);
        m_work.SetListNode(functionId);
        return;
    }
    // A reserved row's ids change nothing until its page comes; the web page changes no frame.
    if (!frame2.ShowPage(functionId) || functionId == ModuleTable::kWebPageId) return;
    m_work.ShowWindow(SW_HIDE);
    frame2.ShowWindow(SW_SHOW);
    // Two moves make the frame lay out its pages and scroll ranges anew.
    Rect r = frame2.GetWindowRect();
    ScreenToClient(&r);
    // Moving a window to the rectangle it already has causes no size message, so the width changes
    // by one and back: left 100 and width 600 become 101 and 599, then 100 and 600 again.
    frame2.MoveWindow(r.left + 1, r.top, r.Width() - 1, r.Height(), TRUE);
    frame2.MoveWindow(r, TRUE);
}

BOOL CWnd_YKBZ::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_NEW_APPLICATION: OnNewApplication(); return TRUE;
        case IDC_MATERIAL_KIND: OpenMaterialKindSet(); return TRUE;
        case IDC_MATERIAL_SPEC: OpenMaterialSpecSet(); return TRUE;
        case IDC_CONSTRUCTOR: OpenConstructorSet(); return TRUE;
        case IDC_SURVEYOR: OpenSurveyorSet(); return TRUE;
        default: break;
        }
    }
    return ModuleWnd::OnCommand(id, code);
}

void CWnd_YKBZ::OnMouseMove(UINT flags, Point pt) {
    // The buttons are child windows that get their own mouse moves, so a move arriving here means
    // the pointer is not over them and leftover highlights can go.
    for (BitmapButton& button : m_buttons) {
        if (button.IsCreated() && button.HoverFlag()) button.ClearHover();
    }
    ModuleWnd::OnMouseMove(flags, pt);
}

// --- dialog slots ------------------------------------------------------------------------

Dialog* CWnd_YKBZ::SlotDialog(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    return m_slots[size_t(slot)].get();
}

void CWnd_YKBZ::CloseSlot(int slot) {
    std::unique_ptr<Dialog>& held = m_slots[size_t(slot)];
    if (!held) return;
    // The window is destroyed while the dialog object is still whole, so its handlers can run
    // during the destruction.
    if (held->IsCreated()) held->DestroyWindow();
    held.reset();
}

// TRUE means the dialog was made and created, not that it is visible: one that ended during
// initialisation also gives TRUE. FALSE comes from a slot out of range, a row without a maker or a
// failed Create.
BOOL CWnd_YKBZ::OpenSlot(int slot, int businessNumber, int stepFlag, int moduleId) {
    if (slot < 0 || slot >= kSlotCount) return FALSE;
    const SlotEntry& entry = Slots()[size_t(slot)];
    if (!entry.make) return FALSE;
    // An open dialog is discarded, not brought to the front, so a slot never holds two and each
    // opening starts with a fresh object.
    CloseSlot(slot);
    m_slots[size_t(slot)] = entry.make();
    Dialog* dialog = m_slots[size_t(slot)].get();
    auto* step = dynamic_cast<YKBZ_StepDialog*>(dialog);
    // The inputs have to be set before Create, which runs the dialog's initialisation. Dialogs of
    // other classes get none of the three numbers.
    if (step) step->SetInputs({&m_work.List(), businessNumber, stepFlag, moduleId});
    // A dialog that cannot be created stays in its slot until the slot is opened again.
    if (!dialog->Create(this)) return FALSE;
    // A dialog that ended in its initialisation (a skin bitmap missing) stays ended.
    if (step && step->EndedInInit()) return TRUE;
    auto* popup = dynamic_cast<YKBZ_EditDialog*>(dialog);
    if (popup && popup->EndedInInit()) return TRUE;
    dialog->ShowWindow(SW_SHOW);
    // StartStep waits until the window is created and shown, and is skipped for a dialog that has
    // already ended.
    if (step) step->StartStep();
    return TRUE;
}

BOOL CWnd_YKBZ::OpenStep(int stepType, int businessNumber, int stepFlag, int moduleId) {
    const int slot = SlotOfStep(stepType);
    return slot < 0 ? FALSE : OpenSlot(slot, businessNumber, stepFlag, moduleId);
}

BOOL CWnd_YKBZ::OpenApplicationForm(int bn, int flag, int id) { return OpenSlot(kApplicationFormSlot, bn, flag, id); }
BOOL CWnd_YKBZ::OpenSurvey(int bn, int flag, int id) { return OpenSlot(kSurveySlot, bn, flag, id); }
BOOL CWnd_YKBZ::OpenApplicationReview(int bn, int flag, int id) { return OpenSlot(kApplicationReviewSlot, bn, flag, id); }
BOOL CWnd_YKBZ::OpenBudgetCharge(int bn, int flag, int id) { return OpenSlot(kBudgetChargeSlot, bn, flag, id); }
BOOL CWnd_YKBZ::OpenInstallation(int bn, int flag, int id) { return OpenSlot(kInstallationSlot, bn, flag, id); }
BOOL CWnd_YKBZ::OpenFinalAccounts(int bn, int flag, int id) { return OpenSlot(kFinalAccountsSlot, bn, flag, id); }
BOOL CWnd_YKBZ::OpenFinalReview(int bn, int flag, int id) { return OpenSlot(kFinalReviewSlot, bn, flag, id); }
BOOL CWnd_YKBZ::OpenFinalCharge(int bn, int flag, int id) { return OpenSlot(kFinalChargeSlot, bn, flag, id); }
BOOL CWnd_YKBZ::OpenFiling(int bn, int flag, int id) { return OpenSlot(kFilingSlot, bn, flag, id); }

// With no existing business to name, -1 goes in for all three inputs. The button opens the same
// slot as the flow step, so it replaces an application form that is already open.
void CWnd_YKBZ::OnNewApplication() { OpenApplicationForm(-1, -1, -1); }
BOOL CWnd_YKBZ::OpenMaterialKindSet() { return OpenSlot(kMaterialKindSetSlot, -1, -1, -1); }
BOOL CWnd_YKBZ::OpenMaterialSpecSet() { return OpenSlot(kMaterialSpecSetSlot, -1, -1, -1); }
BOOL CWnd_YKBZ::OpenConstructorSet() { return OpenSlot(kConstructorSetSlot, -1, -1, -1); }
BOOL CWnd_YKBZ::OpenSurveyorSet() { return OpenSlot(kSurveyorSetSlot, -1, -1, -1); }
