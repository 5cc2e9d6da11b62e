/*
 * Holds the desktop entry file against the identity the running program gives itself. The file is
 * read into a map, DesktopIdentity is applied to the application names, and then the entry's
 * values must match either what Qt now reports or a fixed text. Last, a link built from the
 * declared scheme is passed through LaunchLink, which must not refuse it.
 */
#include "host/desktop_identity.h"
#include "host/launch_link.h"

#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::host::DesktopIdentity;

namespace {

QMap<QString, QString> desktopEntry()
{
    QMap<QString, QString> keys;
    QFile file(QStringLiteral(OSVARA_DESKTOP_ENTRY_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        // Group headers, blank lines and lines that start with '=' yield no key and are skipped.
        // Only the first '=' splits the line, so a value may contain more of them.
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

} // namespace

// The desktop groups the window under the entry and hands it links only when the names agree.
TEST(DesktopEntryTest, TheEntryNamesWhatTheProgramUses)
{
    const QMap<QString, QString> entry = desktopEntry();
    ASSERT_FALSE(entry.isEmpty()) << OSVARA_DESKTOP_ENTRY_FILE;
    // These names are static state of the whole process, so they are kept here and put back at the
    // end for the tests that follow.
    const QString oldName = QGuiApplication::applicationName();
    const QString oldOrganization = QGuiApplication::organizationName();
    DesktopIdentity::apply();
    EXPECT_EQ(QGuiApplication::desktopFileName(), u"osvara"_s);
    EXPECT_EQ(QFile(QStringLiteral(OSVARA_DESKTOP_ENTRY_FILE)).fileName().section(u'/', -1),
              QGuiApplication::desktopFileName() + u".desktop"_s);
    EXPECT_EQ(entry.value(u"StartupWMClass"_s), QGuiApplication::applicationName());
    EXPECT_EQ(entry.value(u"Name"_s), u"Osvara"_s);
    EXPECT_EQ(entry.value(u"Exec"_s), QGuiApplication::desktopFileName() + u" %u"_s);
    EXPECT_EQ(entry.value(u"Icon"_s), QGuiApplication::desktopFileName());
    EXPECT_EQ(entry.value(u"Terminal"_s), u"false"_s);
    EXPECT_EQ(entry.value(u"MimeType"_s), u"x-scheme-handler/"_s + DesktopIdentity::linkScheme() + u';');
    // A link of the declared scheme is one the program passes on.
    const auto launch = osvara::host::LaunchLink::fromArguments(
        {u"osvara"_s, DesktopIdentity::linkScheme() + u"://catalog/skills/notes"_s}, {});
    EXPECT_TRUE(launch.refusal.isEmpty()) << launch.refusal.toStdString();
    QGuiApplication::setApplicationName(oldName);
    QGuiApplication::setOrganizationName(oldOrganization);
}
