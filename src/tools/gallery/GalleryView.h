#pragma once
// The component gallery's view (the QML module Sorvane.Gallery), made in an engine set up with installUi.

#include <QQuickItem>
#include <memory>

class QQmlEngine;

namespace sorvane::gallery {

// The gallery page; nothing when it cannot be made (the reasons go to the log).
std::unique_ptr<QQuickItem> componentGallery(QQmlEngine& engine);

} // namespace sorvane::gallery
