#pragma once
// ComposerMiniAppState: the composer's mention state as one immutable value: the typed "@" query
// and its range, the picker's rows and highlight, the selection, the agent being enabled and the
// catalog's freshness. The controller replaces it on every change.
#include "feature/chat/model/selected_mini_app.h"
#include "feature/store/model/service_pack.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::chat {

enum class MiniAppEnableResult { selected, pending, failed };

struct ComposerMiniAppState {
    Q_GADGET
    QML_VALUE_TYPE(composerMiniAppState)
    QML_UNCREATABLE("Published by the mention controller")
    Q_PROPERTY(QString mentionQuery MEMBER mentionQuery FINAL)
    Q_PROPERTY(int mentionStart MEMBER mentionStart FINAL)
    Q_PROPERTY(int mentionEnd MEMBER mentionEnd FINAL)
    Q_PROPERTY(bool isPickerOpen MEMBER isPickerOpen FINAL)
    Q_PROPERTY(bool isLoading MEMBER isLoading FINAL)
    Q_PROPERTY(int activeIndex MEMBER activeIndex FINAL)
    Q_PROPERTY(bool catalogReady MEMBER catalogReady FINAL)
    Q_PROPERTY(bool catalogFresh MEMBER catalogFresh FINAL)
    Q_PROPERTY(int matchCount READ matchCount FINAL)
public:
    QString query;
    QString mentionQuery;
    int mentionStart = -1;
    int mentionEnd = -1;
    bool isPickerOpen = false;
    bool isLoading = false;
    QList<store::ServicePack> catalog;
    QList<store::ServicePack> matches;
    QList<SelectedMiniApp> selectedMiniApps;
    int activeIndex = 0;
    std::optional<QString> busyPackId;
    bool catalogReady = false;
    bool catalogFresh = false;
    QSet<QString> pendingEnablePackIds;

    int matchCount() const { return int(matches.size()); }
};

} // namespace osvara::chat
