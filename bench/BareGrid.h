#pragma once
// The floor of the phone-list grid's figures, outside the project: a bare Qt model and view
// holding the same rows, read from the same workbook by a library (FreeXL). The model is a
// minimal QAbstractTableModel over one text a row, its phone and its message (the start, the end
// and the retries are the same for every row); the view a QTableView shown as large as the
// dialog's grid, with its font, row height and column widths.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

class ListView;

namespace smsbench {

class BareRowsModel : public QAbstractTableModel {
public:
    // The phone and the message in one text (one allocation a row).
    struct Row {
        QString text;
        qsizetype phoneLength = 0;
    };
    BareRowsModel(QStringList titles, QString start, QString end, QString retry);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The model emptied, then `rows` appended in one insertion.
    void Fill(std::vector<Row>&& rows);
    // The rows whose flag is set taken out (one reset: rows taken out here and there would each
    // cost the view a pass).
    void RemoveFlagged(const std::vector<char>& flagged);

private:
    QStringList m_titles;
    QString m_start, m_end, m_retry;
    std::vector<Row> m_rows;
};

class BareGrid {
public:
    // Shown with the size, font, row height and column widths of `like` (the dialog's grid).
    explicit BareGrid(const ListView& like, const QString& messageTemplate, const QString& start, const QString& end,
                      const QString& retry);
    ~BareGrid();

    // FreeXL reads the workbook (the header and its phone records: SJHM, HH, QFQS, QFJE), every
    // record becomes a row with its message, the model takes them and the view paints; true when
    // the view holds `records` rows.
    bool Fill(const QByteArray& workbook, int records);

    QTableView& View() { return *m_view; }
    BareRowsModel& Model() { return *m_model; }

private:
    // The template cut at its placeholders: pieces[i], then field fields[i], ..., pieces.back().
    QStringList m_pieces;
    std::vector<int> m_fields;
    std::unique_ptr<BareRowsModel> m_model;
    std::unique_ptr<QTableView> m_view;
};

// Every other row selected, as Ctrl-clicks leave it (one range a row).
void SelectEveryOtherRow(QTableView& view);
// The selected rows as a flag a row.
std::vector<char> SelectedFlags(QTableView& view);

}  // namespace smsbench
