/*
 * Runs the sharing of a milestone card as one chain: capture the card, write it to a temporary
 * folder, open the dialog, then copy or save from there. _sharing covers the whole span from the
 * press until finish(), so a second share cannot start in between. Every failure goes through
 * fail(), which itself calls finish(), so the folder, the picture and the flags are reset in one
 * place. Closing the sheet during a capture only sets _closed; the capture's callback then cleans
 * up.
 */
#include "feature/journey/view/journey_milestone_sheet_controller.h"

#include "core/async/scheduler.h"
#include "feature/journey/journey_calendar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QQuickItem>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMilestoneSheet, "osvara.journey.milestone")

namespace osvara::journey {

JourneyMilestoneSheetController::JourneyMilestoneSheetController(JourneyMilestone milestone,
                                                                 Services services, QObject *parent)
    : QObject(parent), _milestone(std::move(milestone)), _services(std::move(services))
{
    for (const auto &day : calendar::milestoneDays(_milestone.earnedDay)) {
        _initials << day.initial;
        _labels << day.label;
    }
}

JourneyMilestoneSheetController::~JourneyMilestoneSheetController()
{
    // The timer's callback uses this object, so it must not outlive it.
    if (_services.scheduler && _errorTimer)
        _services.scheduler->cancel(_errorTimer);
}

QString JourneyMilestoneSheetController::title() const
{
    return QString::number(_milestone.threshold) + u" consecutive days"_s;
}

void JourneyMilestoneSheetController::share(QQuickItem *card)
{
    if (_sharing || _closed)
        return;
    // Set before the checks below, because each failure path ends in finish(), which clears it
    // again.
    _sharing = true;
    emit changed();
    if (!card || card->width() <= 0 || card->height() <= 0 || !card->window()) {
        fail(u"Celebration image is not ready"_s);
        return;
    }
    // A card of 200 × 300 gives a picture of 600 × 900 pixels.
    const QSize pixels = (card->size() * pixelRatio).toSize();
    if (!_services.capture) {
        fail(u"Celebration image is not ready"_s);
        return;
    }
    _services.capture(card, pixels).onFinished(this, [this](const core::Expected<QImage, QString> &captured) {
        if (!captured) {
            fail(captured.error());
            return;
        }
        if (captured->isNull()) {
            fail(u"Celebration image is empty"_s);
            return;
        }
        const QString root = _services.temporaryRoot.isEmpty() ? QDir::tempPath() : _services.temporaryRoot;
        // QTemporaryDir replaces the six X with characters that make the name unique, so each
        // share gets its own folder and its own image path. saveCopy() relies on that.
        _folder = std::make_unique<QTemporaryDir>(root + u"/osvara-celebration-XXXXXX"_s);
        if (!_folder->isValid()) {
            fail(u"Could not create a temporary folder"_s);
            return;
        }
        const QString path =
            _folder->filePath(u"osvara-"_s + QString::number(_milestone.threshold) + u"-days.png"_s);
        if (!captured->save(path, "PNG")) {
            fail(u"Could not write the picture"_s);
            return;
        }
        // The sheet may have closed while the picture was being made. sheetClosed() found no open
        // dialog then and left the folder to this check.
        if (_closed) {
            finish();
            return;
        }
        _image = *captured;
        _imagePath = path;
        _dialogOpen = true;
        emit changed();
    });
}

void JourneyMilestoneSheetController::copyImage()
{
    if (!_dialogOpen)
        return;
    if (_services.copyImage)
        _services.copyImage(_image);
    setNotice(u"Image copied"_s);
}

void JourneyMilestoneSheetController::saveCopy()
{
    if (!_dialogOpen || !_services.chooseSaveFile)
        return;
    const QString source = _imagePath;
    _services.chooseSaveFile(u"Save image"_s, QFileInfo(source).fileName())
        .onFinished(this, [this, source](const std::optional<QString> &target) {
            // The share dialog can close, and another share can open, while the file chooser is
            // up. A different _imagePath shows that the choice belongs to an earlier picture,
            // whose file is gone.
            if (!target || !_dialogOpen || source != _imagePath)
                return;
            // QFile::copy() refuses to overwrite, so an existing target has to go first.
            QFile::remove(*target);
            if (QFile::copy(source, *target))
                setNotice(u"Image saved"_s);
            else
                fail(u"Could not save the copy"_s);
        });
}

void JourneyMilestoneSheetController::closeShareDialog()
{
    if (!_dialogOpen)
        return;
    finish();
}

void JourneyMilestoneSheetController::sheetClosed()
{
    if (_closed)
        return;
    _closed = true;
    if (_dialogOpen)
        finish();
}

// finish() runs first, so any failure, including one while saving a copy, also closes the share
// dialog and removes the folder. Once the sheet is closed no error is set and no timer starts.
void JourneyMilestoneSheetController::fail(const QString &message)
{
    qCInfo(lcMilestoneSheet).noquote() << "Milestone share failed:" << message;
    finish();
    if (_closed)
        return;
    _error = u"Couldn\u2019t share this moment. Try again."_s;
    if (_services.scheduler) {
        // A new failure restarts the wait, so its message stays for the full 4 seconds and is not
        // cleared by the earlier timer.
        if (_errorTimer)
            _services.scheduler->cancel(_errorTimer);
        _errorTimer = _services.scheduler->start(errorMs, [this] {
            // Zero means no timer is pending; it keeps the destructor and fail() from cancelling
            // one that has already fired.
            _errorTimer = 0;
            _error.clear();
            emit changed();
        });
    }
    emit changed();
}

// Can be called at any stage, also before a folder exists. It leaves _error alone: the message
// outlasts the sharing and is cleared by the timer.
void JourneyMilestoneSheetController::finish()
{
    if (_folder) {
        _folder->remove();
        _folder.reset();
    }
    _image = QImage();
    _imagePath.clear();
    _dialogOpen = false;
    _notice.clear();
    _sharing = false;
    emit changed();
}

void JourneyMilestoneSheetController::setNotice(const QString &notice)
{
    _notice = notice;
    emit changed();
}

} // namespace osvara::journey
