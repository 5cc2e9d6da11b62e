#pragma once
// A signed-in user on a private stand-in backend, and the services a connected chat controller needs.
#include "core/http/http_client.h"
#include "core/logging/qent_logger.h"
#include "core/storage/qent_storage.h"
#include "dev_server.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/chat_controller.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace osvara::chat::test_support {

class ConnectedControllerFixture : public ::testing::Test {
protected:
    explicit ConnectedControllerFixture(QString email) : _email(std::move(email)) {}

    void SetUp() override
    {
        using namespace Qt::StringLiterals;
        // qputenv changes the whole process and nothing here restores it, so the value outlives
        // the test.
        qputenv("OSVARA_ASSISTANT_STEP_MS", "30");
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        ASSERT_TRUE(server.start());
        const QJsonObject s = server.post(u"/__control/auth/session"_s, {{u"email"_s, _email}});
        token = s.value(u"accessToken"_s).toString();
        // The token may stand at the top level of the reply or inside "data"; the nested place is
        // read only when the first gives an empty string.
        if (token.isEmpty())
            token = s.value(u"data"_s).toObject().value(u"accessToken"_s).toString();
        client = std::make_shared<core::HttpClient>();
        client->setBaseUrl(server.url().toString());
        service = std::make_shared<MessageNetworkService>(core::QentLogger::load(u"MessageService"_s),
                                                          std::make_shared<MessageNetworkRepository>(client));
    }

    // The result holds raw pointers into this fixture, so a controller built from it must go
    // before the fixture's members do.
    ChatController::Services services()
    {
        using namespace Qt::StringLiterals;
        ChatController::Services s;
        s.messages = service.get();
        s.socket = &socket;
        s.previews = &AttachmentPreviewCoordinator::instance();
        s.address = server.url().toString();
        // Reads the member at each call, so a token changed later is picked up without building
        // the services again.
        s.token = [this] { return std::optional<QString>(token); };
        s.refreshToken = [] { return core::Future<std::optional<QString>>::ready(std::nullopt); };
        s.deviceId = [] { return std::optional<QString>(u"device-1"_s); };
        s.userId = [] { return u"user-1"_s; };
        return s;
    }

    QString _email;
    QTemporaryDir _dir;
    test::DevServer server;
    QString token;
    std::shared_ptr<core::HttpClient> client;
    std::shared_ptr<MessageNetworkService> service;
    session::ClientSocketService socket;
};

} // namespace osvara::chat::test_support
