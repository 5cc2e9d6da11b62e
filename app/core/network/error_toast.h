#pragma once
// The one road from the REST helpers to the error toast; tests replace it to see what was shown.
#include <QString>
#include <functional>

namespace osvara::core {

void showErrorToast(const QString &message);

// Replaces the toast for tests; an empty function restores it.
void setErrorToastHandler(std::function<void(const QString &)> handler);

} // namespace osvara::core
