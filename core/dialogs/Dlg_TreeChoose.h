#pragma once
// Loads a tree from the server (one simple request, kind 2 unless set) and lets the user pick a
// node and type a note. Every click on a node selects it, shows its path ("A\B\C\") in the
// read-only edit 1001 and makes it the choice (its item data and text); a click beside the
// nodes clears the choice (id -1, text "") and leaves the path. Right after the tree loads the
// first top-level node is selected and its text is the path, with no choice made yet.
// IDOK ("确定", 1004): path and note (edit 1002) are read from their edits; "取消" 1005, the
// close button 1003 and Esc cancel.
//
// Only the path is written back to its edit: what the user typed as the note stays.
#include "ImageList.h"
#include "NetBuffer.h"
#include "SkinDialog.h"
#include "TreeCtrl.h"

#include <QByteArray>

class Dlg_TreeChoose : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 321
    static constexpr int kTreeId = 1009;

    explicit Dlg_TreeChoose(Wnd* parent = nullptr);

    QByteArray m_chosenText;
    int m_chosenId = -1;
    int m_kind = 2;
    QByteArray m_title;
    int m_requestCode = -1;
    QByteArray m_path;
    QByteArray m_note;

    TreeCtrl& Tree() { return m_tree; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    void OnTreeClick();

    Font m_font;
    NetBuffer m_scratch;
    ImageList m_images;  // before the tree, which draws with it
    TreeCtrl m_tree;
};
