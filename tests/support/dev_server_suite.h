#pragma once
// One stand-in backend for every test of a suite: it starts before the suite's first test and stops after
// its last, and each test begins on a backend that answered its reset (no scripted failures, held
// replies, grants or logged requests left from the test before).
#include "dev_server.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace osvara::test {

template <typename Base = ::testing::Test> class DevServerSuite : public Base {
public:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        delete server;
        server = new DevServer;
        ASSERT_TRUE(server->start()) << "the stand-in backend did not start";
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        Base::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_GT(server->port(), 0) << "the stand-in backend did not start";
        ASSERT_TRUE(server->post(QStringLiteral("/__control/reset")).value(QStringLiteral("ok")).toBool())
            << "the stand-in backend did not answer its reset";
    }

    static inline DevServer *server = nullptr;
};

} // namespace osvara::test
