#include "render/code_highlighter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

struct HighlightCase {
    const char *language;
    const char16_t *code;
    const char16_t *token;
    const char *className;
};

class CodeHighlighterCases : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(CodeHighlighterCases, MarksTheTokenWithItsClass)
{
    const HighlightCase c = GetParam();
    const QString code = QString::fromUtf16(c.code);
    const auto spans = CodeHighlighter::highlight(code, QString::fromLatin1(c.language));
    ASSERT_TRUE(spans);
    const QString token = QString::fromUtf16(c.token);
    bool found = false;
    for (const HighlightSpan &s : *spans)
        found = found || (code.mid(s.start, s.length) == token && s.className == QLatin1String(c.className));
    EXPECT_TRUE(found) << c.language << ": " << token.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, CodeHighlighterCases, ::testing::Values(
    HighlightCase{"python", u"def f(x):\n    return None  # done", u"def", "keyword"},
    HighlightCase{"python", u"def f(x):\n    return None  # done", u"# done", "comment"},
    HighlightCase{"py", u"s = '''a\nb'''", u"'''a\nb'''", "string"},
    HighlightCase{"javascript", u"const n = 42; // x", u"42", "number"},
    HighlightCase{"ts", u"let a: string = `t`", u"string", "type"},
    HighlightCase{"c", u"/* c */ int main(void) {}", u"/* c */", "comment"},
    HighlightCase{"cpp", u"auto p = nullptr;", u"nullptr", "literal"},
    HighlightCase{"java", u"public class Foo {}", u"Foo", "title"},
    HighlightCase{"kotlin", u"fun main() = println(\"x\")", u"\"x\"", "string"},
    HighlightCase{"swift", u"let x: Int = nil", u"nil", "literal"},
    HighlightCase{"go", u"func main() { fmt.Println(len(a)) }", u"len", "built_in"},
    HighlightCase{"rust", u"fn main() { println!(\"x\"); }", u"println!", "built_in"},
    HighlightCase{"bash", u"echo $HOME # home", u"$HOME", "variable"},
    HighlightCase{"json", u"{\"key\": true}", u"\"key\"", "attr"},
    HighlightCase{"yaml", u"name: app\n# c", u"name", "attr"},
    HighlightCase{"html", u"<div class=\"a\">x</div>", u"div", "name"},
    HighlightCase{"css", u".box { color: red; }", u"color", "attribute"},
    HighlightCase{"sql", u"SELECT * FROM t -- all", u"SELECT", "keyword"}));

TEST(CodeHighlighter, UnknownLanguageGivesPlainEscapedText)
{
    EXPECT_FALSE(CodeHighlighter::highlight(u"x"_s, u"klingon"_s));
    EXPECT_EQ(CodeHighlighter::toHtml(u"a<b"_s, u"klingon"_s, SyntaxTheme::atomOneDark()), u"a&lt;b"_s);
}

TEST(SyntaxTheme, RootGivesBackgroundAndColourWithoutOverrides)
{
    const SyntaxTheme t = SyntaxTheme::atomOneDark();
    EXPECT_EQ(t.effectiveBackground(Qt::white), QColor(0x28, 0x2C, 0x34));
    EXPECT_EQ(t.effectiveDefaultColor(Qt::white), QColor(0xAB, 0xB2, 0xBF));
}

} // namespace
