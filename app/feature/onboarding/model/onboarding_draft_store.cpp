/*
 * Keeps a setup draft as JSON text under a prefix plus a user key, through three replaceable
 * functions. Reading tries the prefixes from newest to oldest, then parses the text and builds the
 * snapshot; a failure at any stage gives no draft. Writing touches only the current prefix, while
 * clearing goes over all of them. A function left empty turns its operation into a no-op.
 */
#include "feature/onboarding/model/onboarding_draft_store.h"

#include "core/json/json_text.h"
#include "core/storage/qent_storage.h"
#include "feature/onboarding/model/onboarding_keys.h"

namespace osvara::onboarding {
namespace {

const QList<QString> &prefixesNewestFirst()
{
    static const QList<QString> prefixes{keys::draftCurrentPrefix, keys::draftV11Prefix, keys::draftV10Prefix,
                                         keys::draftV9Prefix};
    return prefixes;
}

} // namespace

OnboardingDraftStorage OnboardingDraftStorage::application()
{
    OnboardingDraftStorage s;
    // The storage instance is looked up on each call, not captured, so these functions can be made
    // before it is opened.
    s.read = [](const QString &key) { return core::QentStorage::instance().readIfOpen(key); };
    s.write = [](const QString &key, const QString &value) {
        core::QentStorage::instance().storeIfOpen(key, value);
    };
    s.remove = [](const QString &key) {
        if (core::QentStorage::instance().isInitialized())
            core::QentStorage::instance().deleteKey(key);
    };
    return s;
}

OnboardingDraftStore::OnboardingDraftStore(OnboardingDraftStorage storage) : _storage(std::move(storage)) {}

QString OnboardingDraftStore::userKey(const std::optional<core::CurrentUser> &user)
{
    // An id of "  u1 " gives "u1"; a missing or blank id moves on to the e-mail.
    if (user) {
        for (const auto &candidate : {user->id, user->email}) {
            QString trimmed = candidate.value_or(QString()).trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return keys::draftAnonymousUser;
}

std::optional<OnboardingDraftSnapshot> OnboardingDraftStore::read(const QString &userKey) const
{
    if (!_storage.read)
        return std::nullopt;
    std::optional<QString> text;
    for (const QString &prefix : prefixesNewestFirst()) {
        text = _storage.read(prefix + userKey);
        if (text)
            break;
    }
    // The search stops at the first key that is present, so an empty or undecodable text there
    // hides older drafts instead of falling back to them.
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto decoded = core::JsonText::parse(text->toUtf8());
    if (!decoded || !decoded.value().isMap())
        return std::nullopt;
    const auto snapshot = OnboardingDraftSnapshot::fromJson(decoded.value().toMap());
    if (!snapshot)
        return std::nullopt;
    return snapshot.value();
}

void OnboardingDraftStore::write(const QString &userKey, const OnboardingDraftSnapshot &snapshot) const
{
    if (_storage.write)
        _storage.write(keys::draftCurrentPrefix + userKey,
                       QString::fromUtf8(core::JsonText::serialize(snapshot.toJson())));
}

void OnboardingDraftStore::clear(const QString &userKey) const
{
    if (!_storage.remove)
        return;
    // Writing leaves older keys in place, so removing just the current one would let an older
    // draft reappear on the next read.
    for (const QString &prefix : prefixesNewestFirst())
        _storage.remove(prefix + userKey);
}

} // namespace osvara::onboarding
