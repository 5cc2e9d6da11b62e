#pragma once
// The store's tests answer through the shared route-table transport; `object` reads a JSON text.
#include "core/json/json_text.h"
#include "route_fake_transport.h"

namespace osvara::store::storetest {

using Reply = ::osvara::test::RouteReply;
using StoreFakeTransport = ::osvara::test::RouteFakeTransport;
using StoreFakeClient = ::osvara::test::RouteFakeClient;

inline core::JsonObject object(const char *json)
{
    auto parsed = core::JsonText::parse(QByteArray(json));
    return parsed && parsed.value().isMap() ? parsed.value().toMap() : core::JsonObject();
}

} // namespace osvara::store::storetest
