/*
 * Exports marked symbols while the App library builds, imports them elsewhere.
 */
#pragma once
#include <QtGlobal>

#if defined(OSVARA_APP_LIBRARY)
#define OSVARA_APP_EXPORT Q_DECL_EXPORT
#else
#define OSVARA_APP_EXPORT Q_DECL_IMPORT
#endif
