/*
 * Turns the text of a reply file into an ordered list of sections and picks the one that answers a
 * request. Parse works as a small state machine: directives open a section or add conditions and
 * filters to the last one, the first plain line after them gives the column titles, and later
 * plain lines give rows. Answer calls Choose to find the section, then copies its rows through the
 * filters. All text is converted to GBK while loading, so matching compares bytes with the
 * request's own bytes and needs no decoding.
 */
#include "ReplyTable.h"

#include "GbkText.h"
#include "TsvText.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Text that GBK cannot hold would reach the client as '?': refuse it when loading.
bool ToGbkExactly(const QString& text, QByteArray* out) {
    *out = GbkText::FromUnicode(text);
    // The check is a round trip: a character lost in the conversion comes back different, so the
    // texts no longer match.
    return GbkText::ToUnicode(*out) == text;
}

bool CellsToGbk(const QStringList& cells, QList<QByteArray>* out, QString* bad) {
    out->clear();
    for (const QString& c : cells) {
        QByteArray g;
        if (!ToGbkExactly(c, &g)) {
            *bad = c;
            return false;
        }
        out->append(g);
    }
    return true;
}

}  // namespace

// A missing parameter reads as empty bytes, so "@when 3=" holds when the request has no third
// parameter.
bool ReplyTable::Condition::Holds(const ParsedRequest& request) const {
    const QByteArray actual = request.RuleParam(param);
    if (op == Op::Equals) return actual == value;
    if (op == Op::Above) {
        // A parameter that is no number (a quoted literal, an empty one) is never above.
        bool ok = false;
        const double n = actual.toDouble(&ok);
        // The comparison is strict: with "@when 2>10" a parameter of "10.5" holds and "10" does
        // not.
        return ok && n > number;
    }
    return actual.contains(value);
}

// A cell number beyond the row reads as an empty cell. With Contains, an empty or missing
// parameter keeps every row, since all byte strings contain the empty one; with Equals it keeps
// only rows whose cell is empty.
bool ReplyTable::Filter::Keeps(const QList<QByteArray>& row, const ParsedRequest& request) const {
    const QByteArray cellText = cell >= 1 && cell <= row.size() ? row[cell - 1] : QByteArray();
    const QByteArray wanted = request.RuleParam(param);
    if (op == Condition::Op::Equals) return cellText == wanted;
    return cellText.contains(wanted);
}

// The section is marked default and has no conditions, so Choose falls back to it for any request.
// Its line stays 0, which is what Answer reports.
ReplyTable ReplyTable::Always(const ResultSetBuilder& table) {
    ReplyTable t;
    Section s;
    s.isDefault = true;
    s.table = table;
    s.hasTitles = true;
    t.sections_.append(s);
    t.source_ = QStringLiteral("(built in)");
    return t;
}

bool ReplyTable::Load(const QString& path, ReplyTable* out, QString* error) {
    QString text;
    if (!TsvText::ReadUtf8File(path, &text, error)) return false;
    return Parse(text, path, out, error);
}

// Sections are gathered in a local list and stored in *out only at the end, so a failed parse
// leaves *out as it was.
bool ReplyTable::Parse(const QString& text, const QString& sourceName, ReplyTable* out, QString* error) {
    static const QRegularExpression kWhen(QStringLiteral(R"(^@when\s+(\d+)(=|~|>)(.*)$)"));
    static const QRegularExpression kFilter(QStringLiteral(R"(^@filter\s+(\d+)(=|~)(\d+)$)"));
    QList<Section> sections;
    bool haveDefault = false;
    auto fail = [&](int line, const QString& what) {
        *error = QStringLiteral("%1:%2: %3").arg(sourceName).arg(line).arg(what);
        return false;
    };
    // The section still being filled is the last one. Its address must be fetched again after an
    // append, because the list may move its elements.
    auto current = [&]() -> Section* { return sections.isEmpty() ? nullptr : &sections.last(); };

    for (const TsvText::Line& line : TsvText::ContentLines(text)) {
        // The test is made on the raw line, before escapes are resolved, so a title or row whose
        // first cell starts with '@' has to be written with \@.
        if (line.text.startsWith(QLatin1Char('@'))) {
            // Trailing blanks are dropped from directives, so a @when value that ends in a space
            // has to be written with \s.
            QString directive = line.text;
            while (directive.endsWith(QLatin1Char(' ')) || directive.endsWith(QLatin1Char('\t'))) directive.chop(1);
            if (directive == QLatin1String("@default")) {
                if (haveDefault) return fail(line.number, QStringLiteral("a second @default"));
                Section* s = current();
                if (s && !s->hasTitles) return fail(line.number, QStringLiteral("@default before the titles of the section above"));
                haveDefault = true;
                Section d;
                d.isDefault = true;
                d.line = line.number;
                sections.append(d);
                continue;
            }
            const QRegularExpressionMatch f = kFilter.match(directive);
            if (f.hasMatch()) {
                Section* s = current();
                if (!s || s->hasTitles)
                    return fail(line.number, QStringLiteral("@filter belongs after a @when or @default, before the titles"));
                Filter filter;
                filter.cell = f.captured(1).toInt();
                filter.op = f.captured(2) == QLatin1String("=") ? Condition::Op::Equals : Condition::Op::Contains;
                filter.param = f.captured(3).toInt();
                // toInt gives 0 for a number too large for int, so this test refuses overflow as
                // well as a written 0.
                if (filter.cell < 1 || filter.param < 1) return fail(line.number, QStringLiteral("cells and parameters are counted from 1"));
                s->filters.append(filter);
                continue;
            }
            const QRegularExpressionMatch m = kWhen.match(directive);
            if (!m.hasMatch())
                return fail(line.number,
                            QStringLiteral("unknown directive (use @when N=value, @when N~value, @when N>number, @filter C=N, @filter C~N or @default)"));
            bool ok = false;
            const int param = m.captured(1).toInt(&ok);
            if (!ok || param < 1) return fail(line.number, QStringLiteral("parameters are counted from 1"));
            Condition c;
            c.param = param;
            const QString op = m.captured(2);
            c.op = op == QLatin1String("=") ? Condition::Op::Equals
                   : op == QLatin1String("~") ? Condition::Op::Contains
                                              : Condition::Op::Above;
            QString value, escapeError;
            if (!TsvText::Unescape(m.captured(3), &value, &escapeError)) return fail(line.number, escapeError);
            if (!ToGbkExactly(value, &c.value)) return fail(line.number, QStringLiteral("the value has characters GBK cannot hold"));
            if (c.op == Condition::Op::Above) {
                bool isNumber = false;
                c.number = value.toDouble(&isNumber);
                if (!isNumber || !std::isfinite(c.number)) return fail(line.number, QStringLiteral("@when N> takes a decimal number"));
            }
            Section* s = current();
            if (s && s->isDefault && !s->hasTitles) return fail(line.number, QStringLiteral("@when before the titles of the @default section"));
            // Consecutive @when lines form one rule; a @when after a table starts a new one.
            if (!s || s->hasTitles) {
                Section w;
                w.line = line.number;
                sections.append(w);
                s = current();
            }
            // Conditions add up within a section: "@when 1=5" followed by "@when 2~ab" needs both
            // to hold.
            s->when.append(c);
            continue;
        }

        QStringList cells;
        QString cellError;
        if (!TsvText::SplitCells(line.text, &cells, &cellError)) return fail(line.number, cellError);
        QList<QByteArray> gbk;
        QString bad;
        if (!CellsToGbk(cells, &gbk, &bad)) return fail(line.number, QStringLiteral("\"%1\" has characters GBK cannot hold").arg(bad));

        Section* s = current();
        if (!s) {
            // Titles before any directive: the file's default table.
            if (haveDefault) return fail(line.number, QStringLiteral("a second @default"));
            // Setting this here makes a later @default an error, so a file that opens with bare
            // titles has already used its one default.
            haveDefault = true;
            Section d;
            d.isDefault = true;
            d.line = line.number;
            sections.append(d);
            s = current();
        }
        // The first plain line of a section is its titles and fixes the column count for the rows
        // that follow.
        if (!s->hasTitles) {
            s->table = ResultSetBuilder::FromGbkTitles(gbk);
            s->hasTitles = true;
            continue;
        }
        // Checked here because AddRowGbk throws on a row that is too long, while a file error
        // should be reported with its line. A shorter row is accepted and padded.
        if (gbk.size() > s->table.ColumnCount())
            return fail(line.number, QStringLiteral("%1 cells in a table of %2 columns").arg(gbk.size()).arg(s->table.ColumnCount()));
        s->table.AddRowGbk(gbk);
    }
    if (sections.isEmpty()) {
        *error = QStringLiteral("%1: no table (the first content line holds the column titles)").arg(sourceName);
        return false;
    }
    // Only the last section can fail this test: a new section opens only once the one above has
    // titles, and a repeated @when joins the open one.
    for (const Section& s : sections)
        if (!s.hasTitles) return fail(s.line, QStringLiteral("section without a titles line"));
    out->sections_ = sections;
    out->source_ = sourceName;
    return true;
}

// File order decides between @when sections that both hold, so a narrow rule must stand above a
// broad one. The default is only remembered on the way, so it may stand anywhere. The returned
// pointer refers to this table's own list.
const ReplyTable::Section* ReplyTable::Choose(const ParsedRequest& request) const {
    const Section* fallback = nullptr;
    for (const Section& s : sections_) {
        if (s.isDefault) {
            if (!fallback) fallback = &s;
            continue;
        }
        bool all = true;
        for (const Condition& c : s.when) all = all && c.Holds(request);
        if (all) return &s;
    }
    return fallback;
}

ResultSetBuilder ReplyTable::Answer(const ParsedRequest& request, QString* how) const {
    if (const Section* s = Choose(request)) {
        if (how)
            *how = QStringLiteral("%1:%2 %3").arg(source_).arg(s->line).arg(s->isDefault ? QStringLiteral("@default") : QStringLiteral("@when"));
        if (s->filters.isEmpty()) return s->table;
        // The filtered answer is a new table with the same titles, so the stored section stays
        // whole for the next request. If no row passes, the client still gets the titles.
        ResultSetBuilder kept = ResultSetBuilder::FromGbkTitles(s->table.Titles());
        for (const QList<QByteArray>& row : s->table.Rows()) {
            bool keep = true;
            for (const Filter& f : s->filters) keep = keep && f.Keeps(row, request);
            if (keep) kept.AddRowGbk(row);
        }
        return kept;
    }
    if (how) *how = QStringLiteral("%1: no rule matched, no rows").arg(source_);
    // A table that was never loaded has no sections, and the answer then has no columns either.
    return ResultSetBuilder::FromGbkTitles(sections_.isEmpty() ? QList<QByteArray>{} : sections_.first().table.Titles());
}
