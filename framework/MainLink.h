#pragma once
// What pages, their pop-ups and the framework ask of the application and its main window:
// sending requests, the logged-in employee, the skinned message box and the modal flag. Every
// call copes with a client that has no main window (yet or any more): nothing is sent, nothing
// shown, and the call says so in its result. Pages reach these through ModulePage.
#include "WinTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstdint>

class Font;
class RequestBlock;

namespace MainLink {

// The request kind of nearly every request; some dictionaries are asked with kind 2.
constexpr uint32_t kDefaultKind = 1;

// Sends a block through the main window (which scrambles it, sends it and marks the client
// busy until the reply comes). FALSE without a main window or when the block could not go.
BOOL Send(const RequestBlock& block);
// The simple request {kind, reply window, 0, 0, code, employee number}.
BOOL SendSimple(uint32_t code, HWND replyWnd, uint32_t kind = kDefaultKind);
// The code-only request {kind, reply window, 0, 0, code}: 20 bytes, no parameter.
BOOL SendCodeOnly(uint32_t code, HWND replyWnd, uint32_t kind = kDefaultKind);

// The logged-in employee's number, -1 before a login; as decimal text.
int EmployeeNumber();
QByteArray EmployeeText();
// The logged-in employee's name (GBK), empty before a login.
QByteArray UserName();

// The fonts of cfg.htm's [Font] section: the list font (ListName, ListHeight, ListWeight) and
// the dialog font (DlgName, DlgHeight, DlgWeight), bold for a weight setting above 0. FALSE
// (the font untouched) without an application.
BOOL CreateListFont(Font& font);
BOOL CreateDialogFont(Font& font);

// The skinned message box under `title` (GBK texts); with `hold` the modal flag is held while
// it shows. IDOK for "确定", IDCANCEL otherwise; 0 without a main window.
int ShowMessage(const QByteArray& title, const QByteArray& text, BOOL hold = TRUE);

// The application's small icons (the image list trees and lists draw with); empty before the
// application has loaded them.
QList<QImage> AppImages();

}  // namespace MainLink
