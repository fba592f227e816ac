// Every page and dialog of every module as a user sees it: texts that fit, controls that do not
// lie on one another (see LayoutCheck.h).
#include "ModuleDialogs.h"
#include "ModuleTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Places where the controls of a template lie on one another as the template itself has them,
// each with why it stays so.
struct TemplateOverlap {
    int templateId;
    const char* first;
    const char* second;
    const char* reason;
};

// None today: where a template had controls on one another, the controls were moved apart.
const std::vector<TemplateOverlap> kTemplateOverlaps = {};

bool IsAllowedOverlap(const layout::Fault& fault) {
    for (const TemplateOverlap& allowed : kTemplateOverlaps) {
        if (allowed.templateId != fault.templateId) continue;
        const QString a = QString::fromUtf8(allowed.first);
        const QString b = QString::fromUtf8(allowed.second);
        if ((fault.first == a && fault.second == b) || (fault.first == b && fault.second == a)) return true;
    }
    return false;
}

class LayoutSweepTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    LayoutSweepTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}
};

std::string LayoutModuleName(const ::testing::TestParamInfo<size_t>& info) {
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}

}  // namespace

TEST_P(LayoutSweepTest, TextsFitAndControlsLieApart) {
    const LayoutSweep sweep = SweepLayout(DialogsOfModule(GetParam()));
    std::printf("module %d: %d pages, %d dialogs\n", Table().number, sweep.pages, sweep.dialogs);
    // A module whose work area is a frame of its own lists no pages in its table.
    bool listsPages = false;
    for (const ModuleTable::Page& page : Table().pages) listsPages = listsPages || page.kind != ModuleTable::Page::Kind::Reserved;
    EXPECT_EQ(sweep.pages > 0, listsPages);
    QSet<QString> allowedSeen;
    for (const layout::Fault& fault : sweep.faults) {
        if (fault.IsOverlap() && IsAllowedOverlap(fault)) {
            allowedSeen << QStringLiteral("%1 %2 %3").arg(fault.templateId).arg(fault.first, fault.second);
            continue;
        }
        ADD_FAILURE() << fault.Describe().toStdString();
    }
    // Every listed overlap of a template swept here still exists, or its entry goes.
    for (const TemplateOverlap& allowed : kTemplateOverlaps) {
        if (!sweep.templates.contains(allowed.templateId)) continue;
        bool seen = false;
        for (const QString& key : allowedSeen) {
            seen = seen || (key.startsWith(QString::number(allowed.templateId) + QLatin1Char(' ')) &&
                            key.contains(QString::fromUtf8(allowed.first)) && key.contains(QString::fromUtf8(allowed.second)));
        }
        EXPECT_TRUE(seen) << "template " << allowed.templateId << ": " << allowed.first << " and " << allowed.second
                          << " no longer overlap";
    }
}

INSTANTIATE_TEST_SUITE_P(AllModules, LayoutSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         LayoutModuleName);

// The list of dialogs the build made is the sources' own, and each of them is swept by a module.
TEST(LayoutSweepDialogs, EveryDialogTemplateOfTheSourcesIsSwept) {
    QSet<QString> inSources;
    const QRegularExpression definition(QStringLiteral("^const DialogTemplate ([A-Za-z_0-9]+::[A-Za-z_0-9]+)"),
                                        QRegularExpression::MultilineOption);
    for (const char* folder : {"charging", "customer", "repair", "connection", "hr", "hrcodes", "documents", "framework", "core"}) {
        QDirIterator files(QStringLiteral(TARNWICK_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString source = QString::fromUtf8(file.readAll());
            for (auto match = definition.globalMatch(source); match.hasNext();) inSources << match.next().captured(1);
        }
    }
    QSet<QString> built;
    for (const FolderTemplate& entry : EveryDialogTemplate()) built << QString::fromLatin1(entry.dialog.name);
    EXPECT_EQ(built, inSources) << "configure the build again: the sources define other dialog templates";
    EXPECT_GT(built.size(), 100);

    QSet<QString> swept;
    for (size_t i = 0; i < Modules::All().size(); ++i) {
        for (const layout::NamedTemplate& dialog : DialogsOfModule(i)) swept << QString::fromLatin1(dialog.name);
    }
    EXPECT_EQ(swept, built);
}
