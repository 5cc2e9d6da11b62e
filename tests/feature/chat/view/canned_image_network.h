#pragma once
// A network for view tests that answers every request with a PNG at once, so no test waits on DNS
// or sees a load fail: 400 by 100 when the address holds "wide", else 64 by 48.
#include <QNetworkAccessManager>

namespace osvara::test {

class CannedImageNetwork : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    int requests = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

} // namespace osvara::test
