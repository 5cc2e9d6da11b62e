/*
 * Carries one finished picture of the page from the controller to QML as a plain value. The
 * controller exposes it through its state property, whose single stateChanged signal stands for
 * all fields, so the fields have no signals of their own. There is no logic here: what QML reads
 * has been decided before.
 */
#pragma once
// CreatorPromptDetailState: everything a creator's skill page draws, decided from the skill's
// record, the user's ownership, the versions and the running request.
#include "feature/store/view/ratings_section_value.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace osvara::store {

struct CreatorPromptDetailState {
    // Q_GADGET ends in private access, so the members need the public label further down; without
    // it the controller could not fill them.
    Q_GADGET
    QML_VALUE_TYPE(creatorPromptDetailState)
    Q_PROPERTY(bool showSkeleton MEMBER showSkeleton)
    Q_PROPERTY(bool showErrorOnly MEMBER showErrorOnly)
    Q_PROPERTY(bool showContent MEMBER showContent)
    Q_PROPERTY(bool refreshing MEMBER refreshing)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString logoUrl MEMBER logoUrl)
    Q_PROPERTY(QString initials MEMBER initials)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString mainLabel MEMBER mainLabel)
    Q_PROPERTY(bool mainEnabled MEMBER mainEnabled)
    Q_PROPERTY(bool showUpdate MEMBER showUpdate)
    Q_PROPERTY(QString updateLabel MEMBER updateLabel)
    Q_PROPERTY(bool updateEnabled MEMBER updateEnabled)
    Q_PROPERTY(QString errorLine MEMBER errorLine)
    Q_PROPERTY(QString ratingValue MEMBER ratingValue)
    Q_PROPERTY(QString ratingLabel MEMBER ratingLabel)
    Q_PROPERTY(bool ratingStar MEMBER ratingStar)
    Q_PROPERTY(QString ownersValue MEMBER ownersValue)
    Q_PROPERTY(bool hasExamples MEMBER hasExamples)
    Q_PROPERTY(QString exampleLabel MEMBER exampleLabel)
    Q_PROPERTY(bool examplesEnabled MEMBER examplesEnabled)
    Q_PROPERTY(bool examplesBusy MEMBER examplesBusy)
    Q_PROPERTY(QVariantList showcase MEMBER showcase)
    Q_PROPERTY(osvara::store::RatingsSectionValue ratings MEMBER ratings)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString version MEMBER version)
    Q_PROPERTY(QString creator MEMBER creator)
public:
    // A default value turns on none of these three views, so whoever fills it has to pick.
    bool showSkeleton = false;
    bool showErrorOnly = false;
    bool showContent = false;
    bool refreshing = false;
    QString title;
    QString summary;
    QString logoUrl;
    QString initials;
    QString description;
    QString mainLabel;
    bool mainEnabled = false;
    bool showUpdate = false;
    QString updateLabel;
    bool updateEnabled = false;
    QString errorLine;
    QString ratingValue;
    QString ratingLabel;
    bool ratingStar = false;
    QString ownersValue;
    bool hasExamples = false;
    QString exampleLabel;
    bool examplesEnabled = false;
    bool examplesBusy = false;
    QVariantList showcase;
    RatingsSectionValue ratings;
    QString category;
    QString version;
    QString creator;

    // Compares member by member, so a new field counts without a change here. Its type needs a
    // usable operator==, RatingsSectionValue included; otherwise this operator is deleted and
    // comparisons stop compiling.
    bool operator==(const CreatorPromptDetailState &) const = default;
};

} // namespace osvara::store
