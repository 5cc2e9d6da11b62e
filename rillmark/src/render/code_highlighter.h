#pragma once

#include "render/highlight_worker.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>

// Highlights code blocks off the UI thread. A closed block's result is cached by language and code,
// so it is highlighted once; an open (streaming) block is sent at most once per frame, only its newest
// text, and never while its previous text is still being highlighted: the worker highlights only the
// lines that changed since the client's last text and answers with their runs (HighlightOutcome's
// `from`). Results arrive on the UI thread.
namespace rillmark {

class CodeHighlighter : public QObject {
    Q_OBJECT
public:
    using Callback =
        std::function<void(const QString &language, const QString &code, const HighlightOutcome &outcome)>;
    static constexpr int kFrameMs = 16;

    // The process-wide highlighter (owned by the application object).
    static CodeHighlighter *instance();

    explicit CodeHighlighter(HighlightWorker::EngineFactory factory = {}, QObject *parent = nullptr);
    ~CodeHighlighter() override;

    // The outcome of a closed block already highlighted.
    std::optional<HighlightOutcome> cached(const QString &language, const QString &code) const;
    // Asks for the code of `client`'s block; `done` gets the outcome on the UI thread unless the
    // client cancels first. A newer request of the same client replaces an unsent one.
    void request(QObject *client, const QString &language, const QString &code, bool open, Callback done);
    void cancel(QObject *client);
    // The client's next open text is highlighted from its beginning (its runs no longer join).
    void restartStream(QObject *client);

    // Jobs run by the worker (for tests and measurements).
    int jobsRun() const { return _jobsRun; }

private:
    struct Job {
        QString language;
        QString code;
        bool open = false;
        quint64 stream = 0;
        bool restart = false;
    };
    struct Client {
        Callback done;
        quint64 stream = 0;         // the worker's record of the open block's text, 0 for none
        bool restart = false;       // the next open text starts the stream again
        std::optional<Job> pending; // an open block's newest text, not sent yet
        bool inFlight = false;      // an open block's text is being highlighted
    };
    struct Ticket {
        QPointer<QObject> client; // the open block that asked; closed jobs answer every waiter
        Job job;
    };

    static QString cacheKey(const QString &language, const QString &code);
    void send(const Job &job, QObject *client);
    void forgetStream(Client &client);
    void onFrame();
    void onFinished(quint64 ticket, const rillmark::HighlightOutcome &outcome);

    QThread _thread;
    HighlightWorker *_worker = nullptr;
    QTimer _frame;
    QHash<QObject *, Client> _clients;
    QHash<quint64, Ticket> _tickets;
    QHash<QString, QList<QPointer<QObject>>> _waiting; // closed blocks being highlighted -> who waits
    QCache<QString, HighlightOutcome> _cache;
    quint64 _nextTicket = 1;
    quint64 _nextStream = 1;
    int _jobsRun = 0;
};

} // namespace rillmark
