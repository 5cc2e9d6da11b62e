#pragma once
// StripLayout and StripArrangement: which bubble an attachment strip sits in, and what it shows.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat::StripLayout {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    Standard,       // an assistant's attachments
    UserStandalone, // a user's attachments without text
    UserCaptioned,  // a user's attachments above the text
};
Q_ENUM_NS(Value)
} // namespace osvara::chat::StripLayout

namespace osvara::chat::StripArrangement {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    None,
    Single, // one attachment shown large
    Bundle, // a mosaic, audio cards and file rows
};
Q_ENUM_NS(Value)
} // namespace osvara::chat::StripArrangement
