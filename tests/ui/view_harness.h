#pragma once
// Helpers of the views' tests: a colour-scheme source the test sets, a QML engine with the views
// installed and a window to show them in, and finding items by object name.

#include "ui/UiEngine.h"
#include "ui/theme/Theme.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// GoogleTest prints a QString as its text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace sorvane::testing {

class FakeColorScheme : public platform::ColorSchemeSource {
public:
    bool prefersDark() const override { return dark; }
    void set(bool value) {
        dark = value;
        emit changed();
    }
    bool dark = false;
};

// A theme whose "system" appearance the test controls, an engine that shows the views with it, and a
// window for one view at a time.
struct ViewHarness {
    FakeColorScheme* scheme = new FakeColorScheme;
    ui::Theme theme{std::unique_ptr<platform::ColorSchemeSource>(scheme)};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;

    ViewHarness() { ui::installUi(engine, theme); }
    ~ViewHarness() { view.reset(); }

    // Makes the view, sized to its implicit size unless a size is given, and shows it.
    QQuickItem* show(const QString& type, const QVariantMap& properties = {}, QSize size = {}) {
        return show(ui::createView(engine, type, properties), size);
    }
    // The same for a view made elsewhere.
    QQuickItem* show(std::unique_ptr<QQuickItem> made, QSize size = {}) {
        view = std::move(made);
        if (!view) return nullptr;
        view->setParentItem(window.contentItem());
        view->setSize(size.isValid() ? QSizeF(size) : QSizeF(view->implicitWidth(), view->implicitHeight()));
        window.resize(view->size().toSize());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
        return view.get();
    }

    // The first item of that name in the view's item tree (delegates of repeaters included, which are not
    // QObject children).
    QQuickItem* find(const QString& objectName) const {
        return view ? findIn(view.get(), objectName) : nullptr;
    }
    static QQuickItem* findIn(QQuickItem* item, const QString& objectName) {
        if (item->objectName() == objectName) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, objectName)) return found;
        return nullptr;
    }

    // Clicks the middle of an item.
    void click(QQuickItem* item) {
        if (!item) {
            ADD_FAILURE() << "nothing to click";
            return;
        }
        // A page that just changed may still be laying out: wait until the item sits inside the window.
        const auto centre = [&] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
        (void)QTest::qWaitFor([&] { return QRectF(QPointF(0, 0), QSizeF(window.size())).contains(centre()); },
                              1000);
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre().toPoint());
    }
};

} // namespace sorvane::testing
