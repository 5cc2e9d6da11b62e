/*
 * Runs the dialog that links chats and folders to one goal. Reads fill the chat and folder lists,
 * and a tapped row is either linked at once or held in a pending question until confirm() answers
 * it. The busy flag spans a whole operation, the open question included, and keeps a second one
 * from starting. Each change ends in rebuild(), which derives the rows and the view state from the
 * fields, so fields must be set before it runs.
 */
#include "feature/journey/view/journey_attach_work_controller.h"

#include "core/theme/color_tokens.h"
#include "feature/chat/controller/history/work_history_icon_resolver.h"
#include "feature/journey/journey_controller.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::journey {

namespace {

const QString kLoadFailed = u"Couldn\u2019t load your work. Try again."_s;
const QString kAttachFailed = u"Couldn\u2019t attach this work. Try again."_s;
// The icon font's folder in the accent on a violet tile.
chat::WorkHistoryIconPresentation folderIcon()
{
    const core::ColorTokens &dark = core::ColorTokens::of(true);
    const core::ColorTokens &light = core::ColorTokens::of(false);
    return {0xE0D7, dark.violet66c, dark.neutral19g, light.violet66c, light.neutral19g};
}

// Entries without a non-empty string id are dropped, because the id later finds the tapped row and
// forms the request path.
QList<QJsonObject> readSources(const QJsonValue &value)
{
    QList<QJsonObject> out;
    for (const QJsonValue v : value.toArray())
        if (v.isObject() && v.toObject().value(u"id"_s).isString() &&
            !v.toObject().value(u"id"_s).toString().isEmpty())
            out << v.toObject();
    return out;
}

// Drops any fraction, so 12.7 shows as "12"; a missing or non-numeric count shows as "0".
QString countText(const QJsonValue &value)
{
    return QString::number(static_cast<qint64>(std::trunc(value.toDouble())));
}

} // namespace

// The names given to the two row models are the keys rebuild() fills in each row, so both places
// must change together.
JourneyAttachWorkController::JourneyAttachWorkController(JourneyController *journey, QString goalId,
                                                         QString goalTitle, QObject *parent)
    : QObject(parent), _journey(journey), _goalId(std::move(goalId)), _goalTitle(std::move(goalTitle)),
      _chatRows({u"title"_s, u"note"_s, u"glyph"_s, u"icon"_s}),
      _folderRows({u"title"_s, u"note"_s, u"glyph"_s, u"icon"_s})
{
    rebuild();
}

QString JourneyAttachWorkController::untitled(const QJsonObject &source)
{
    const QString title = source.value(u"title"_s).toString();
    return title.isEmpty() ? u"Untitled work"_s : title;
}

// The flag stays set even if the read fails; reading again is then up to retry().
void JourneyAttachWorkController::start()
{
    if (_started)
        return;
    _started = true;
    load(false);
}

void JourneyAttachWorkController::retry()
{
    if (!_busy)
        load(false);
}

// Needs the offset left by the last successful read; without one there is no further page.
void JourneyAttachWorkController::loadMore()
{
    if (!_busy && _nextOffset)
        load(true);
}

void JourneyAttachWorkController::toggleFolders()
{
    _expanded = !_expanded;
    rebuild();
}

void JourneyAttachWorkController::load(bool more)
{
    if (_gone)
        return;
    setBusy(true);
    // The pointer clears itself when the journey controller is destroyed; the read then ends at
    // once with an error instead of staying busy.
    if (!_journey) {
        _error = kLoadFailed;
        setBusy(false);
        return;
    }
    QUrlQuery query;
    query.addQueryItem(u"offset"_s, QString::number(more ? _nextOffset.value_or(0) : 0));
    _journey->repository()
        .request("GET", JourneyRepository::path({u"goals"_s, _goalId, u"sources"_s}), std::nullopt, query)
        .onFinished(this, [this, more](const JourneyReply &reply) {
            if (_gone)
                return;
            if (reply) {
                const QList<QJsonObject> page = readSources(reply->value(u"chats"_s));
                // A further page is appended, while a first page replaces the chats, so a retry
                // does not double them.
                if (more)
                    _chats += page;
                else
                    _chats = page;
                _folders = readSources(reply->value(u"folders"_s));
                const QJsonValue next = reply->value(u"nextOffset"_s);
                // A reply without a numeric "nextOffset" ends the paging; with 20, the next
                // loadMore() asks for offset=20.
                _nextOffset = next.isDouble() ? std::optional<int>(next.toInt()) : std::nullopt;
                _error.clear();
            } else {
                // Rows and offset from earlier reads are kept on failure.
                _error = kLoadFailed;
            }
            setBusy(false);
        });
}

// An unassigned chat is linked directly; an assigned chat or a folder first raises a question. An
// id no longer in the list is ignored.
void JourneyAttachWorkController::attach(const QString &sourceId, bool folder)
{
    if (_busy || _gone || _asking)
        return;
    const QList<QJsonObject> &list = folder ? _folders : _chats;
    const auto it = std::find_if(list.begin(), list.end(), [&](const QJsonObject &s) {
        return s.value(u"id"_s).toString() == sourceId;
    });
    if (it == list.end())
        return;
    const QString title = untitled(*it);
    if (!folder) {
        if (!it->value(u"assigned"_s).toBool()) {
            setBusy(true);
            link(sourceId, false);
            return;
        }
        setBusy(true);
        // Set before the signal, since a directly connected handler may call confirm() at once.
        // Busy stays on until the answer, so paging and other taps are refused meanwhile.
        _asking = std::pair{sourceId, false};
        emit confirmRequested(u"Move this chat?"_s,
                              u"Move \u201c"_s + title + u"\u201d from its current goal to this goal?"_s,
                              u"Move chat"_s);
        return;
    }
    setBusy(true);
    if (!_journey) {
        failAttach();
        return;
    }
    // This GET only fetches the counts for the question; link() later sends a POST to the same
    // path. A count of 12 with 3 skipped asks to link 12 chats and says 3 will be skipped.
    _journey->repository()
        .request("GET", JourneyRepository::path({u"goals"_s, _goalId, u"folders"_s, sourceId}))
        .onFinished(this, [this, sourceId, title](const JourneyReply &reply) {
            if (_gone)
                return;
            if (!reply) {
                failAttach();
                return;
            }
            _asking = std::pair{sourceId, true};
            emit confirmRequested(u"Link folder chats?"_s,
                                  u"Link "_s + countText(reply->value(u"count"_s)) +
                                      u" current chats from \u201c"_s + title + u"\u201d? "_s +
                                      countText(reply->value(u"skipped"_s)) +
                                      u" chats assigned to other goals will be skipped. Future chats "
                                      u"won\u2019t be linked automatically."_s,
                                  u"Link current chats"_s);
        });
}

void JourneyAttachWorkController::confirm(bool yes)
{
    // Taking the question out first makes a second answer do nothing.
    const auto asking = std::exchange(_asking, std::nullopt);
    if (!asking || _gone)
        return;
    if (!yes) {
        setBusy(false);
        return;
    }
    // Busy is still on from attach() and is released when the link's reply arrives.
    link(asking->first, asking->second);
}

// Callers must have set busy already; both outcomes here clear it.
void JourneyAttachWorkController::link(const QString &sourceId, bool folder)
{
    if (!_journey) {
        failAttach();
        return;
    }
    auto sent =
        folder
            ? _journey->change("POST", JourneyRepository::path({u"goals"_s, _goalId, u"folders"_s, sourceId}))
            : _journey->change("PATCH", JourneyRepository::path({u"conversations"_s, sourceId}),
                               QJsonObject{{u"goalId"_s, _goalId}});
    sent.onFinished(this, [this](const JourneyReply &reply) {
        if (_gone)
            return;
        if (!reply) {
            failAttach();
            return;
        }
        // The state is at rest before listeners hear that the work was linked and may close the
        // dialog.
        setBusy(false);
        emit attached();
    });
}

void JourneyAttachWorkController::failAttach()
{
    _error = kAttachFailed;
    setBusy(false);
}

// Replies already on their way still arrive, and each handler checks this flag before touching
// anything. It is not reset, so a reopened dialog needs a new controller.
void JourneyAttachWorkController::dialogGone()
{
    _gone = true;
    _asking.reset();
}

void JourneyAttachWorkController::setBusy(bool busy)
{
    _busy = busy;
    rebuild();
}

void JourneyAttachWorkController::rebuild()
{
    QList<shared::NamedRow> chats;
    for (const QJsonObject &c : _chats) {
        const QString title = untitled(c);
        // The icon follows the displayed title, so an untitled chat is resolved by its
        // placeholder.
        const auto icon = chat::WorkHistoryIconResolver::resolve(title);
        chats << shared::NamedRow{
            c.value(u"id"_s).toString(),
            {{u"title"_s, title},
             {u"note"_s, c.value(u"assigned"_s).toBool() ? u"Linked to another goal"_s : QString()},
             {u"glyph"_s, icon.glyph()},
             {u"icon"_s, QVariant::fromValue(icon)}}};
    }
    _chatRows.setRows(chats);
    QList<shared::NamedRow> folders;
    const chat::WorkHistoryIconPresentation folder = folderIcon();
    for (const QJsonObject &f : _folders)
        folders << shared::NamedRow{f.value(u"id"_s).toString(),
                                    {{u"title"_s, untitled(f)},
                                     {u"note"_s, QString()},
                                     {u"glyph"_s, folder.glyph()},
                                     {u"icon"_s, QVariant::fromValue(folder)}}};
    _folderRows.setRows(folders);

    JourneyAttachWorkState v;
    v.busy = _busy;
    v.error = _error;
    // While busy, an empty list is not reported as having no chats, as a page may still arrive.
    v.showNoChats = _chats.isEmpty() && !_busy;
    v.showMoreChats = _nextOffset.has_value();
    v.hasFolders = !_folders.isEmpty();
    v.foldersExpanded = _expanded;
    // The rows are set on every rebuild, but the signal goes out only when some value of the state
    // differs.
    if (v == _view)
        return;
    _view = v;
    emit stateChanged();
}

} // namespace osvara::journey
