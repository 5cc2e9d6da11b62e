/*
 * Exposes the item's polish step: polish() schedules it and updatePolish() emits the signal.
 */
#include "feature/chat/view/polish_pass.h"

namespace osvara::chat {

PolishPass::PolishPass(QQuickItem *parent) : QQuickItem(parent) {}

void PolishPass::request()
{
    polish();
}

void PolishPass::updatePolish()
{
    emit ran();
}

} // namespace osvara::chat
