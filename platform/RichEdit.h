#pragma once
// Rich edit control (the chat history): multi-line, normally read-only, with coloured runs of
// text and pictures inline. Text is appended the way the client does it: SetSel(-1, -1) puts
// the caret at the end, SetSelectionCharFormat sets the format of what comes next, ReplaceSel
// inserts the text. Inserted text is always plain text: markup in it is shown as typed, never
// interpreted. Line breaks go in as "\r\n" (or "\n") and come back from GetWindowText as
// "\r\n". Pictures go in at the selection with InsertPicture; each holds its own copy.
//
// WM_VSCROLL by number scrolls (SB_BOTTOM, SB_TOP, SB_LINEUP/DOWN, SB_PAGEUP/DOWN), as the chat
// posts SB_BOTTOM after every line. Selection positions count characters; a line break and a
// picture count as one.
#include "Control.h"

class QTextEdit;
class QImage;

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_ALL = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET | CFM_FACE |
                          CFM_COLOR | CFM_SIZE;
constexpr DWORD CFE_BOLD = 0x0001;
constexpr DWORD CFE_ITALIC = 0x0002;
constexpr DWORD CFE_UNDERLINE = 0x0004;
constexpr DWORD CFE_STRIKEOUT = 0x0008;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// A character format. Heights are twips (15 to a pixel); the face name is GBK.
struct CHARFORMAT {
    UINT cbSize = sizeof(CHARFORMAT);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    int yHeight = 0;
    int yOffset = 0;
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    char szFaceName[32] = {};
};

class RichEdit : public Control {
public:
    BOOL Create(DWORD style, const Rect& rect, Wnd* parent, int id);

    // (0, -1) selects everything; a start of -1 puts the caret at the end with nothing selected.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    // Replaces the selection by the text (GBK), as plain text, in the selection's format.
    void ReplaceSel(const QByteArray& gbk, BOOL canUndo = FALSE);
    void ReplaceSelW(const QString& text);
    // Replaces the selection by the picture, shown inline at its own size. FALSE for a null image.
    BOOL InsertPicture(const QImage& picture);
    BOOL SetReadOnly(BOOL readOnly = TRUE);

    // The format of the selection (of the next insertion while nothing is selected), and the
    // format the control starts with. Only the fields named in dwMask change.
    BOOL SetSelectionCharFormat(const CHARFORMAT& cf);
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    BOOL SetDefaultCharFormat(const CHARFORMAT& cf);
    DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;

    int GetLineCount() const;
    int GetTextLength() const;  // characters
    // Pictures in the text, in order.
    int GetPictureCount() const;
    QImage GetPicture(int index) const;

    void SetWindowTextW(const QString& text) override;
    QString GetWindowTextW() const override;
    // WM_VSCROLL, EM_SETSEL, EM_GETSEL and EM_SCROLLCARET by number.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    QTextEdit* TextEdit() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;
};
