/*
 * Maps an edit command to a method signature and calls that method by name through Qt's
 * meta-object system, so the target needs no common base class.
 */
#include "feature/home/controller/desktop_edit_command.h"

#include <QMetaMethod>

namespace osvara::home::DesktopEditCommand {

namespace {

const char *signatureOf(Value command)
{
    switch (command) {
    case Undo:
        return "undo()";
    case Redo:
        return "redo()";
    case Cut:
        return "cut()";
    case Copy:
        return "copy()";
    case Paste:
        return "paste()";
    case SelectAll:
        return "selectAll()";
    }
    return nullptr;
}

} // namespace

bool run(Value command, QObject *target)
{
    const char *signature = signatureOf(command);
    if (!target || !signature)
        return false;
    // The lookup matches name and parameter list exactly and gives -1 when absent.
    const int index = target->metaObject()->indexOfMethod(signature);
    return index >= 0 && target->metaObject()->method(index).invoke(target);
}

} // namespace osvara::home::DesktopEditCommand
