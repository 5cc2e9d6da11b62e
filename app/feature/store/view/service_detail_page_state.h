/*
 * Holds the finished texts and flags of one agent page as a plain value with no logic of its own.
 * ServiceDetailPageController hands it to QML through its read-only state property; the fields
 * have no notify signals, so bindings learn of a change through that property's stateChanged. The
 * header and ratings members are nested values and are compared along with the rest.
 */
#pragma once
// ServiceDetailPageState: everything the agent page draws, decided from the pack's detail state,
// its ratings and whether an acquisition runs.
#include "feature/store/view/ratings_section_value.h"
#include "feature/store/view/service_detail_header_value.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace osvara::store {

struct ServiceDetailPageState {
    // Q_GADGET leaves the access at private, so the public: after the properties is needed for
    // other C++ code to reach the fields.
    Q_GADGET
    QML_VALUE_TYPE(serviceDetailPageState)
    Q_PROPERTY(bool showSkeleton MEMBER showSkeleton)
    Q_PROPERTY(bool showError MEMBER showError)
    Q_PROPERTY(QString errorText MEMBER errorText)
    Q_PROPERTY(bool errorRetry MEMBER errorRetry)
    Q_PROPERTY(bool showContent MEMBER showContent)
    Q_PROPERTY(bool refreshing MEMBER refreshing)
    Q_PROPERTY(osvara::store::ServiceDetailHeaderValue header MEMBER header)
    Q_PROPERTY(QString ratingValue MEMBER ratingValue)
    Q_PROPERTY(QString ratingLabel MEMBER ratingLabel)
    Q_PROPERTY(bool ratingStar MEMBER ratingStar)
    Q_PROPERTY(QString installsValue MEMBER installsValue)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(bool hasExamples MEMBER hasExamples)
    Q_PROPERTY(QString exampleLabel MEMBER exampleLabel)
    Q_PROPERTY(bool examplesBusy MEMBER examplesBusy)
    Q_PROPERTY(bool examplesEnabled MEMBER examplesEnabled)
    Q_PROPERTY(QVariantList showcase MEMBER showcase)
    Q_PROPERTY(bool showConnections MEMBER showConnections)
    Q_PROPERTY(QString connectionsSubtitle MEMBER connectionsSubtitle)
    Q_PROPERTY(osvara::store::RatingsSectionValue ratings MEMBER ratings)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString version MEMBER version)
    Q_PROPERTY(QString availableUpdate MEMBER availableUpdate)
    Q_PROPERTY(QString creator MEMBER creator)
public:
    // By default skeleton, error and content are all off, so a fresh value asks for none of the
    // three.
    bool showSkeleton = false;
    bool showError = false;
    QString errorText;
    bool errorRetry = false;
    bool showContent = false;
    bool refreshing = false;
    ServiceDetailHeaderValue header;
    QString ratingValue;
    QString ratingLabel;
    bool ratingStar = false;
    QString installsValue;
    QString description;
    bool hasExamples = false;
    QString exampleLabel;
    bool examplesBusy = false;
    bool examplesEnabled = false;
    QVariantList showcase; // {prompt, mediaUrl, mediaType}
    bool showConnections = false;
    QString connectionsSubtitle;
    RatingsSectionValue ratings;
    QString category;
    QString version;
    QString availableUpdate;
    QString creator;

    // Compares field by field, so a new member counts without an edit here, provided its type has
    // an operator== too; QML sees it only with a Q_PROPERTY above.
    bool operator==(const ServiceDetailPageState &) const = default;
};

} // namespace osvara::store
