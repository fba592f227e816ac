#pragma once
// The quantity-relief editor of a customer: one relief record's quantity (a whole number) and
// a note, edited (the key and quantity of the views' first row) or added (the customer as the
// key, quantity 0). The save (7204) sends the key, the quantity, the user's name, the note and
// the mode; a quantity that is no whole number is refused with the exchange's prompt and
// nothing is sent.
#include "SF_DA_Editor.h"

class SF_DA_ReductionEdit : public SF_DA_Editor {
public:
    static const DialogTemplate kTemplate;  // IDD 153
    static const Config kConfig;

    enum Mode { kEdit = 0, kAdd = 1 };

    static constexpr int IDC_QUANTITY = 1001;
    static constexpr int IDC_NOTE = 1002;
    static constexpr int IDC_SAVE = 1003;   // "Button1"
    static constexpr int IDC_CLOSE = 1004;  // "Button2"

    SF_DA_ReductionEdit();
    ~SF_DA_ReductionEdit() override;

    // Before creation.
    void SetRecord(int key, int quantity, Mode mode) {
        m_key = key;
        m_quantity = quantity;
        m_mode = mode;
    }
    int Key() const { return m_key; }
    int Quantity() const { return m_quantity; }
    Mode EditMode() const { return m_mode; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnSave() override;
    void OnEditorReply(uint32_t code, const uint8_t* data, int length) override;

private:
    int m_key = -1;
    Mode m_mode = kEdit;
    int m_quantity = 0;
    QByteArray m_note;
};
