#pragma once
// Qt's own texts (the file, colour and font dialogs, Qt's message boxes, the edit menus) in
// Chinese (China), as the system dialogs of a Chinese desktop are: Qt's translation qtbase_zh_CN
// from Qt's translations folder (Debian's qt6-translations-l10n). The program's own texts, the
// default locale and how numbers are written do not change. Without the file the client goes on
// in Qt's English.
//
// Loading it costs start-up a few milliseconds, and the login shows none of Qt's own texts: a
// program asks for it (InstallWhenNeeded), and it is installed just before the first of Qt's own
// dialogs or menus is made (Needed, called where they are made).
class QtTranslations {
public:
    // Installs the translation once; false when it cannot be loaded.
    static bool Install();
    // From now on Needed installs it.
    static void InstallWhenNeeded();
    // One of Qt's own dialogs or menus is about to be made.
    static void Needed();
    static bool IsInstalled();
    // Takes it away again, and the request with it (tests).
    static void Uninstall();
};
