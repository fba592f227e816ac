#include "MainLink.h"

#include "App.h"
#include "CKORVELDlg.h"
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

QByteArray EmployeeText() { return QByteArray::number(EmployeeNumber()); }

int ShowMessage(const QByteArray& title, const QByteArray& text, BOOL hold) {
    CKORVELDlg* main = AfxGetMainWnd();
    return main ? main->ShowMessage(title, text, hold) : 0;
}

QList<QImage> AppImages() {
    const App* app = AfxGetApp();
    return app ? app->ImageList() : QList<QImage>();
}

}  // namespace MainLink
