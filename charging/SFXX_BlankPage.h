#pragma once
// The three empty pages of the charging frame (templates 199, 198 and 201): dialogs without
// controls that hold their slots of the page table and that no function id shows. They only
// swallow Enter and Esc, as every page does.
#include "ModulePage.h"

class SFXX_BlankPage : public ModulePage {
public:
    static const DialogTemplate kTemplate199;
    static const DialogTemplate kTemplate198;
    static const DialogTemplate kTemplate201;

    explicit SFXX_BlankPage(const DialogTemplate& tpl) : ModulePage(tpl) {}
};
