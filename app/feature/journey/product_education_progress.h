#pragma once
// ProductEducationProgress: the user's progress through the lessons as "/users/product-education"
// carries it, read leniently, written in one fixed form, and merged from two sides.
#include "core/education/product_education.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::journey {

// One PATCH of "/users/product-education": an action with its lesson or tip id (empty: none).
struct ProductEducationStep {
    QString action;
    QString lessonId;
    QString tipId;
    bool operator==(const ProductEducationStep &) const = default;
};

struct ProductEducationProgress {
    int version = 1;
    QString status = QStringLiteral("not_started"); // "not_started", "in_progress", "completed", "skipped"
    QStringList completedLessonIds;                 // each a set in insertion order
    QStringList dismissedLessonIds;
    QStringList acknowledgedTipIds;
    std::optional<QString> lastLessonId;

    // None when "version" is present and not a number; every other field has its default.
    static std::optional<ProductEducationProgress> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The record as compact JSON text with its keys in the record's own order: "version",
    // "status", the three sets, then "lastLessonId" when set (a JSON object sorts its keys).
    QByteArray toJsonText() const;
    bool isComplete(core::EducationLesson lesson) const;
    bool isDismissed(core::EducationLesson lesson) const;
    // Every lesson is in the completed set.
    bool allComplete() const;
    // The sets of the server followed by the local ids they lack; the status as both sides and
    // the completed set decide; the local last lesson before the server's; version 1.
    static ProductEducationProgress merge(const ProductEducationProgress &local,
                                          const ProductEducationProgress &server);

    // The steps that bring the server's record up to this merged one, in the order they are
    // sent: the completed lessons it lacks, then the tips, then the dismissed lessons; then
    // "skip" when this one is skipped and the server's is not, else "complete" when this one is
    // completed and the server's is not.
    QList<ProductEducationStep> stepsMissingFrom(const ProductEducationProgress &server) const;

    bool operator==(const ProductEducationProgress &) const = default;
};

} // namespace osvara::journey
