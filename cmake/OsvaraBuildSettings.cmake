# Build settings: values are supplied at configure time (-D... or a local, uncommitted
# cmake/OsvaraBuildSettings.local.cmake). Defaults point at the local stand-in backend.
include("${CMAKE_CURRENT_LIST_DIR}/OsvaraBuildSettings.local.cmake" OPTIONAL)

set(OSVARA_ENV_MODE "dev" CACHE STRING "Runtime environment: mock, dev, prod or testing")
# A prod build is a release build; every other mode is a development build, the only kind that reads
# OSVARA_HOST and OSVARA_ENV_MODE from the environment and plays the identity providers on loopback.
if(OSVARA_ENV_MODE STREQUAL "prod")
    set(OSVARA_DEVELOPMENT_BUILD OFF)
    set(_osvara_default_host "")
else()
    set(OSVARA_DEVELOPMENT_BUILD ON)
    set(_osvara_default_host "http://127.0.0.1:48917")
endif()
set(OSVARA_HOST_PROD "${_osvara_default_host}" CACHE STRING "Production base address of the REST API and gateway")
set(OSVARA_HOST_DEV "${_osvara_default_host}" CACHE STRING "Development base address of the REST API and gateway")
if(NOT OSVARA_DEVELOPMENT_BUILD AND NOT OSVARA_HOST_PROD MATCHES "^https://[^/]+")
    message(FATAL_ERROR "A release build (OSVARA_ENV_MODE=prod) needs OSVARA_HOST_PROD set to an https address")
endif()
set(OSVARA_TOKEN_KEY "qentToken" CACHE STRING "Keychain entry name of the access token")
set(OSVARA_CURRENT_USER_KEY "qentCurrentUs" CACHE STRING "Storage key of the cached signed-in user")
set(OSVARA_GOOGLE_SERVER_CLIENT_ID "" CACHE STRING "Google server client id")
set(OSVARA_GOOGLE_OAUTH_CLIENT_ID "" CACHE STRING "Google OAuth client id of the desktop application")
set(OSVARA_SENTRY_DSN "" CACHE STRING "Error-reporting DSN")
set(OSVARA_UPDATE_FEED_URL "" CACHE STRING "Address of the JSON update feed")
set(OSVARA_UPDATE_PUBLIC_KEY "" CACHE STRING "Ed25519 public key (base64) that signs update packages")
# The service's web host: opened notifications may lead to it over https, bare and with "www.".
set(OSVARA_WEB_HOST "osvara.app" CACHE STRING "Host name of the service's web site")
set(OSVARA_APPLE_SIGN_IN_ENABLED OFF CACHE BOOL "Offer the web flow of Sign in with Apple")
set(OSVARA_APPLE_SERVICE_ID "" CACHE STRING "Apple service id for the web sign-in flow")
# The support contacts listed by the contact support page; an empty value falls back to its default.
set(OSVARA_SUPPORT_EMAIL "support@osvara.app" CACHE STRING "Support e-mail address")
set(OSVARA_SUPPORT_PAGE_URL "https://osvara.app/support" CACHE STRING "HTTPS address of the support web page")
set(OSVARA_X_PROFILE_URL "https://x.com/osvaraapp" CACHE STRING "HTTPS address of the service's profile on X")
set(OSVARA_INSTAGRAM_PROFILE_URL "https://www.instagram.com/osvaraapp" CACHE STRING
    "HTTPS address of the service's profile on Instagram")
