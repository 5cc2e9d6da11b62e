/*
 * Carries the dialog's flags and error text to QML as a plain value that is replaced whole.
 */
#pragma once
// JourneyAttachWorkState: what the "Link work" dialog shows, as one value.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::journey {

struct JourneyAttachWorkState {
    Q_GADGET
    QML_VALUE_TYPE(journeyAttachWorkState)
    Q_PROPERTY(bool busy MEMBER busy FINAL)
    Q_PROPERTY(QString error MEMBER error FINAL)
    Q_PROPERTY(bool showNoChats MEMBER showNoChats FINAL)
    Q_PROPERTY(bool showMoreChats MEMBER showMoreChats FINAL)
    Q_PROPERTY(bool hasFolders MEMBER hasFolders FINAL)
    Q_PROPERTY(bool foldersExpanded MEMBER foldersExpanded FINAL)
public:
    bool busy = false;
    QString error;
    bool showNoChats = false;
    bool showMoreChats = false;
    bool hasFolders = false;
    bool foldersExpanded = false;
    // Compares every member, which lets the controller skip its change signal when nothing
    // differs; a new member is included automatically.
    bool operator==(const JourneyAttachWorkState &) const = default;
};

} // namespace osvara::journey
