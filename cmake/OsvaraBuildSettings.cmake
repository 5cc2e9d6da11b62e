# Build settings: values are supplied at configure time (-D... or a local, uncommitted
# cmake/OsvaraBuildSettings.local.cmake). Defaults point at the local stand-in backend.
include("${CMAKE_CURRENT_LIST_DIR}/OsvaraBuildSettings.local.cmake" OPTIONAL)

set(OSVARA_ENV_MODE "dev" CACHE STRING "Runtime environment: mock, dev, prod or testing")
set(OSVARA_HOST_PROD "http://127.0.0.1:48917" CACHE STRING "Production base address of the REST API and gateway")
set(OSVARA_HOST_DEV "http://127.0.0.1:48917" CACHE STRING "Development base address of the REST API and gateway")
set(OSVARA_TOKEN_KEY "qentToken" CACHE STRING "Keychain entry name of the access token")
set(OSVARA_CURRENT_USER_KEY "qentCurrentUs" CACHE STRING "Storage key of the cached signed-in user")
set(OSVARA_GOOGLE_SERVER_CLIENT_ID "" CACHE STRING "Google server client id")
set(OSVARA_GOOGLE_OAUTH_CLIENT_ID "" CACHE STRING "Google OAuth client id of the desktop application")
set(OSVARA_SENTRY_DSN "" CACHE STRING "Error-reporting DSN")
set(OSVARA_UPDATE_FEED_URL "" CACHE STRING "Address of the JSON update feed")
set(OSVARA_UPDATE_PUBLIC_KEY "" CACHE STRING "Ed25519 public key (base64) that signs update packages")
set(OSVARA_APPLE_SIGN_IN_ENABLED OFF CACHE BOOL "Offer the web flow of Sign in with Apple")
set(OSVARA_APPLE_SERVICE_ID "" CACHE STRING "Apple service id for the web sign-in flow")
