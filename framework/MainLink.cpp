/*
 * Forwards each call to the main window or the application object, looked up afresh every time, so
 * no pointer can go stale between calls. Without that object a neutral value comes back.
 */
#include "MainLink.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "Font.h"
#include "RequestBlock.h"

namespace MainLink {

BOOL Send(const RequestBlock& block) {
    CKORVELDlg* main = AfxGetMainWnd();
    return main ? main->SendRequest(block) : FALSE;
}

BOOL SendSimple(uint32_t code, HWND replyWnd, uint32_t kind) {
    CKORVELDlg* main = AfxGetMainWnd();
    return main ? main->SendSimpleRequest(code, replyWnd, kind) : FALSE;
}

BOOL SendCodeOnly(uint32_t code, HWND replyWnd, uint32_t kind) {
    return Send(RequestBlock::CodeOnly(kind, replyWnd, code));
}

int EmployeeNumber() {
    const App* app = AfxGetApp();
    return app ? app->User().number : -1;
}

// Without an application this is the text "-1", not an empty one.
QByteArray EmployeeText() { return QByteArray::number(EmployeeNumber()); }

QByteArray UserName() {
    const App* app = AfxGetApp();
    return app ? app->User().Name() : QByteArray();
}

namespace {

BOOL FontFromSettings(Font& font, int height, int weight, const QByteArray& face) {
    // The old font goes first so that a Font can be filled again; if CreateFont then fails, the
    // caller has lost the old font too. Both callers look for the application beforehand, which is
    // why a missing one leaves the font alone.
    font.DeleteObject();
    return font.CreateFont(height, 0, 0, 0, App::FontWeightFor(weight), 0, 0, 0, 0, 0, 0, 0, 0, face);
}

}  // namespace

BOOL CreateListFont(Font& font) {
    const App* app = AfxGetApp();
    return app ? FontFromSettings(font, app->m_ListHeight, app->m_ListWeight, app->m_ListName) : FALSE;
}

BOOL CreateDialogFont(Font& font) {
    const App* app = AfxGetApp();
    return app ? FontFromSettings(font, app->m_DlgHeight, app->m_DlgWeight, app->m_DlgName) : FALSE;
}

int ShowMessage(const QByteArray& title, const QByteArray& text, BOOL hold) {
    CKORVELDlg* main = AfxGetMainWnd();
    return main ? main->ShowMessage(title, text, hold) : 0;
}

QList<QImage> AppImages() {
    const App* app = AfxGetApp();
    return app ? app->ImageList() : QList<QImage>();
}

}  // namespace MainLink
