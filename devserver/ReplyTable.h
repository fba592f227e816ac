#pragma once
// The answer to one request code, read from replies/<code>.tsv: one or more tables, each
// chosen by rules on the request's parameters (@when), with a default (see data/README.md).
#include "ParsedRequest.h"
#include "ResultSetBuilder.h"

#include <QList>
#include <QString>

class ReplyTable {
public:
    struct Condition {
        // Above: the parameter, read as a decimal number, is greater than `number`.
        enum class Op { Equals, Contains, Above };
        int param = 0;       // counted from 1 (ParsedRequest::RuleParam)
        Op op = Op::Equals;
        QByteArray value;    // GBK
        double number = 0;   // Above only
        bool Holds(const ParsedRequest& request) const;
    };
    // Keeps the rows whose cell `cell` (counted from 1) equals or contains parameter `param`:
    // one table answers a search by whatever the client asks for.
    struct Filter {
        int cell = 0;
        Condition::Op op = Condition::Op::Equals;
        int param = 0;
        bool Keeps(const QList<QByteArray>& row, const ParsedRequest& request) const;
    };
    struct Section {
        QList<Condition> when;  // all must hold; empty for the default
        QList<Filter> filters;  // all must keep a row; none: every row
        bool isDefault = false;
        ResultSetBuilder table;
        int line = 0;           // where the section starts, for the log
        bool hasTitles = false;
    };

    // Parses the text of a reply file; errors name the source and the line.
    static bool Parse(const QString& text, const QString& sourceName, ReplyTable* out, QString* error);
    static bool Load(const QString& path, ReplyTable* out, QString* error);
    // A table with no rules: always this answer.
    static ReplyTable Always(const ResultSetBuilder& table);

    // The first @when section whose conditions all hold, else the default section, else null.
    const Section* Choose(const ParsedRequest& request) const;
    // The answer: the chosen section's table (its rows filtered); with none chosen, the first section's titles
    // and no rows.
    ResultSetBuilder Answer(const ParsedRequest& request, QString* how = nullptr) const;

    const QList<Section>& Sections() const { return sections_; }
    const QString& SourceName() const { return source_; }

private:
    QList<Section> sections_;
    QString source_;
};
