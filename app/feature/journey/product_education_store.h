#pragma once
// ProductEducationStore: the signed-in user's lesson progress kept in key-value storage under
// "product_education_v1:" and the trimmed user id ("guest" without one), as the JSON text of the
// record. A value that is missing, blank or does not read as a record is no record.
#include "feature/journey/product_education_progress.h"

#include <QString>
#include <functional>
#include <optional>

namespace osvara::journey {

class ProductEducationStore {
public:
    struct Storage {
        std::function<std::optional<QString>(const QString &key)> read;
        std::function<void(const QString &key, const QString &value)> write;
        // The signed-in user's id; none without a user.
        std::function<std::optional<QString>()> userId;
        // The application's key-value storage (only while it is open) and the cached user.
        static Storage app();
    };

    explicit ProductEducationStore(Storage storage);

    // "product_education_v1:u42" for " u42 "; "product_education_v1:guest" for no or a blank id.
    static QString keyFor(const std::optional<QString> &userId);
    // The key of the user signed in now.
    QString key() const;
    std::optional<ProductEducationProgress> read(const QString &key) const;
    void write(const QString &key, const ProductEducationProgress &progress) const;

private:
    Storage _storage;
};

} // namespace osvara::journey
