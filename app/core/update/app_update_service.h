#pragma once
// AppUpdateService: fetches the update policy with a client of its own (20 s time-outs, no
// credentials, no device headers). Never fails towards its caller: a failure is a warning and none.
#include "core/async/future.h"
#include "core/http/http_client.h"
#include "core/logging/qent_logger.h"
#include "core/update/app_update_policy.h"

#include <memory>
#include <optional>

namespace osvara::core {

class AppUpdateService {
public:
    // A client on Constant::host(); tests may pass their own.
    explicit AppUpdateService(std::shared_ptr<HttpClient> client = {});

    Future<std::optional<AppUpdatePolicy>> fetchPolicy(const QString &currentVersion);

    HttpClient &client() { return *_client; }

    // The policy a reply body stands for, or none; an error text when the body cannot be read.
    static Expected<std::optional<AppUpdatePolicy>, QString> readPolicy(const HttpResponse &response);

private:
    std::shared_ptr<HttpClient> _client;
    QentLogger _log;
};

} // namespace osvara::core
