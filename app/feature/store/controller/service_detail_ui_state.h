#pragma once
// ServiceDetailUiState: one agent detail controller's state: the pack shown, its loading and error,
// the action in flight, whether the pack changed on the server, and the operation followed.
#include "feature/store/model/saas_pack_operation.h"
#include "feature/store/model/service_pack.h"

#include <optional>

namespace osvara::store {

struct ServiceDetailUiState {
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<ServicePack> pack;
    // "sync", "toggle", "update", "retry", "provider:<id>" or "auth:<session>".
    std::optional<QString> busyKey;
    bool didMutate = false;
    std::optional<SaasPackOperation> operation;

    // Each given field replaces its value; an optional field given as none clears it.
    struct Changes {
        std::optional<bool> isLoading = {};
        std::optional<std::optional<QString>> errorMessage = {};
        std::optional<std::optional<ServicePack>> pack = {};
        std::optional<std::optional<QString>> busyKey = {};
        std::optional<bool> didMutate = {};
        std::optional<std::optional<SaasPackOperation>> operation = {};
    };
    ServiceDetailUiState copyWith(const Changes &changes) const
    {
        ServiceDetailUiState next = *this;
        if (changes.isLoading)
            next.isLoading = *changes.isLoading;
        if (changes.errorMessage)
            next.errorMessage = *changes.errorMessage;
        if (changes.pack)
            next.pack = *changes.pack;
        if (changes.busyKey)
            next.busyKey = *changes.busyKey;
        if (changes.didMutate)
            next.didMutate = *changes.didMutate;
        if (changes.operation)
            next.operation = *changes.operation;
        return next;
    }
};

} // namespace osvara::store
