#pragma once
// Sets up a QML engine for the Sorvane.Ui views and makes them: the engine's `Theme` singleton answers
// with the application's theme, and views are made by type name with their initial properties.

#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <memory>

class QQmlEngine;

namespace sorvane::ui {

class Theme;

// Draws every Qt Quick window with the software scene graph unless QT_QUICK_BACKEND says otherwise.
// The views use no shader effects, and the pill then costs a third of the CPU of GL rendering without a
// GPU; call before the first window exists.
void useSoftwareRendering();
// Whether OpenGL on this display runs on the processor: no context can be made, or its renderer is a
// software rasteriser (llvmpipe, softpipe, swrast, SwiftShader). Asks a context of its own: call once,
// before the first window, where a graphics processor seems to be present.
bool openGLRunsOnTheProcessor();
// Whether an OpenGL renderer string (GL_RENDERER) names a software rasteriser.
bool isSoftwareRenderer(const QString& renderer);

// Registers the module's types and hands the engine the theme. Call before making any view.
void installUi(QQmlEngine& engine, Theme& theme);

// One of a module's views ("PillView", "MainView", …; Sorvane.Ui's unless another module is named) with
// its required and initial properties; nothing when it cannot be made (the reasons go to the log).
std::unique_ptr<QQuickItem> createView(QQmlEngine& engine, const QString& type,
                                       const QVariantMap& properties = {},
                                       const QString& module = QStringLiteral("Sorvane.Ui"));

} // namespace sorvane::ui
