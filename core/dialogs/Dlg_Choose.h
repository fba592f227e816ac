#pragma once
// Picks one entry from a list the caller supplies, in a skinned combo box under a prompt.
// Mode 1 (the default) preselects the entry whose id is the preset id and copies its text into
// the preset text; mode 0 preselects the entry whose text is the preset text (byte for byte)
// and copies its id into the preset id. IDOK ("确定", 1004): the chosen text and id hold the
// selected entry (id -1 and text unchanged when nothing is selected); "取消" 1005 and the close
// button 1003 cancel.
//
// The choices are a map from text to id: adding a text that is already there replaces its id,
// so two choices of one text keep one entry. The combo shows them in the order they were added.
#include "NetBuffer.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"

#include <QByteArray>

#include <utility>
#include <vector>

class Dlg_Choose : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 259

    explicit Dlg_Choose(Wnd* parent = nullptr);

    // Adds a choice (GBK text); a text already there gets the new id.
    void SetChoice(const QByteArray& text, int id);
    const std::vector<std::pair<QByteArray, int>>& Choices() const { return m_choices; }

    int m_mode = 1;
    QByteArray m_chosenText;
    int m_chosenId = -1;
    int m_presetId = -1;
    QByteArray m_presetText;
    QByteArray m_prompt;

    SkinComboBox& Combo() { return m_combo; }

protected:
    // The text painted bold in the title band names the window.
    QByteArray PopUpTitle() const override { return m_prompt.isEmpty() ? SkinDialog::PopUpTitle() : m_prompt; }
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnOK() override;

private:
    std::vector<std::pair<QByteArray, int>> m_choices;
    SkinComboBox m_combo;
};
