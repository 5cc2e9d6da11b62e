#pragma once
// ShellScope: builds the controller of each shell page the root view opens, from the route's
// starting values ("initialIndex", "initialChatArgs"). The scope owns what it builds until the
// page closes its controller.
#include "feature/home/controller/main_shell_controller.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::home {

class ShellScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
public:
    using Factory = std::function<MainShellController *(
        int initialIndex, const std::optional<QVariantMap> &initialChatArgs, QObject *parent)>;

    explicit ShellScope(Factory factory, QObject *parent = nullptr);

    Q_INVOKABLE osvara::home::MainShellController *newShell(const QVariantMap &startingValues);

private:
    Factory _factory;
};

} // namespace osvara::home
