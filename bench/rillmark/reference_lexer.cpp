/*
 * Colours source code with one hand-written scanner steered by a table of word lists and flags per
 * language. A language name is first reduced to a table key, directly or through an alias; the
 * scanner then walks the text once and returns class-named spans, and toHtml joins those spans
 * with a theme's styles into escaped HTML. The spans come out in text order without overlaps, and
 * toHtml depends on that when it copies the gaps between them. Both tables are built on first use
 * and stay constant afterwards. An unknown language gives no spans, and toHtml then returns the
 * plain escaped text.
 */
#include "reference_lexer.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace rillmark_reference {
using rillmark::SyntaxTheme;
using rillmark::SyntaxStyle;
namespace {

// What the scanner needs to know about a language. A feature left at its default is off, apart
// from `quotes`, which starts with both quote characters; a language that uses ' for something
// else has to replace it.
struct Language {
    QSet<QString> keywords;
    QSet<QString> literals;
    QSet<QString> builtIns;
    QSet<QString> types;
    QSet<QString> titleAfter; // keywords whose next name is a title (def, class, fn)
    QStringList lineComments;
    QList<std::pair<QString, QString>> blockComments;
    QString quotes = u"\"'"_s;
    bool tripleQuotes = false;
    // Words are lowered before lookup when this is set, so the word lists of such a language must
    // be written in lower case.
    bool caseInsensitive = false;
    bool dollarVariables = false; // bash: $NAME
    bool jsonKeys = false;        // a string before ':' is an attribute
    bool yamlKeys = false;
    bool markup = false;
    bool css = false;
    bool decorators = false; // @name is meta
};

// Splits at spaces into a set, so a repeated word does no harm. The lists are made of adjacent
// literals that the compiler joins, so a piece that continues on the next line needs its trailing
// space; without it `for` and `from` would become `forfrom`.
QSet<QString> words(const char16_t *list)
{
    QSet<QString> out;
    for (const QString &w : QString::fromUtf16(list).split(u' ', Qt::SkipEmptyParts))
        out.insert(w);
    return out;
}

// Built once, on the first call. The keys are the canonical names that aliases() points to.
// Related languages start as a copy of a finished one, so a change made to the base after that
// copy does not reach them.
const QHash<QString, Language> &languages()
{
    static const QHash<QString, Language> table = [] {
        QHash<QString, Language> t;
        const QStringList cLike = {u"//"_s};
        const QList<std::pair<QString, QString>> cBlock = {{u"/*"_s, u"*/"_s}};
        Language python;
        python.keywords = words(u"and as assert async await break class continue def del elif else except finally for "
                                u"from global if import in is lambda nonlocal not or pass raise return try while "
                                u"with yield match case");
        python.literals = words(u"True False None");
        python.builtIns = words(u"print len range int str float list dict set tuple open super isinstance "
                                u"enumerate zip map filter sorted sum min max abs any all type object self");
        python.titleAfter = words(u"def class");
        python.lineComments = {u"#"_s};
        python.tripleQuotes = true;
        python.decorators = true;
        t.insert(u"python"_s, python);

        Language js;
        js.keywords = words(u"var let const function return if else for while do switch case break continue new "
                            u"delete typeof instanceof in of class extends super this import export from default "
                            u"try catch finally throw async await yield static get set void");
        js.literals = words(u"true false null undefined NaN Infinity");
        js.builtIns = words(u"console window document Math JSON Promise Array Object String Number Boolean Map "
                            u"Set Date Error RegExp Symbol require module");
        js.titleAfter = words(u"function class");
        js.lineComments = cLike;
        js.blockComments = cBlock;
        // The backtick matters beyond opening a string: string() lets a backtick string run over
        // line ends, while the other quotes stop there.
        js.quotes = u"\"'`"_s;
        t.insert(u"javascript"_s, js);

        // Adds to the JavaScript lists with `+=`. `void` ends up among both the keywords and the
        // types, and run() looks at keywords first, so it is marked as a keyword.
        Language ts = js;
        ts.keywords += words(u"interface type enum implements namespace declare abstract public private "
                             u"protected readonly keyof as is");
        ts.types = words(u"string number boolean any unknown never void object");
        ts.titleAfter += words(u"interface enum");
        ts.decorators = true;
        t.insert(u"typescript"_s, ts);

        Language c;
        c.keywords = words(u"auto break case const continue default do else enum extern for goto if inline "
                           u"register restrict return sizeof static struct switch typedef union volatile while");
        c.types = words(u"int char float double long short signed unsigned void bool size_t uint8_t uint16_t "
                        u"uint32_t uint64_t int8_t int16_t int32_t int64_t");
        c.literals = words(u"true false NULL");
        c.builtIns = words(u"printf scanf malloc free memcpy strlen fprintf stdout stderr");
        c.lineComments = cLike;
        c.blockComments = cBlock;
        t.insert(u"c"_s, c);

        Language cpp = c;
        cpp.keywords += words(u"class namespace template typename public private protected virtual override "
                              u"final new delete this using try catch throw operator friend constexpr noexcept "
                              u"decltype explicit mutable static_cast dynamic_cast reinterpret_cast const_cast co_await "
                              u"co_return concept requires");
        cpp.literals += words(u"nullptr");
        cpp.builtIns += words(u"std cout cin endl string vector map unique_ptr shared_ptr make_unique");
        // C sets no titleAfter, so the name after `struct` becomes a title in C++ but is an
        // ordinary word in C.
        cpp.titleAfter = words(u"class struct namespace");
        t.insert(u"cpp"_s, cpp);

        Language java;
        java.keywords = words(u"abstract assert break case catch class continue default do else enum extends final "
                              u"finally for if implements import instanceof interface native new package private "
                              u"protected public return static super switch synchronized this throw throws try "
                              u"volatile while var record");
        java.types = words(u"int long short byte char float double boolean void");
        java.literals = words(u"true false null");
        java.builtIns = words(u"String System Object Integer List Map ArrayList HashMap");
        java.titleAfter = words(u"class interface enum record");
        java.lineComments = cLike;
        java.blockComments = cBlock;
        java.decorators = true;
        t.insert(u"java"_s, java);

        // Keywords, types and title words are replaced; literals, built-ins, comment marks and
        // decorators stay as in Java. `String` is therefore in both the types and the inherited
        // built-ins, and run() settles on the type.
        Language kotlin = java;
        kotlin.keywords = words(u"as break class continue do else for fun if in interface is object package return "
                                u"super this throw try typealias val var when while by constructor data enum "
                                u"import override private protected public internal sealed open companion suspend "
                                u"lateinit init");
        kotlin.types = words(u"Int Long Short Byte Char Float Double Boolean Unit String Any");
        kotlin.titleAfter = words(u"fun class interface object");
        kotlin.quotes = u"\"'"_s;
        kotlin.tripleQuotes = true;
        t.insert(u"kotlin"_s, kotlin);

        Language swift;
        swift.keywords = words(u"associatedtype class deinit enum extension func import init inout let operator "
                               u"protocol static struct subscript typealias var break case continue default defer do "
                               u"else fallthrough for guard if in repeat return switch where while as catch is "
                               u"rethrows throw throws try async await private public internal fileprivate open "
                               u"mutating override final");
        swift.literals = words(u"true false nil self Self");
        swift.types = words(u"Int Double Float String Bool Character Array Dictionary Set Optional Void");
        swift.builtIns = words(u"print");
        swift.titleAfter = words(u"func class struct enum protocol extension");
        swift.lineComments = cLike;
        swift.blockComments = cBlock;
        swift.quotes = u"\""_s;
        swift.tripleQuotes = true;
        swift.decorators = true;
        t.insert(u"swift"_s, swift);

        Language go;
        go.keywords = words(u"break case chan const continue default defer else fallthrough for func go goto if "
                            u"import interface map package range return select struct switch type var");
        go.literals = words(u"true false nil iota");
        go.types = words(u"int int8 int16 int32 int64 uint uint8 uint16 uint32 uint64 float32 float64 string bool "
                         u"byte rune error any");
        go.builtIns = words(u"append cap close copy delete len make new panic print println recover fmt");
        go.titleAfter = words(u"func type");
        go.lineComments = cLike;
        go.blockComments = cBlock;
        go.quotes = u"\"'`"_s;
        t.insert(u"go"_s, go);

        Language rust;
        rust.keywords = words(u"as async await break const continue crate dyn else enum extern fn for if impl in let "
                              u"loop match mod move mut pub ref return self Self static struct super trait type "
                              u"unsafe use where while");
        rust.literals = words(u"true false None Some Ok Err");
        rust.types = words(u"i8 i16 i32 i64 i128 isize u8 u16 u32 u64 u128 usize f32 f64 bool char str String Vec "
                           u"Option Result Box");
        // The entry `println!` is also a switch: run() looks for it to decide whether `!` may
        // belong to a word. Removing it would stop the other macros here from matching.
        rust.builtIns = words(u"println! print! format! vec! panic! assert! assert_eq! eprintln!");
        rust.titleAfter = words(u"fn struct enum trait impl mod");
        rust.lineComments = cLike;
        rust.blockComments = cBlock;
        // Leaves out ', because a lifetime such as 'a would otherwise open a string that runs on
        // to the next ' or the end of the line.
        rust.quotes = u"\""_s;
        t.insert(u"rust"_s, rust);

        Language bash;
        bash.keywords = words(u"if then else elif fi for while until do done case esac in function return local "
                              u"export select break continue");
        bash.literals = words(u"true false");
        bash.builtIns = words(u"echo cd printf read source exit set unset shift test eval exec alias cat grep sed "
                              u"awk ls mkdir rm cp mv sudo apt npm git");
        bash.lineComments = {u"#"_s};
        bash.dollarVariables = true;
        t.insert(u"bash"_s, bash);

        Language json;
        json.literals = words(u"true false null");
        json.quotes = u"\""_s;
        json.jsonKeys = true;
        t.insert(u"json"_s, json);

        Language yaml;
        yaml.literals = words(u"true false null yes no on off ~");
        yaml.lineComments = {u"#"_s};
        yaml.yamlKeys = true;
        t.insert(u"yaml"_s, yaml);

        Language xml;
        xml.markup = true;
        // Comments are tried before tags in run(), so `<!--` is taken whole instead of being read
        // as a tag that starts with `<!`.
        xml.blockComments = {{u"<!--"_s, u"-->"_s}};
        t.insert(u"xml"_s, xml);

        Language css;
        css.css = true;
        // No line comment mark is set, so the `//` of an address in a stylesheet does not swallow
        // the rest of its line.
        css.blockComments = cBlock;
        t.insert(u"css"_s, css);

        Language sql;
        sql.keywords = words(u"select from where and or not insert into values update set delete create table drop "
                             u"alter index join left right inner outer full on as group by order having limit "
                             u"offset union all distinct case when then else end is in like between exists "
                             u"primary key foreign references default unique view with returning asc desc");
        sql.literals = words(u"null true false");
        sql.types = words(u"int integer bigint smallint text varchar char boolean date timestamp real float "
                          u"numeric decimal serial");
        sql.builtIns = words(u"count sum avg min max coalesce now lower upper");
        sql.lineComments = {u"--"_s};
        sql.blockComments = cBlock;
        sql.quotes = u"'\""_s;
        // `SELECT` and `Select` both find the entry `select`.
        sql.caseInsensitive = true;
        t.insert(u"sql"_s, sql);
        return t;
    }();
    return table;
}

// Keys are in lower case because canonicalLanguage lowers its input first. A value must be a key
// of languages(): it is returned without another check, and highlight() would get an empty
// Language for a name that is not there.
const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> table = {
        {u"py"_s, u"python"_s}, {u"python3"_s, u"python"_s}, {u"js"_s, u"javascript"_s},
        {u"jsx"_s, u"javascript"_s}, {u"mjs"_s, u"javascript"_s}, {u"node"_s, u"javascript"_s},
        {u"ts"_s, u"typescript"_s}, {u"tsx"_s, u"typescript"_s}, {u"h"_s, u"c"_s},
        {u"c++"_s, u"cpp"_s}, {u"cc"_s, u"cpp"_s}, {u"cxx"_s, u"cpp"_s}, {u"hpp"_s, u"cpp"_s},
        {u"kt"_s, u"kotlin"_s}, {u"kts"_s, u"kotlin"_s}, {u"golang"_s, u"go"_s}, {u"rs"_s, u"rust"_s},
        {u"sh"_s, u"bash"_s}, {u"shell"_s, u"bash"_s}, {u"zsh"_s, u"bash"_s}, {u"console"_s, u"bash"_s},
        {u"yml"_s, u"yaml"_s}, {u"html"_s, u"xml"_s}, {u"xhtml"_s, u"xml"_s}, {u"svg"_s, u"xml"_s},
        {u"plist"_s, u"xml"_s}, {u"jsonc"_s, u"json"_s}, {u"postgresql"_s, u"sql"_s}, {u"mysql"_s, u"sql"_s},
        {u"sqlite"_s, u"sql"_s},
    };
    return table;
}

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A single-pass scanner with `_i` as its cursor. Each branch of run() either marks a span, which
// moves the cursor to the span's end, or steps the cursor itself; a branch that did neither would
// loop for ever. It keeps a view of the code and a reference to the language, so both must outlive
// it.
class Lexer {
public:
    Lexer(QStringView code, const Language &lang) : _s(code), _lang(lang) {}

    QList<HighlightSpan> run()
    {
        // Set after a word such as `def` or `class`, so that the next name becomes a title: in
        // `def foo(`, the space keeps it and `foo` uses it up.
        bool titleNext = false;
        while (_i < _s.size()) {
            const QChar c = _s[_i];
            // Comes first, so that quotes, digits and words inside a comment are not looked at
            // separately.
            if (tryComment())
                continue;
            if (_lang.markup && c == u'<') {
                markupTag();
                continue;
            }
            // Text between tags gets no spans, and the quote, number and word rules below do not
            // apply to markup.
            if (_lang.markup) {
                ++_i;
                continue;
            }
            if (_lang.quotes.contains(c) || (_lang.yamlKeys && (c == u'"' || c == u'\''))) {
                string(c);
                continue;
            }
            // `_i == 0` also keeps the look at the previous character from reading before the
            // start of the text.
            if (c.isDigit() && (_i == 0 || !isIdentPart(_s[_i - 1]))) {
                number();
                continue;
            }
            // `$NAME` takes the word after the sign. `${HOME}` gives one span of 7 characters
            // including the braces; an unclosed brace stops at the line end, so one stray `${`
            // cannot colour the following lines. A `$` followed by something else falls through to
            // the rules below. Variables inside a quoted string are not marked, since string() has
            // taken the whole string.
            if (_lang.dollarVariables && c == u'$' && _i + 1 < _s.size()
                && (isIdentStart(_s[_i + 1]) || _s[_i + 1] == u'{')) {
                qsizetype j = _i + 1;
                if (_s[j] == u'{') {
                    while (j < _s.size() && _s[j] != u'}' && _s[j] != u'\n')
                        ++j;
                    if (j < _s.size() && _s[j] == u'}')
                        ++j;
                } else {
                    while (j < _s.size() && isIdentPart(_s[j]))
                        ++j;
                }
                mark(_i, j, u"variable"_s);
                continue;
            }
            if (_lang.decorators && c == u'@' && _i + 1 < _s.size() && isIdentStart(_s[_i + 1])) {
                qsizetype j = _i + 1;
                // Dots are part of the name, so `@app.route` is one span of 10 characters.
                while (j < _s.size() && (isIdentPart(_s[j]) || _s[j] == u'.'))
                    ++j;
                mark(_i, j, u"meta"_s);
                continue;
            }
            if (_lang.css) {
                cssToken();
                continue;
            }
            if (isIdentStart(c)) {
                qsizetype j = _i;
                while (j < _s.size() && (isIdentPart(_s[j]) || (_lang.builtIns.contains(u"println!"_s) && _s[j] == u'!')))
                    ++j;
                QString word = _s.sliced(_i, j - _i).toString();
                // `println!` is in the built-ins and keeps its mark. For `x!=y` the scan gives
                // `x!`, which is not listed, so the `!` is dropped from the word and `j` goes back
                // one, leaving it to be scanned next.
                if (word.endsWith(u'!') && !_lang.builtIns.contains(word)) {
                    word.chop(1);
                    --j;
                }
                const QString key = _lang.caseInsensitive ? word.toLower() : word;
                // The first match wins. A YAML key beats the word lists, so a key called `true` is
                // an attribute; a pending title beats them too, so a name after `def` is a title
                // even when it is also a listed word.
                if (_lang.yamlKeys && isYamlKey(j)) {
                    mark(_i, j, u"attr"_s);
                } else if (titleNext) {
                    mark(_i, j, u"title"_s);
                    titleNext = false;
                } else if (_lang.keywords.contains(key)) {
                    mark(_i, j, u"keyword"_s);
                    titleNext = _lang.titleAfter.contains(key);
                } else if (_lang.literals.contains(key)) {
                    mark(_i, j, u"literal"_s);
                } else if (_lang.types.contains(key)) {
                    mark(_i, j, u"type"_s);
                } else if (_lang.builtIns.contains(key)) {
                    mark(_i, j, u"built_in"_s);
                }
                // Needed for words that matched no list: they get no span, but the cursor still
                // has to pass them whole, or their tails would be read as new words.
                _i = j;
                continue;
            }
            // Spaces keep a pending title, and so do `*` and `&`, which lets `function *gen` mark
            // `gen`. Other symbols end it: after `class (` the next word is looked up as usual.
            if (!c.isSpace())
                titleNext = titleNext && (c == u'*' || c == u'&');
            ++_i;
        }
        return _spans;
    }

private:
    // Adds a span and moves the cursor to `to`, so a caller must not advance it again. `from` may
    // lie past the cursor, as in markupTag, where the skipped `<` stays uncoloured. An empty range
    // adds nothing.
    void mark(qsizetype from, qsizetype to, const QString &cls)
    {
        if (to > from)
            _spans.append({from, to - from, cls});
        _i = to;
    }

    // Returns true when a comment was taken and the cursor has moved; on false the cursor is where
    // it was.
    bool tryComment()
    {
        for (const QString &lc : _lang.lineComments) {
            if (_s.sliced(_i).startsWith(lc)) {
                // A "#" inside a word (bash ${#x}, a$#) is not a comment.
                if (lc == u"#" && _i > 0 && !_s[_i - 1].isSpace() && _lang.dollarVariables)
                    return false;
                // The line end stays outside the span. A comment on the last line, with no newline
                // after it, runs to the end of the text.
                qsizetype j = _s.indexOf(u'\n', _i);
                if (j < 0)
                    j = _s.size();
                mark(_i, j, u"comment"_s);
                return true;
            }
        }
        for (const auto &[open, close] : _lang.blockComments) {
            if (_s.sliced(_i).startsWith(open)) {
                qsizetype j = _s.indexOf(close, _i + open.size());
                j = j < 0 ? _s.size() : j + close.size();
                mark(_i, j, u"comment"_s);
                return true;
            }
        }
        return false;
    }

    // Expects the cursor on the opening quote `q` and marks through the closing one.
    void string(QChar q)
    {
        qsizetype j = _i + 1;
        const bool triple = _lang.tripleQuotes && _s.sliced(_i).startsWith(QString(3, q));
        if (triple) {
            // Starts three characters on, so the opening quotes are not found as the closing ones:
            // `""""""` ends at 6. Unclosed, the string takes the rest of the text.
            const qsizetype end = _s.indexOf(QString(3, q), _i + 3);
            j = end < 0 ? _s.size() : end + 3;
        } else {
            while (j < _s.size() && _s[j] != q && (_s[j] != u'\n' || q == u'`')) {
                // A backslash takes the next character with it, so `\"` does not end the string.
                // At the end of the text this can carry `j` past the size, which the min below
                // brings back.
                if (_s[j] == u'\\')
                    ++j;
                ++j;
            }
            j = std::min(j + 1, _s.size());
        }
        QString cls = u"string"_s;
        // A string followed by a colon is a key: in `"a" : 1` the blank is skipped, the colon is
        // found and `"a"` becomes an attribute. Spaces and tabs are skipped here, line ends are
        // not.
        if (_lang.jsonKeys) {
            qsizetype k = j;
            while (k < _s.size() && (_s[k] == u' ' || _s[k] == u'\t'))
                ++k;
            if (k < _s.size() && _s[k] == u':')
                cls = u"attr"_s;
        }
        mark(_i, j, cls);
    }

    // Takes letters, underscores and dots along with the digits, so `0xFF`, `1_000`, `3.14` and
    // `10px` are one span each; the form is not checked.
    void number()
    {
        qsizetype j = _i;
        while (j < _s.size() && (_s[j].isLetterOrNumber() || _s[j] == u'_' || _s[j] == u'.'))
            ++j;
        mark(_i, j, u"number"_s);
    }

    // Tells whether the word from the cursor to `end` is a key: before it on its line there may be
    // just blanks and dashes, so `- name: x` qualifies, and a colon must follow. A word later in a
    // value fails at the first other character.
    bool isYamlKey(qsizetype end) const
    {
        // With the cursor at 0 the start position is -1, which Qt counts from the end of the text.
        // The line start found may then lie past the cursor; the loop does not run, which fits, as
        // nothing stands before the word.
        qsizetype lineStart = _s.lastIndexOf(u'\n', _i - 1) + 1;
        for (qsizetype k = lineStart; k < _i; ++k)
            if (!_s[k].isSpace() && _s[k] != u'-')
                return false;
        qsizetype k = end;
        while (k < _s.size() && (isIdentPart(_s[k]) || _s[k] == u'-' || _s[k] == u'.'))
            ++k;
        return k < _s.size() && _s[k] == u':';
    }

    // Marks the tag's name, then its attributes and quoted values up to `>`. In `<a href="x">`
    // that gives `a` at 1, `href` at 3 and `"x"` at 8 with length 3. The `>` is left for run() to
    // step over.
    void markupTag()
    {
        qsizetype j = _i + 1;
        if (j < _s.size() && (_s[j] == u'/' || _s[j] == u'!' || _s[j] == u'?'))
            ++j;
        const qsizetype nameStart = j;
        while (j < _s.size() && (isIdentPart(_s[j]) || _s[j] == u'-' || _s[j] == u':'))
            ++j;
        // A `<` with no name behind it, as in `a < b`, is passed as plain text.
        if (j == nameStart) {
            ++_i;
            return;
        }
        mark(nameStart, j, u"name"_s);
        while (_i < _s.size() && _s[_i] != u'>') {
            const QChar c = _s[_i];
            // Quoted values are taken whole, so a `>` inside one does not end the tag.
            if (c == u'"' || c == u'\'') {
                qsizetype e = _s.indexOf(c, _i + 1);
                e = e < 0 ? _s.size() : e + 1;
                mark(_i, e, u"string"_s);
            } else if (isIdentStart(c)) {
                qsizetype e = _i;
                while (e < _s.size() && (isIdentPart(_s[e]) || _s[e] == u'-' || _s[e] == u':'))
                    ++e;
                mark(_i, e, u"attr"_s);
            } else {
                ++_i;
            }
        }
    }

    // Handles one token. `_depth` tells selectors from declarations: in `.btn { color: #fff }`,
    // `.btn` is met at depth 0 and is a class selector, `color` at depth 1 is an attribute because
    // a colon follows, and `#fff` at depth 1 is a number.
    void cssToken()
    {
        const QChar c = _s[_i];
        if (c == u'"' || c == u'\'') {
            string(c);
        } else if (c == u'@' || c == u'.' || c == u'#') {
            qsizetype j = _i + 1;
            while (j < _s.size() && (isIdentPart(_s[j]) || _s[j] == u'-'))
                ++j;
            // A lone sign has no name to mark, but the cursor still has to move on.
            if (j == _i + 1) {
                ++_i;
                return;
            }
            const QString cls = c == u'@' ? u"keyword"_s : (_depth > 0 ? u"number"_s : (c == u'.' ? u"selector-class"_s : u"selector-id"_s));
            mark(_i, j, cls);
        } else if (c == u'{') {
            ++_depth;
            ++_i;
        } else if (c == u'}') {
            // An extra `}` leaves the depth at 0; below that, the `_depth == 0` test would miss
            // the selectors that follow.
            _depth = std::max(0, _depth - 1);
            ++_i;
        } else if (c.isDigit()) {
            qsizetype j = _i;
            while (j < _s.size() && (_s[j].isLetterOrNumber() || _s[j] == u'.' || _s[j] == u'%'))
                ++j;
            mark(_i, j, u"number"_s);
        } else if (isIdentStart(c) || c == u'-') {
            qsizetype j = _i;
            while (j < _s.size() && (isIdentPart(_s[j]) || _s[j] == u'-'))
                ++j;
            // Looks past spaces for the colon without moving the cursor. Inside braces a word with
            // no colon after it, such as a value, is passed over unmarked.
            qsizetype k = j;
            while (k < _s.size() && _s[k] == u' ')
                ++k;
            if (_depth > 0 && k < _s.size() && _s[k] == u':')
                mark(_i, j, u"attribute"_s);
            else if (_depth == 0)
                mark(_i, j, u"selector-tag"_s);
            else
                _i = j;
        } else {
            ++_i;
        }
    }

    QStringView _s;
    const Language &_lang;
    qsizetype _i = 0;
    // Open braces so far; used by the stylesheet rules alone.
    int _depth = 0;
    QList<HighlightSpan> _spans;
};

// Returns an empty string for a style that sets nothing, which toHtml takes as a sign to leave out
// the span tag. A colour is written as `#rrggbb`, without its alpha.
QString styleCss(const SyntaxStyle &style)
{
    QString css;
    if (style.color)
        css += u"color:"_s + style.color->name(QColor::HexRgb) + u';';
    if (style.italic)
        css += u"font-style:italic;"_s;
    if (style.bold)
        css += u"font-weight:700;"_s;
    return css;
}

// The single way by which code text enters the output, so `<`, `>`, `&` and double quotes in the
// source appear as text and not as markup.
void appendEscaped(QString &out, QStringView text)
{
    out += text.toString().toHtmlEscaped();
}

} // namespace

// Trims and lowers the name, then tries the table before the aliases: ` PY ` becomes `py` and then
// `python`. A name in neither gives nullopt.
std::optional<QString> CodeHighlighter::canonicalLanguage(const QString &language)
{
    const QString key = language.trimmed().toLower();
    if (languages().contains(key))
        return key;
    const auto alias = aliases().constFind(key);
    if (alias != aliases().cend())
        return *alias;
    return std::nullopt;
}

// nullopt means the language is unknown; an empty list means it is known but nothing in the code
// was marked.
std::optional<QList<HighlightSpan>> CodeHighlighter::highlight(QStringView code, const QString &language)
{
    const auto name = canonicalLanguage(language);
    if (!name)
        return std::nullopt;
    // operator[] on a const QHash returns a copy. That temporary lasts to the end of this
    // statement, so run() has to finish within it, because the lexer holds just a reference.
    return Lexer(code, languages()[*name]).run();
}

// Adds no surrounding element and leaves line breaks as they are, so whoever shows the result must
// preserve white space.
QString CodeHighlighter::toHtml(QStringView code, const QString &language, const SyntaxTheme &theme)
{
    QString out;
    out.reserve(code.size() * 2);
    const auto spans = highlight(code, language);
    qsizetype at = 0;
    if (spans) {
        for (const HighlightSpan &span : *spans) {
            // Copies the unmarked text since the last span. For `x = 1` in Python the one span
            // starts at 4, so `x = ` is copied first and `at` ends at 5. A span starting before
            // `at` would make this length negative, which is why the order of spans matters.
            appendEscaped(out, code.sliced(at, span.start - at));
            // A class that the theme does not list is written as plain text.
            const auto style = theme.styles.constFind(span.className);
            const QString css = style == theme.styles.cend() ? QString() : styleCss(*style);
            if (css.isEmpty()) {
                appendEscaped(out, code.sliced(span.start, span.length));
            } else {
                out += u"<span style=\""_s + css + u"\">"_s;
                appendEscaped(out, code.sliced(span.start, span.length));
                out += u"</span>"_s;
            }
            at = span.start + span.length;
        }
    }
    // The text after the last span, or the whole code when the language is unknown or nothing was
    // marked.
    appendEscaped(out, code.sliced(at));
    return out;
}

} // namespace rillmark_reference
