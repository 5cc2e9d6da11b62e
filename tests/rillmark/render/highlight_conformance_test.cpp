// Our bundled highlight.js in Qt's JavaScript engine gives exactly the HTML of the same library under
// Node, for every claimed language, on realistic code and through the aliases people write.
#include "render/highlight_js_engine.h"
#include "render/highlight_markup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

struct Fixture {
    const char *language; // as written after the fence
    const char *file;
};

// Every claimed language, each with a fixture, then aliases over the same fixtures.
constexpr Fixture kFixtures[] = {
    {"python", "python.py"},
    {"javascript", "javascript.js"},
    {"typescript", "typescript.ts"},
    {"c", "c.c"},
    {"cpp", "cpp.cpp"},
    {"java", "java.java"},
    {"kotlin", "kotlin.kt"},
    {"swift", "swift.swift"},
    {"go", "go.go"},
    {"rust", "rust.rs"},
    {"bash", "bash.sh"},
    {"shell", "shell.console"},
    {"json", "json.json"},
    {"yaml", "yaml.yaml"},
    {"xml", "xml.html"},
    {"css", "css.css"},
    {"sql", "sql.sql"},
    {"py", "python.py"},
    {"js", "javascript.js"},
    {"ts", "typescript.ts"},
    {"c++", "cpp.cpp"},
    {"h", "c.c"},
    {"kt", "kotlin.kt"},
    {"golang", "go.go"},
    {"rs", "rust.rs"},
    {"sh", "bash.sh"},
    {"zsh", "bash.sh"},
    {"console", "shell.console"},
    {"yml", "yaml.yaml"},
    {"html", "xml.html"},
    {"Python", "python.py"},
};

QString fixturePath(const Fixture &f)
{
    return QStringLiteral(RILLMARK_HIGHLIGHT_FIXTURES) + u'/' + QString::fromLatin1(f.file);
}

QString readFixture(const Fixture &f)
{
    QFile file(fixturePath(f));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.file;
    return QString::fromUtf8(file.readAll());
}

// highlight.js under Node for one fixture (ctest runs every case in a process of its own).
QJsonValue nodeOutput(const Fixture &f)
{
    QProcess node;
    node.start(QStringLiteral(RILLMARK_NODE),
               {QStringLiteral(RILLMARK_HIGHLIGHT_REFERENCE), QStringLiteral(RILLMARK_HIGHLIGHT_DIR),
                QString::fromLatin1(f.language), fixturePath(f)});
    node.waitForFinished(60000);
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const QJsonArray output = QJsonDocument::fromJson(node.readAllStandardOutput()).array();
    EXPECT_EQ(output.size(), 1);
    return output.at(0);
}

HighlightJsEngine &engine()
{
    static HighlightJsEngine shared(std::chrono::seconds(30));
    return shared;
}

class HighlightConformance : public ::testing::TestWithParam<size_t> {};

TEST_P(HighlightConformance, SameHtmlAsHighlightJsUnderNode)
{
    const Fixture &f = kFixtures[GetParam()];
    ASSERT_TRUE(engine().loaded());
    const QJsonValue expected = nodeOutput(f);
    ASSERT_TRUE(expected.isString()) << f.language << ": Node does not know the language";
    const QString code = readFixture(f);
    const auto html = engine().highlightHtml(code, QString::fromLatin1(f.language));
    ASSERT_TRUE(std::holds_alternative<QString>(html))
        << f.language << ": failed with " << int(std::get<HighlightFailure>(html));
    EXPECT_EQ(std::get<QString>(html).toStdString(), expected.toString().toStdString()) << f.language;
    // What the view draws reads back from it, with a good share of the code in runs.
    const auto spans = parseHighlightHtml(std::get<QString>(html), code);
    ASSERT_TRUE(spans) << f.language;
    EXPECT_GE(spans->size(), 10) << f.language;
}

INSTANTIATE_TEST_SUITE_P(Languages, HighlightConformance, ::testing::Range<size_t>(0, std::size(kFixtures)),
                         [](const ::testing::TestParamInfo<size_t> &param) {
                             std::string name = kFixtures[param.param].language;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + "_" + std::to_string(param.param);
                         });

} // namespace
