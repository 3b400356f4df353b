#pragma once
// One use of the correct-last editor in its own window: the view hands back the edited text or a
// cancellation, and the completion runs once (a window closed without an answer counts as cancelled).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace sorvane::ui {

class CorrectLastSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    Q_PROPERTY(QString original READ original CONSTANT)
public:
    using Done = std::function<void(std::optional<QString>)>;
    CorrectLastSession(QString original, Done done, QObject* parent = nullptr)
        : QObject(parent), original_(std::move(original)), done_(std::move(done)) {}
    ~CorrectLastSession() override { cancel(); }

    QString original() const { return original_; }
    Q_INVOKABLE void save(const QString& text) { finish(text); }
    Q_INVOKABLE void cancel() { finish(std::nullopt); }

private:
    void finish(std::optional<QString> text) {
        if (!done_) return;
        Done done = std::move(done_);
        done_ = nullptr;
        done(std::move(text));
    }

    QString original_;
    Done done_;
};

} // namespace sorvane::ui
