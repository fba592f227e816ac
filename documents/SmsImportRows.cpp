#include "SmsImportRows.h"

namespace SmsImportRows {

QByteArray CutAtLastDot(const QByteArray& text) {
    const qsizetype dot = text.lastIndexOf('.');
    return dot < 0 ? text : text.left(dot);
}

int PhoneField(const QList<QByteArray>& fields, const QByteArray& name) { return int(fields.indexOf(name)); }

QByteArray Message(const QByteArray& messageTemplate, const QList<QByteArray>& fields,
                   const QList<QByteArray>& record, int phoneField) {
    QByteArray message = messageTemplate;
    for (int i = 0; i < fields.size(); ++i) {
        if (i == phoneField) continue;
        const QByteArray value = record.value(i);
        const QByteArray exact = "$$" + fields[i] + "$$";
        if (message.contains(exact)) {
            message.replace(exact, value);
            continue;
        }
        const QByteArray whole = "&&" + fields[i] + "&&";
        if (message.contains(whole)) message.replace(whole, CutAtLastDot(value));
    }
    return message;
}

QByteArray Phone(const QList<QByteArray>& record, int phoneField) {
    return CutAtLastDot(record.value(phoneField));
}

}  // namespace SmsImportRows
