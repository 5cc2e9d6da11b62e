#pragma once
// What a skill's logo shows: its image only for an http(s) address, otherwise (and while the
// image fails) the upper-case first letters of the title's first two words, or "P".
#include <QString>

namespace osvara::store {

// The first character (a whole user-perceived one) of each of the trimmed title's first two
// words, upper-cased and joined; "P" when the title has no word.
QString promptLogoInitials(const QString &title);
// The address starts with "https://" or "http://".
bool promptLogoLoadsImage(const QString &logoUrl);

} // namespace osvara::store
