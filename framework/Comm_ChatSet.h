#pragma once
// The chat settings dialog: the font and colour of the four display slots, each with a sample
// "演示" beside its "设置" button, and the two shields. It works on its own copy of chat.htm
// and writes the file only on "确定" (or Enter); the chat rooms reload it afterwards.
#include "ChatSettings.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "Font.h"

#include <array>
#include <memory>

class BitmapButton;

class Comm_ChatSet : public Dialog {
public:
    static const DialogTemplate kTemplate;  // 295

    explicit Comm_ChatSet(Wnd* parent = nullptr);
    ~Comm_ChatSet() override;

    BOOL LoadSettings();
    BOOL SaveSettings();

    std::array<Font, ChatSettings::kSlots> m_fonts;
    std::array<COLORREF, ChatSettings::kSlots> m_colors{};
    int m_shieldNormal = 0;
    int m_shieldPrivate = 0;

protected:
    BOOL OnInitDialog() override;
    QByteArray PopUpTitle() const override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnOK() override;

private:
    void ChooseFont(int slot);

    std::unique_ptr<BitmapButton> m_close;
};
