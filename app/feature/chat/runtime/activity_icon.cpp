/*
 * Maps each icon to a text spelled like its enumerator; the texts are written by hand, so renaming
 * an enumerator does not change the name that views and logs receive.
 */
#include "feature/chat/runtime/activity_icon.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString activityIconName(ActivityIcon icon)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new icon without a name. A value outside the enumeration leaves the switch and gives a
    // null text.
    switch (icon) {
    case ActivityIcon::document:
        return u"document"_s;
    case ActivityIcon::folder:
        return u"folder"_s;
    case ActivityIcon::magnifier:
        return u"magnifier"_s;
    case ActivityIcon::pencil:
        return u"pencil"_s;
    case ActivityIcon::command:
        return u"command"_s;
    case ActivityIcon::globe:
        return u"globe"_s;
    case ActivityIcon::stars:
        return u"stars"_s;
    case ActivityIcon::hammer:
        return u"hammer"_s;
    case ActivityIcon::checkCircle:
        return u"checkCircle"_s;
    case ActivityIcon::uploadCircle:
        return u"uploadCircle"_s;
    case ActivityIcon::paperPlane:
        return u"paperPlane"_s;
    case ActivityIcon::shieldCheck:
        return u"shieldCheck"_s;
    case ActivityIcon::circlingArrows:
        return u"circlingArrows"_s;
    case ActivityIcon::lightbulbFilled:
        return u"lightbulbFilled"_s;
    case ActivityIcon::book:
        return u"book"_s;
    }
    return {};
}

} // namespace osvara::chat
