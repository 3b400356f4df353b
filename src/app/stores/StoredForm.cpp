/*
 * Converts nlohmann JSON to Qt's variant types by writing it as text and parsing that text again
 * with Qt.
 */
#include "app/stores/StoredForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <nlohmann/json.hpp>

namespace sorvane::app {

namespace {

QJsonDocument document(const nlohmann::json& value) {
    // Invalid UTF-8 is written as the replacement character; the default handler would throw.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QJsonDocument::fromJson(QByteArray::fromStdString(text));
}

} // namespace

QVariantList StoredForm::list(const nlohmann::json& array) {
    return document(array).array().toVariantList();
}

QVariantMap StoredForm::map(const nlohmann::json& object) {
    return document(object).object().toVariantMap();
}

} // namespace sorvane::app
