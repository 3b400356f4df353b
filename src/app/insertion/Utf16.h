#pragma once
// Qt and ICU strings are both UTF-16: conversions between them copy the units unchanged, so offsets
// read from a field stay valid in the text rules.

#include <QString>
#include <unicode/unistr.h>

namespace sorvane::app {

inline icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), static_cast<std::int32_t>(s.size()));
}

inline QString toQt(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace sorvane::app
