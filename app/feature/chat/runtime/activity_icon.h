#pragma once
// The icons the chat runtime puts into its state, named by what they show; views map them onto
// the toolkit's icon set.
#include <QString>
#include <optional>

namespace osvara::chat {

enum class ActivityIcon {
    document,        // a page with lines of text
    folder,          // a folder
    magnifier,       // a magnifying glass
    pencil,          // a pencil
    command,         // the command key symbol
    globe,           // a globe
    stars,           // a cluster of small stars: generic work
    hammer,          // a hammer
    checkCircle,     // a check mark in a circle
    uploadCircle,    // an upward arrow in a circle
    paperPlane,      // a paper plane
    shieldCheck,     // a filled shield with a check mark: approvals
    circlingArrows,  // two arrows chasing each other: preparation, compaction, reconnecting
    lightbulbFilled, // a filled light bulb: a message sent, the assistant is at work
    book,            // an open book: reading files
};

// A stable lower-camel name ("shieldCheck") for views and logs.
QString activityIconName(ActivityIcon icon);

} // namespace osvara::chat
