/*
 * Turns replies of the message service into a display name and a credit balance. refreshUser and
 * loadCredits each start a request; a reply that passes dataOf updates the fields and emits
 * changed, and a rejected one is silent. Without a service both do nothing.
 */
#include "feature/chat/controller/page/network_profile_credits.h"

#include "feature/chat/model/network/message_network_service.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// The "data" object of a successful reply, or none.
std::optional<QJsonObject> dataOf(const RestResult &result)
{
    if (!result.hasValue() || !result.value() || !result.value()->isSuccess() ||
        !result.value()->data().isObject())
        return std::nullopt;
    return result.value()->data().toObject();
}

QString fullNameOf(const QJsonObject &user)
{
    const QString full = user.value(u"fullName"_s).toString().trimmed();
    if (!full.isEmpty())
        return full;
    // With only the last name "Lee" the join gives " Lee", hence the second trim; with neither
    // name the result is empty.
    const QString joined = user.value(u"firstName"_s).toString().trimmed() + u' ' +
                           user.value(u"lastName"_s).toString().trimmed();
    return joined.trimmed();
}

} // namespace

NetworkProfileCredits::NetworkProfileCredits(std::shared_ptr<MessageNetworkService> messages, QObject *parent)
    : ChatProfileCredits(parent), _messages(std::move(messages))
{}

void NetworkProfileCredits::refreshUser()
{
    if (!_messages)
        return;
    _messages->getProfile().onFinished(this, [this](const RestResult &result) {
        const auto user = dataOf(result);
        if (!user)
            return;
        const QString name = fullNameOf(*user);
        if (name == _fullName)
            return;
        _fullName = name;
        emit changed();
    });
}

void NetworkProfileCredits::loadCredits()
{
    // One balance request at a time: a call made while one runs is dropped, not queued.
    if (!_messages || _loadingCredits)
        return;
    _loadingCredits = true;
    _messages->getCreditBalance().onFinished(this, [this](const RestResult &result) {
        // Cleared before the reply is examined, so a failed load does not block later ones.
        _loadingCredits = false;
        const auto data = dataOf(result);
        if (!data)
            return;
        const QJsonValue available = data->contains(u"availableCredits"_s)
                                         ? data->value(u"availableCredits"_s)
                                         : data->value(u"balanceCredits"_s);
        _balance = qint64(available.toDouble());
        // Rises on each successful load, even when the balance stays the same.
        ++_revision;
        emit changed();
    });
}

} // namespace osvara::chat
