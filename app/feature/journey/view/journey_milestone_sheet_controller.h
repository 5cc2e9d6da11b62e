#pragma once
// JourneyMilestoneSheetController: the celebration of one streak milestone: its title, the seven
// days up to the day it was earned, and sharing the card as a picture. This desktop has no share
// sheet, so sharing renders the card at 3× into a fresh temporary folder and opens a small dialog
// of ours that copies the picture or saves a copy; the folder goes when that dialog closes, when
// anything fails, or when the sheet closes while the picture is being made. UI thread only.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "feature/journey/journey_milestone.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQuickItem;

namespace osvara::core {
class Scheduler;
}

namespace osvara::journey {

class JourneyMilestoneSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the shell for each milestone")
    Q_PROPERTY(int threshold READ threshold CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QStringList dayInitials READ dayInitials CONSTANT FINAL)
    Q_PROPERTY(QStringList dayLabels READ dayLabels CONSTANT FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion CONSTANT FINAL)
    Q_PROPERTY(bool sharing READ sharing NOTIFY changed FINAL)
    Q_PROPERTY(bool shareDialogOpen READ shareDialogOpen NOTIFY changed FINAL)
    Q_PROPERTY(QString shareNotice READ shareNotice NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
public:
    static constexpr qreal pixelRatio = 3.0;
    static constexpr int errorMs = 4000;

    struct Services {
        // Renders the item at the given pixel size; fails with a message.
        std::function<core::Future<core::Expected<QImage, QString>>(QQuickItem *item, const QSize &pixels)>
            capture;
        std::function<void(const QImage &image)> copyImage;
        // The chosen path, or none when dismissed.
        std::function<core::Future<std::optional<QString>>(const QString &title, const QString &proposedName)>
            chooseSaveFile;
        core::Scheduler *scheduler = nullptr;
        bool reduceMotion = false;
        // Where the temporary folders go; empty: the system's.
        QString temporaryRoot;
    };

    JourneyMilestoneSheetController(JourneyMilestone milestone, Services services, QObject *parent = nullptr);
    ~JourneyMilestoneSheetController() override;

    int threshold() const { return _milestone.threshold; }
    QString title() const;
    QStringList dayInitials() const { return _initials; }
    QStringList dayLabels() const { return _labels; }
    bool reduceMotion() const { return _services.reduceMotion; }
    bool sharing() const { return _sharing; }
    bool shareDialogOpen() const { return _dialogOpen; }
    QString shareNotice() const { return _notice; }
    QString error() const { return _error; }
    // The picture's file while the share dialog is open; empty otherwise.
    QString imagePath() const { return _imagePath; }

    // Makes the picture of the card and opens the share dialog; does nothing while sharing.
    Q_INVOKABLE void share(QQuickItem *card);
    Q_INVOKABLE void copyImage();
    Q_INVOKABLE void saveCopy();
    // The share dialog closed: the folder goes and sharing ends.
    Q_INVOKABLE void closeShareDialog();
    // The sheet closed.
    Q_INVOKABLE void sheetClosed();

signals:
    void changed();

private:
    void fail(const QString &message);
    void finish();
    void setNotice(const QString &notice);

    JourneyMilestone _milestone;
    Services _services;
    QStringList _initials;
    QStringList _labels;
    bool _sharing = false;
    bool _dialogOpen = false;
    bool _closed = false;
    QString _notice;
    QString _error;
    QString _imagePath;
    QImage _image;
    std::unique_ptr<QTemporaryDir> _folder;
    quint64 _errorTimer = 0;
};

} // namespace osvara::journey
