#pragma once
// Qt's own texts (the file, colour and font dialogs, the edit menus) in Chinese (China), as the
// system dialogs of a Chinese desktop are: Qt's translation qtbase_zh_CN from Qt's translations
// folder (Debian's qt6-translations-l10n). The program's own texts, the default locale and how
// numbers are written do not change. Without the file the client goes on in Qt's English.
class QtTranslations {
public:
    // Installs the translation once; false when it cannot be loaded.
    static bool Install();
    // Takes it away again (tests).
    static void Uninstall();
};
