#pragma once
// The archive depot against the stand-in server with its sample data: module 9 opened, the
// depot's node clicked, cabinets and archives clicked as a user clicks them.
#include "HrFixture.h"
#include "RSDA_ArchiveDepot.h"

#include <functional>

namespace hr_test {

using AD = RSDA_ArchiveDepot;

// The sample cabinet node with three pages of archives (node 4), and one without archives.
inline const QString kArchiveCabinet = QStringLiteral("人事档案柜");
inline const QString kEmptyCabinet = QStringLiteral("文书档案柜");

class DepotTest : public HrTest {
protected:
    RSDA_ArchiveDepot* ShowDepot() {
        depot = ShowPage<RSDA_ArchiveDepot>(RSDA_ArchiveDepot::kFunctionId);
        return depot;
    }

    // A click on a node of the cabinet tree; waits for the page it asks for.
    void ClickCabinet(const QString& name) {
        HTREEITEM item = FindTreeItem(depot->Cabinets(), name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        ClickTreeItem(depot->Cabinets(), item);
        ASSERT_TRUE(WaitIdle());
    }

    // Presses a paging button and waits for its page.
    void PressPaging(int button) {
        Click(*depot, button);
        ASSERT_TRUE(WaitIdle());
    }

    // A click on an archive row; waits for its item tree.
    void ClickArchive(int row) {
        ClickRow(depot->List(), row);
        ASSERT_TRUE(WaitIdle());
    }

    QList<int> ArchiveIds() const { return ListIds(depot->List()); }
    QString DepotPath() const { return depot->GetDlgItem(RSDA_ArchiveDepot::IDC_PATH)->GetWindowTextW(); }
    QString DepotCount() const { return depot->GetDlgItem(RSDA_ArchiveDepot::IDC_COUNT)->GetWindowTextW(); }

    // The item tree's texts in depth-first order, each indented by two blanks a level.
    QStringList ItemTexts() const {
        QStringList texts;
        TreeCtrl& tree = depot->Items();
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = tree.GetNextSiblingItem(item)) {
                texts << QString(depth * 2, QLatin1Char(' ')) + tree.GetItemTextW(item);
                walk(tree.GetChildItem(item), depth + 1);
            }
        };
        walk(tree.GetRootItem(), 0);
        return texts;
    }

    // The parameters of the archive page requests since `mark`, as the user reads them.
    QList<QStringList> ArchivePageRequests(int mark) const {
        return ParamsSince(mark, RSDA_ArchiveDepot::MSG_ARCHIVE_PAGE);
    }

    RSDA_ArchiveDepot* depot = nullptr;
};

}  // namespace hr_test
