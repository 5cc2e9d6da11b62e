/*
 * Turns a route's loosely typed starting values into typed arguments and hands them, with the
 * scope as parent, to the injected factory.
 */
#include "feature/home/controller/shell_scope.h"

using namespace Qt::StringLiterals;

namespace osvara::home {

ShellScope::ShellScope(Factory factory, QObject *parent) : QObject(parent), _factory(std::move(factory)) {}

MainShellController *ShellScope::newShell(const QVariantMap &startingValues)
{
    if (!_factory)
        return nullptr;
    // A missing or non-numeric index converts to 0, which is Discover.
    const int index = startingValues.value(u"initialIndex"_s).toInt();
    std::optional<QVariantMap> chatArgs;
    if (const QVariant args = startingValues.value(u"initialChatArgs"_s);
        args.typeId() == QMetaType::QVariantMap)
        chatArgs = args.toMap();
    return _factory(index, chatArgs, this);
}

} // namespace osvara::home
