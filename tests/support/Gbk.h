#pragma once
// Text written in the UTF-8 test sources as the GBK bytes the wire, the INI files and the
// controls' byte interface carry, and back. For suites that link the platform layer.
#include "GbkText.h"

#include <QByteArray>
#include <QString>

namespace testutil {

inline QByteArray Gbk(const char* utf8) { return GbkText::FromUtf8(utf8); }
inline QByteArray Gbk(const QString& text) { return GbkText::FromUnicode(text); }

// What the user sees for GBK bytes.
inline QString FromGbk(const QByteArray& gbk) { return GbkText::ToUnicode(gbk); }

}  // namespace testutil
