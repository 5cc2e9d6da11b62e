/*
 * Runs highlight jobs on one low-priority worker thread and answers the clients on the thread this
 * object lives on. An open block's newest text waits in its client's `pending` until onFrame sends
 * it, and is held back while an earlier one is in flight. A closed block's text is answered from
 * the cache, joined to an equal job under way, or sent at once. Each job carries a ticket, by
 * which onFinished finds whom to answer. The maps and the cache stay on this object's thread and
 * jobs reach the worker as queued calls, so no lock is needed here.
 */
#include "render/code_highlighter.h"

#include <QCoreApplication>
#include <utility>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

// Cached closed blocks, counted in characters of code.
constexpr qsizetype kCacheChars = 8 * 1024 * 1024;

QPointer<CodeHighlighter> &sharedHighlighter()
{
    // Turns null when the highlighter is deleted, so a second delete does nothing and instance()
    // never returns a dangling pointer.
    static QPointer<CodeHighlighter> shared;
    return shared;
}

// Gone while the application object still stands: its worker may be making an engine, which needs it.
void deleteSharedHighlighter()
{
    delete sharedHighlighter().data();
}

} // namespace

CodeHighlighter *CodeHighlighter::instance()
{
    QPointer<CodeHighlighter> &shared = sharedHighlighter();
    if (!shared) {
        shared = new CodeHighlighter({}, QCoreApplication::instance());
        qAddPostRoutine(deleteSharedHighlighter);
    }
    return shared;
}

CodeHighlighter::CodeHighlighter(HighlightWorker::EngineFactory factory, QObject *parent)
    : QObject(parent), _worker(new HighlightWorker(std::move(factory))), _cache(kCacheChars)
{
    _thread.setObjectName(u"rillmark-highlight"_s);
    _worker->moveToThread(&_thread);
    // The worker has no parent, which moveToThread() requires, so its deletion hangs on the end of
    // its thread.
    connect(&_thread, &QThread::finished, _worker, &QObject::deleteLater);
    connect(_worker, &HighlightWorker::finished, this, &CodeHighlighter::onFinished, Qt::QueuedConnection);
    _frame.setInterval(kFrameMs);
    _frame.setTimerType(Qt::PreciseTimer);
    connect(&_frame, &QTimer::timeout, this, &CodeHighlighter::onFrame);
    _thread.start(QThread::LowPriority);
}

CodeHighlighter::~CodeHighlighter()
{
    _frame.stop();
    // Called directly, as a queued call would wait behind the jobs already posted. The wait below
    // is needed because a QThread must not be destroyed while it runs.
    _worker->stop();
    _thread.quit();
    _thread.wait();
}

QString CodeHighlighter::cacheKey(const QString &language, const QString &code)
{
    // Language " Cpp " with code "x" gives "cpp\nx", the same key as language "cpp".
    return language.trimmed().toLower() + u'\n' + code;
}

std::optional<HighlightOutcome> CodeHighlighter::cached(const QString &language, const QString &code) const
{
    if (const HighlightOutcome *hit = _cache.object(cacheKey(language, code)))
        return *hit;
    return std::nullopt;
}

void CodeHighlighter::request(QObject *client, const QString &language, const QString &code, bool open,
                              Callback done)
{
    Client &entry = _clients[client];
    entry.done = std::move(done);
    if (open) {
        if (entry.stream == 0)
            entry.stream = _nextStream++;
        // Overwrites a text not sent yet. The restart flag stays with the client until onFrame
        // copies it into the job that is really sent.
        entry.pending = Job{language, code, true, entry.stream, false};
        if (!_frame.isActive())
            _frame.start();
        return;
    }
    entry.pending.reset();
    forgetStream(entry);
    // A hit is answered before request() returns, so the caller must be ready for its callback by
    // then.
    if (const auto hit = cached(language, code)) {
        entry.done(language, code, *hit);
        return;
    }
    const QString key = cacheKey(language, code);
    auto waiting = _waiting.find(key);
    if (waiting != _waiting.end()) {
        waiting->append(client);
        return;
    }
    _waiting.insert(key, {client});
    send(Job{language, code, false}, nullptr);
}

void CodeHighlighter::cancel(QObject *client)
{
    const auto found = _clients.find(client);
    if (found == _clients.end())
        return;
    forgetStream(found.value());
    _clients.erase(found);
}

void CodeHighlighter::restartStream(QObject *client)
{
    const auto found = _clients.find(client);
    if (found != _clients.end())
        found->restart = true;
}

void CodeHighlighter::forgetStream(Client &client)
{
    if (client.stream == 0)
        return;
    // Queued calls keep their order, so this runs after any text of the stream already posted.
    QMetaObject::invokeMethod(
        _worker, [worker = _worker, stream = client.stream] { worker->forget(stream); },
        Qt::QueuedConnection);
    client.stream = 0;
    client.restart = false;
}

void CodeHighlighter::send(const Job &job, QObject *client)
{
    const quint64 ticket = _nextTicket++;
    _tickets.insert(ticket, Ticket{client, job});
    ++_jobsRun;
    if (job.open && job.stream != 0) {
        QMetaObject::invokeMethod(
            _worker,
            [worker = _worker, ticket, job] {
                worker->runStream(ticket, job.stream, job.language, job.code, job.restart);
            },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        _worker,
        [worker = _worker, ticket, language = job.language, code = job.code] {
            worker->run(ticket, language, code);
        },
        Qt::QueuedConnection);
}

void CodeHighlighter::onFrame()
{
    bool anyPending = false;
    for (auto it = _clients.begin(); it != _clients.end(); ++it) {
        Client &client = it.value();
        if (!client.pending)
            continue;
        // The newest text stays pending and the timer keeps running: if B and then C arrive while
        // A is in flight, only C is sent, on a tick after A's outcome.
        if (client.inFlight) {
            anyPending = true;
            continue;
        }
        client.inFlight = true;
        client.pending->restart = std::exchange(client.restart, false);
        send(*client.pending, it.key());
        client.pending.reset();
    }
    if (!anyPending)
        _frame.stop();
}

void CodeHighlighter::onFinished(quint64 ticket, const rillmark::HighlightOutcome &outcome)
{
    const Ticket done = _tickets.take(ticket);
    if (!done.job.open) {
        const QString key = cacheKey(done.job.language, done.job.code);
        // The cost is the code's length, at least 1 so that empty code counts too. QCache deletes
        // at once an entry that costs more than the whole cache, so the waiters get `outcome`
        // itself, not the cached copy.
        _cache.insert(key, new HighlightOutcome(outcome), std::max<qsizetype>(1, done.job.code.size()));
        for (const QPointer<QObject> &waiter : _waiting.take(key)) {
            const auto client = _clients.constFind(waiter.data());
            if (!waiter || client == _clients.cend() || !client->done)
                continue;
            // A copy, since the callback may call request() or cancel() and so replace or erase
            // the client's entry while it runs.
            const Callback callback = client->done;
            callback(done.job.language, done.job.code, outcome);
        }
        return;
    }
    const auto client = _clients.find(done.client.data());
    if (!done.client || client == _clients.end())
        return;
    client->inFlight = false;
    if (client->pending && !_frame.isActive())
        _frame.start();
    const Callback callback = client->done;
    callback(done.job.language, done.job.code, outcome);
}

} // namespace rillmark
