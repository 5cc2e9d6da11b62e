#pragma once
// CreatorPromptDetailController: a creator's skill page. It loads the skill's details and the
// user's ownership side by side, then the own review and the versions of an owned skill; it claims
// or buys the skill (a priced one after the purchase sheet's answer), turns it on or off, moves it
// to the latest version, saves or deletes the user's review and tries an example in a new
// conversation. Every id enters its path as one encoded segment: a refused id fails unsent. Once
// closed, late answers change nothing. UI thread only.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "core/http/http_client.h"
#include "core/json/json_value.h"
#include "feature/store/view/creator_prompt_detail_state.h"
#include "feature/store/view/prompt_carousel_controller.h"
#include "feature/store/view/purchase_sheet_value.h"
#include "feature/store/view/rating_sheet_controller.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace osvara::store {

class CreatorPromptDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route")
    Q_PROPERTY(osvara::store::CreatorPromptDetailState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::store::PromptCarouselController *examples READ examples CONSTANT FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion CONSTANT FINAL)
    Q_PROPERTY(
        osvara::store::RatingSheetController *ratingSheet READ ratingSheet NOTIFY ratingSheetChanged FINAL)
public:
    struct Services {
        std::shared_ptr<core::HttpClient> client;
        core::Scheduler *scheduler = nullptr;
        bool reducedMotion = false;
        // Shows Work for a new conversation.
        std::function<void()> openWork;
        // Sends the first message of a new conversation with its metadata.
        std::function<void(const QString &text, const QJsonObject &metadata)> sendMessage;
        std::function<void()> lightHaptic; // may be empty
        bool releasedByView = false;       // the view's release() deletes the controller
    };

    // initialPrompt: the record the opener already had, or none.
    CreatorPromptDetailController(Services services, QString promptId,
                                  std::optional<core::JsonObject> initialPrompt = std::nullopt,
                                  QObject *parent = nullptr);
    ~CreatorPromptDetailController() override;

    const CreatorPromptDetailState &state() const { return _view; }
    PromptCarouselController *examples() { return &_examples; }
    bool reducedMotion() const { return _services.reducedMotion; }
    RatingSheetController *ratingSheet() const { return _ratingSheet.data(); }
    const QString &promptId() const { return _id; }

    bool owned() const { return _owned; }
    bool enabled() const { return _enabled; }
    bool busy() const { return _busy; }
    bool checkingAccess() const { return _checkingAccess; }
    bool accessCheckFailed() const { return _accessCheckFailed; }
    const std::optional<QString> &error() const { return _error; }
    bool didMutate() const { return _didMutate; }

    // Loads the details, the ownership and, for an owned skill, the review and the versions.
    core::Future<core::Done> load();
    Q_INVOKABLE void reload() { static_cast<void>(load()); }
    Q_INVOKABLE void mainPressed();
    Q_INVOKABLE void updatePressed();
    // An example's or a showcase item's action with its prompt.
    Q_INVOKABLE void exampleAction(const QString &prompt);
    Q_INVOKABLE void purchaseAnswered(bool confirmed);
    Q_INVOKABLE void rate();
    Q_INVOKABLE void ratingAnswered(bool saved);
    Q_INVOKABLE void deleteReview();
    // The back button: whether the skill changed on the server; the page is closed.
    Q_INVOKABLE bool back();
    Q_INVOKABLE void close();
    Q_INVOKABLE void release();

signals:
    void stateChanged();
    void ratingSheetChanged();
    void purchaseRequested(const osvara::store::PurchaseSheetValue &sheet);

private:
    struct Reply {
        bool ok = false;
        int status = 0;
        core::JsonValue body;
        QString message; // the error body's "message" as text
    };
    struct Ownership {
        bool failed = false;
        std::optional<core::JsonObject> row;
    };
    core::Future<Reply> send(const QByteArray &method, const QString &prefix, const QStringList &segments,
                             const std::optional<QJsonObject> &body = std::nullopt);
    core::Future<Ownership> fetchOwnership();
    core::Future<core::Done> loadVersions();
    core::Future<core::Done> loadMyReview();
    core::Future<core::Done> loadOwnedExtras();
    void applyRow(const std::optional<core::JsonObject> &row);
    void acquire();
    void sendAcquire();
    void toggleEnabled();
    void updateSkill();
    void use(const QString &text);
    void refresh();

    Services _services;
    QString _id;
    PromptCarouselController _examples;
    CreatorPromptDetailState _view;
    std::optional<QStringList> _lastPrompts;
    QPointer<RatingSheetController> _ratingSheet;

    std::optional<core::JsonObject> _prompt;
    bool _owned = false;
    bool _enabled = false;
    std::optional<QString> _pinnedVersion;
    std::optional<QString> _deliveryVersion;
    std::optional<QString> _latestVersion;
    bool _checkingAccess = true;
    bool _accessCheckFailed = false;
    bool _refreshing = true;
    bool _busy = false;
    std::optional<QString> _error;
    std::optional<core::JsonObject> _myReview;
    bool _awaitingPurchase = false;
    bool _closed = false;
    bool _didMutate = false;
};

} // namespace osvara::store
