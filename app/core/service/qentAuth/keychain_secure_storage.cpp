/*
 * Turns QtKeychain jobs into futures: a call creates a job, connects a handler that resolves a
 * promise, starts the job and returns the promise's future. Reads can be started early and wait in
 * a process-wide table, from which the next read of the same service and key takes its answer.
 * Writes and removals clear that table entry before their own job starts. The table has no lock,
 * so all of this belongs on one thread.
 */
#include "core/service/qentAuth/keychain_secure_storage.h"

#include "core/service/qentAuth/secret_service_lock.h"

#include <QHash>
#include <QPair>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace osvara::session {

using core::Done;
using core::Expected;
using core::Future;
using core::Promise;
using core::SecureStorageError;

namespace {

// Uses the job's own text, or a general sentence when that is empty. Every error code that reaches
// this point is marked unavailable, so callers cannot tell a refused keychain from a missing one
// except by the message.
SecureStorageError errorOf(const QKeychain::Job *job)
{
    const QString why =
        job->errorString().isEmpty() ? u"The system keychain is not available"_s : job->errorString();
    return SecureStorageError{why, true};
}

template <typename JobType> JobType *makeJob(const QString &service, const QString &key)
{
    auto *job = new JobType(service);
    // The job deletes itself after it has finished, so callers keep no pointer to it beyond their
    // handler.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

using ReadResult = Expected<std::optional<QString>, SecureStorageError>;

// Reads started ahead, by service and key, until a read takes them or a change drops them.
QHash<QPair<QString, QString>, Future<ReadResult>> &readsAhead()
{
    static QHash<QPair<QString, QString>, Future<ReadResult>> reads;
    return reads;
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : _service(std::move(service)) {}

void KeychainSecureStorage::readAhead(const QString &service, const QString &key)
{
    // A second call for the same entry replaces the first answer in the table with a newer read.
    readsAhead().insert({service, key}, startRead(service, key));
}

Future<Expected<std::optional<QString>, SecureStorageError>> KeychainSecureStorage::read(const QString &key)
{
    if (auto ahead = readsAhead().find({_service, key}); ahead != readsAhead().end()) {
        // Copied out before the erase, which destroys the table's own entry. The answer serves one
        // read, and the next read of this key starts a job again.
        Future<ReadResult> answer = *ahead;
        readsAhead().erase(ahead);
        return answer;
    }
    return startRead(_service, key);
}

Future<Expected<std::optional<QString>, SecureStorageError>>
KeychainSecureStorage::startRead(const QString &service, const QString &key)
{
    using R = ReadResult;
    Promise<R> promise;
    auto *job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job *finished) {
        auto *readJob = static_cast<QKeychain::ReadPasswordJob *>(finished);
        if (finished->error() == QKeychain::NoError)
            promise.resolve(R(std::optional<QString>(readJob->textData())));
        else if (finished->error() == QKeychain::EntryNotFound)
            // A locked collection answers "not found" too (its unlock prompt cannot be shown): that
            // is an error, never "nothing stored".
            secretServiceDefaultCollectionLocked().onFinished(nullptr, [promise](bool locked) {
                // The read's future stays pending until the lock state is known, so "nothing
                // stored" is answered one step later than a found value.
                if (locked)
                    promise.resolve(
                        core::unexpected(SecureStorageError{u"The system keychain is locked"_s, true}));
                else
                    promise.resolve(R(std::optional<QString>()));
            });
        else
            promise.resolve(core::unexpected(errorOf(finished)));
    });
    // Started only after the handler is connected, so the result cannot be missed.
    job->start();
    return promise.future();
}

Future<Expected<Done, SecureStorageError>> KeychainSecureStorage::write(const QString &key,
                                                                        const QString &value)
{
    using R = Expected<Done, SecureStorageError>;
    // Dropped even if the write then fails, since an answer begun before this call may no longer
    // match the keychain.
    readsAhead().remove({_service, key});
    Promise<R> promise;
    auto *job = makeJob<QKeychain::WritePasswordJob>(_service, key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job *finished) {
        if (finished->error() == QKeychain::NoError)
            promise.resolve(R(Done{}));
        else
            promise.resolve(core::unexpected(errorOf(finished)));
    });
    job->start();
    return promise.future();
}

Future<Expected<Done, SecureStorageError>> KeychainSecureStorage::remove(const QString &key)
{
    using R = Expected<Done, SecureStorageError>;
    readsAhead().remove({_service, key});
    Promise<R> promise;
    auto *job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job *finished) {
        // Deleting what is not there leaves the keychain as wanted.
        if (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound)
            promise.resolve(R(Done{}));
        else
            promise.resolve(core::unexpected(errorOf(finished)));
    });
    job->start();
    return promise.future();
}

} // namespace osvara::session
