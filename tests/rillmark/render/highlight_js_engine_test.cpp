#include "render/highlight_js_engine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

HighlightJsEngine &bundled()
{
    static HighlightJsEngine shared(std::chrono::seconds(30));
    return shared;
}

struct TokenCase {
    const char *language;
    const char16_t *code;
    const char16_t *token;
    const char *scope; // innermost scope of the token's run
};

class HighlightTokens : public ::testing::TestWithParam<TokenCase> {};

// The scopes that the theme colours land on the tokens one expects.
TEST_P(HighlightTokens, MarksTheTokenWithItsScope)
{
    const TokenCase c = GetParam();
    const QString code = QString::fromUtf16(c.code);
    const auto result = bundled().highlight(code, QString::fromLatin1(c.language));
    ASSERT_TRUE(std::holds_alternative<HighlightSpans>(result)) << c.language;
    const QString token = QString::fromUtf16(c.token);
    bool found = false;
    for (const HighlightSpan &s : std::get<HighlightSpans>(result))
        found = found || (code.mid(s.start, s.length) == token && s.scopes.last() == QLatin1String(c.scope));
    EXPECT_TRUE(found) << c.language << ": " << token.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, HighlightTokens,
    ::testing::Values(TokenCase{"python", u"def f(x):\n    return None  # done", u"def", "keyword"},
                      TokenCase{"python", u"def f(x):\n    return None  # done", u"# done", "comment"},
                      TokenCase{"python", u"def f(x):\n    return None  # done", u"f", "title.function_"},
                      TokenCase{"py", u"s = '''a\nb'''", u"'''a\nb'''", "string"},
                      TokenCase{"javascript", u"const n = 42; // x", u"42", "number"},
                      TokenCase{"ts", u"let a: string = `t`", u"string", "built_in"},
                      TokenCase{"c", u"/* c */ int main(void) {}", u"/* c */", "comment"},
                      TokenCase{"cpp", u"auto p = nullptr;", u"nullptr", "literal"},
                      TokenCase{"java", u"public class Foo {}", u"Foo", "title.class_"},
                      TokenCase{"kotlin", u"fun main() = println(\"x\")", u"\"x\"", "string"},
                      TokenCase{"swift", u"let x: Int = nil", u"nil", "literal"},
                      TokenCase{"go", u"func main() { fmt.Println(len(a)) }", u"len", "built_in"},
                      TokenCase{"rust", u"fn main() { println!(\"x\"); }", u"println!", "built_in"},
                      TokenCase{"bash", u"echo $HOME # home", u"$HOME", "variable"},
                      TokenCase{"json", u"{\"key\": true}", u"\"key\"", "attr"},
                      TokenCase{"yml", u"name: app\n# c", u"# c", "comment"},
                      TokenCase{"html", u"<div class=\"a\">x</div>", u"div", "name"},
                      TokenCase{"css", u".box { color: red; }", u"color", "attribute"},
                      TokenCase{"sql", u"SELECT * FROM t -- all", u"SELECT", "keyword"}));

TEST(HighlightJsEngine, UnknownLanguageIsNotGuessed)
{
    EXPECT_EQ(std::get<HighlightFailure>(bundled().highlight(u"def f(): pass"_s, u"klingon"_s)),
              HighlightFailure::UnknownLanguage);
    EXPECT_EQ(std::get<HighlightFailure>(bundled().highlight(u"x"_s, QString())),
              HighlightFailure::UnknownLanguage);
}

TEST(HighlightJsEngine, EmptyCodeGivesNoRuns)
{
    const auto result = bundled().highlight(QString(), u"python"_s);
    ASSERT_TRUE(std::holds_alternative<HighlightSpans>(result));
    EXPECT_TRUE(std::get<HighlightSpans>(result).isEmpty());
}

struct FailureCase {
    const char *name;
    const char16_t *script;
    HighlightFailure failure;
};

class HighlightFailures : public ::testing::TestWithParam<FailureCase> {};

// A script that throws, never ends, returns markup that is not the code, or does not load: the
// engine says why, and the next call still works.
TEST_P(HighlightFailures, FailsAndRecovers)
{
    const QString script = QString::fromUtf16(GetParam().script) +
                           u"\nvar calls = 0; function osvaraHighlight(code, language) { calls += 1; "
                           "if (calls === 1) return misbehave(code); return code; }"_s;
    HighlightJsEngine engine(std::chrono::milliseconds(200), script);
    const auto first = engine.highlight(u"abc"_s, u"python"_s);
    ASSERT_TRUE(std::holds_alternative<HighlightFailure>(first));
    EXPECT_EQ(std::get<HighlightFailure>(first), GetParam().failure);
    const auto second = engine.highlight(u"abc"_s, u"python"_s);
    ASSERT_TRUE(std::holds_alternative<HighlightSpans>(second));
    EXPECT_TRUE(std::get<HighlightSpans>(second).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HighlightFailures,
    ::testing::Values(
        FailureCase{"throws", u"function misbehave(code) { throw new Error('boom'); }",
                    HighlightFailure::ScriptError},
        FailureCase{"endless", u"function misbehave(code) { for (;;) {} }", HighlightFailure::TimedOut},
        FailureCase{"foreign markup", u"function misbehave(code) { return '<img src=x>' + code; }",
                    HighlightFailure::BadOutput},
        FailureCase{"other text", u"function misbehave(code) { return code + code; }",
                    HighlightFailure::BadOutput},
        FailureCase{"not text", u"function misbehave(code) { return 42; }", HighlightFailure::BadOutput}),
    [](const auto &param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(HighlightJsEngine, ScriptThatDoesNotLoadFailsEveryCall)
{
    HighlightJsEngine engine(std::chrono::milliseconds(200), u"this is not javascript ("_s);
    EXPECT_FALSE(engine.loaded());
    EXPECT_EQ(std::get<HighlightFailure>(engine.highlight(u"x"_s, u"python"_s)),
              HighlightFailure::ScriptError);
}

} // namespace
