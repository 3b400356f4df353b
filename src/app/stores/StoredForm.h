#pragma once
// The stored JSON form of a value, as the QVariant lists and maps QML reads.

#include <QVariantList>
#include <QVariantMap>
#include <nlohmann/json_fwd.hpp>

namespace sorvane::app::StoredForm {

// The elements of a JSON array as a list of QVariant values (objects become maps).
QVariantList list(const nlohmann::json& array);
// The members of a JSON object as a map.
QVariantMap map(const nlohmann::json& object);

} // namespace sorvane::app::StoredForm
