/*
 * Limits glibc's malloc to one arena through mallopt, unless the environment already sets a limit,
 * which then stands.
 */
#include "host/allocator_defaults.h"

#include <QByteArray>
#include <QtGlobal>
#include <malloc.h>

namespace osvara::host {

bool AllocatorDefaults::apply()
{
    if (!qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX") || qgetenv("GLIBC_TUNABLES").contains("arena_max"))
        return true;
    return mallopt(M_ARENA_MAX, arenas) == 1;
}

} // namespace osvara::host
