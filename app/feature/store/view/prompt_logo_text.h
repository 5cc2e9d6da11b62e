#pragma once
// PromptLogoText: a skill logo's initials and whether its address is loaded, for PromptLogo.
// Stateless, so QML reads it as a singleton.
#include "feature/store/model/prompt_logo_rule.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace osvara::store {

class PromptLogoText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString initials(const QString &title) const { return promptLogoInitials(title); }
    // The address to load, empty when the initials stand alone.
    Q_INVOKABLE QUrl source(const QString &logoUrl) const
    {
        return promptLogoLoadsImage(logoUrl) ? QUrl(logoUrl) : QUrl();
    }
};

} // namespace osvara::store
