#pragma once
// The SET clauses and value lists that the customer archive's editors send to the server,
// built in one place. A clause travels inside an SQL literal ("' %s '"), so a text value in it
// stands between doubled quotes and each quote of the value is written four times; the other
// texts of a save (user name, note) travel as literals of their own with their quotes doubled.
// Column names and the parts' wording come only from the editors' fixed tables; values go in
// as GBK bytes and are never cut.
//
//   SF_DA_Clause set;
//   set.Text(" u_khh = ''%s'' ", number).Number(" ,U_YSRK = %d ", people);
//   block.AddParam(set.Carried());
//   block.AddParam(SF_DA_Clause::Literal(note));
#include <QByteArray>

class SF_DA_Clause {
public:
    // `part` with its "%s" replaced by the value, every quote in it written four times.
    SF_DA_Clause& Text(const char* part, const QByteArray& value);
    // `part` with its "%d" replaced by the number.
    SF_DA_Clause& Number(const char* part, int value);
    // `part` with its "%s" replaced by a column name of a fixed table, as it is.
    SF_DA_Clause& Column(const char* part, const char* column);
    // `part` as it is.
    SF_DA_Clause& Fixed(const char* part);

    const QByteArray& Bytes() const { return m_text; }
    // "' clause '": the clause inside the literal that carries it (its quotes are already
    // written for that).
    QByteArray Carried() const { return "' " + m_text + " '"; }

    // "' text '" with the text's quotes doubled: how the user name and a note travel.
    static QByteArray Literal(const QByteArray& text);
    // "'text'" with the text's quotes doubled: the user name and note of the row saves.
    static QByteArray Quoted(const QByteArray& text);
    // Every quote written four times.
    static QByteArray Quadrupled(const QByteArray& text);

private:
    SF_DA_Clause& Fill(const char* part, const char* placeholder, const QByteArray& value);

    QByteArray m_text;
};
