#pragma once
// What the FTP transfer operations need of the window that hosts them: the modal-dialog flag
// that keeps the heartbeat going while a dialog runs, the skinned message box, and the window
// that owns the dialogs.
#include "WinTypes.h"

#include <QByteArray>

class Wnd;

class TransferHost {
public:
    virtual ~TransferHost() = default;
    virtual void SetModalFlag(BOOL flag) = 0;
    virtual int ShowMessage(const QByteArray& title, const QByteArray& text, BOOL hold) = 0;
    virtual Wnd* OwnerWindow() = 0;
};
