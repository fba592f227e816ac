#pragma once
// Builds a result table as the platform server sends it: u32 column count N, N title cells,
// then rows of N cells; every cell is a u32 byte length and that many GBK bytes. The stand-in
// server answers with it, and client tests build the replies they need with it. (The client
// reads tables with its own ResultSet view in core/.)
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ResultSetBuilder {
public:
    ResultSetBuilder() = default;
    // Titles as the user reads them; they travel as GBK.
    explicit ResultSetBuilder(const QStringList& titles);
    // Titles already in GBK bytes.
    static ResultSetBuilder FromGbkTitles(const QList<QByteArray>& titles);
    // The outcome table of a change request: one row with the result number (below 0 means
    // refused), a title and a text.
    static ResultSetBuilder Outcome(int result, const QString& title, const QString& text);

    // A row of N cells. A shorter row is padded with empty cells; a longer one throws
    // std::invalid_argument, so that a table never silently loses data.
    ResultSetBuilder& AddRow(const QStringList& cells);
    ResultSetBuilder& AddRowGbk(const QList<QByteArray>& cells);

    int ColumnCount() const { return int(titles_.size()); }
    int RowCount() const { return int(rows_.size()); }
    const QList<QByteArray>& Titles() const { return titles_; }
    const QList<QList<QByteArray>>& Rows() const { return rows_; }
    QString Title(int column) const;
    QString Cell(int row, int column) const;
    QByteArray CellGbk(int row, int column) const;

    // The wire bytes, little-endian.
    QByteArray ToWire() const;
    // Reads wire bytes strictly: false unless they are exactly one table of whole rows.
    static bool FromWire(const QByteArray& bytes, ResultSetBuilder* out);

    bool operator==(const ResultSetBuilder& other) const {
        return titles_ == other.titles_ && rows_ == other.rows_;
    }

private:
    QList<QByteArray> titles_;
    QList<QList<QByteArray>> rows_;
};
