#pragma once
// A folder that stands in for the client executable's, with its source/ subfolder, for the
// tests of the application object: cfg.htm and the other files it reads are written there.
#include "AppPaths.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class AppFolder {
public:
    AppFolder() {
        QDir(dir.path()).mkpath("source");
        AppPaths::SetExeFolderOverride(dir.path());
    }
    ~AppFolder() { AppPaths::SetExeFolderOverride(QString()); }
    void WriteCfg(const QString& text) {
        QFile f(dir.path() + "/source/cfg.htm");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testutil::Gbk(text));
    }
    QString Source(const QString& name) const { return dir.path() + "/source/" + name; }
    QTemporaryDir dir;
};
