/*
 * Owns at most one translator; a non-null pointer means it is loaded and installed.
 * InstallWhenNeeded only sets a flag, which the next Needed uses up before it calls Install, and
 * Install can also be called directly.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
QTranslator* g_qtTranslator = nullptr;
bool g_wanted = false;
}

bool QtTranslations::Install() {
    if (g_qtTranslator) return true;
    // The translator is a child of the application object, so this fails before one exists and can
    // succeed later.
    if (!QCoreApplication::instance()) return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    g_qtTranslator = translator;
    return true;
}

void QtTranslations::InstallWhenNeeded() { g_wanted = true; }

void QtTranslations::Needed() {
    // Tried once: without the file the client goes on in English.
    if (!g_wanted) return;
    g_wanted = false;
    Install();
}

bool QtTranslations::IsInstalled() { return g_qtTranslator != nullptr; }

void QtTranslations::Uninstall() {
    g_wanted = false;
    if (!g_qtTranslator) return;
    QCoreApplication::removeTranslator(g_qtTranslator);
    delete g_qtTranslator;
    g_qtTranslator = nullptr;
}
