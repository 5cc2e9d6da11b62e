/*
 * Turns JSON text into QCborValue trees and back, with small helpers for QJsonValue. Parsing takes
 * two passes: Parser walks the UTF-8 bytes while CborOut writes the matching CBOR, then
 * QCborValue::fromCbor builds the tree from those bytes. The reading methods share one cursor, _p:
 * each starts on the first byte of its item, leaves the cursor just past it on success, and
 * returns false on failure, which unwinds the whole parse. Writing goes through write, which
 * recurses over the tree and prints reals with realText.
 */
#include "core/json/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QVarLengthArray>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

using namespace Qt::StringLiterals;

namespace osvara::core {

namespace {

// Minimal CBOR encoder for the parser's output (maps and arrays of indefinite length);
// writing bytes directly avoids QCborStreamWriter's per-item device writes.
class CborOut {
public:
    // The buffer belongs to the caller and must outlive the writer.
    explicit CborOut(QByteArray *buffer) : _b(buffer) {}
    // The indefinite-length form needs no item count in advance, which the parser could not know
    // before reading to the closing bracket.
    void startMap() { _b->append(char(0xBF)); }
    // 0xFF is CBOR's break byte; it closes a map and an array alike, so each start must be matched
    // by exactly one end.
    void endMap() { _b->append(char(0xFF)); }
    void startArray() { _b->append(char(0x9F)); }
    void endArray() { _b->append(char(0xFF)); }
    void append(bool v) { _b->append(char(v ? 0xF5 : 0xF4)); }
    void append(std::nullptr_t) { _b->append(char(0xF6)); }
    // CBOR stores a negative number v as -1 - v under major type 1, so -1 becomes the single byte
    // 0x20. The subtraction cannot overflow, even for the smallest 64-bit integer.
    void append(qint64 v)
    {
        if (v >= 0)
            head(0, quint64(v));
        else
            head(1, quint64(-1 - v));
    }
    void append(double d)
    {
        // CBOR wants the IEEE 754 bits with the highest byte first; shifting them out gives that
        // order on any host.
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        _b->append(char(0xFB));
        for (int shift = 56; shift >= 0; shift -= 8)
            _b->append(char((bits >> shift) & 0xFF));
    }
    void appendText(const char *utf8, qsizetype size)
    {
        // The length counts bytes, not characters: a two-byte "é" is written as 0x62 0xC3 0xA9.
        head(3, quint64(size));
        _b->append(utf8, size);
    }

private:
    // Writes the major type in the top three bits and the value in the shortest form: below 24 in
    // the same byte, otherwise in 1, 2, 4 or 8 following bytes. For major type 0, 500 becomes 0x19
    // 0x01 0xF4.
    void head(int major, quint64 v)
    {
        const char m = char(major << 5);
        if (v < 24) {
            _b->append(char(m | char(v)));
        } else if (v <= 0xFF) {
            _b->append(char(m | 24));
            _b->append(char(v));
        } else if (v <= 0xFFFF) {
            _b->append(char(m | 25));
            for (int shift = 8; shift >= 0; shift -= 8)
                _b->append(char((v >> shift) & 0xFF));
        } else if (v <= 0xFFFFFFFFULL) {
            _b->append(char(m | 26));
            for (int shift = 24; shift >= 0; shift -= 8)
                _b->append(char((v >> shift) & 0xFF));
        } else {
            _b->append(char(m | 27));
            for (int shift = 56; shift >= 0; shift -= 8)
                _b->append(char((v >> shift) & 0xFF));
        }
    }
    QByteArray *_b;
};

// Recursive-descent JSON reader that writes a CBOR stream; QCborValue::fromCbor then builds the
// tree in linear time (inserting keys one by one into a QCborMap is quadratic).
class Parser {
public:
    // Keeps bare pointers into the text, which must stay alive and unchanged while the parser
    // runs.
    explicit Parser(const QByteArray &text) : _p(text.constData()), _end(text.constData() + text.size()) {}

    // Reads exactly one value with optional white space around it. On failure the output may hold
    // a partial stream, so the caller must discard it.
    bool run(CborOut *out)
    {
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        if (_p != _end)
            return fail("unexpected text after the value");
        return true;
    }

    QString error() const { return _error; }

private:
    bool fail(const char *what)
    {
        // Keeps the first message only, so the innermost cause survives while the callers unwind.
        if (_error.isEmpty())
            _error = QString::fromLatin1(what);
        return false;
    }

    void skipSpace()
    {
        while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r'))
            ++_p;
    }

    // Compares just the length of the word; in "truex" the x is left for the caller, which then
    // rejects it.
    bool literal(const char *word)
    {
        const auto n = static_cast<qsizetype>(std::strlen(word));
        if (_end - _p < n || std::memcmp(_p, word, size_t(n)) != 0)
            return fail("invalid literal");
        _p += n;
        return true;
    }

    // With a null out the value is checked and skipped but not written; object uses this for
    // repeated keys. The depth is that of the enclosing container, 0 at the top.
    bool value(CborOut *out, int depth)
    {
        if (_p == _end)
            return fail("unexpected end of text");
        switch (*_p) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            // The text is collected first because its CBOR length must precede its bytes and
            // escapes change that length.
            QByteArray s;
            if (!string(&s))
                return false;
            if (out)
                out->appendText(s.constData(), s.size());
            return true;
        }
        case 't':
            if (!literal("true"))
                return false;
            if (out)
                out->append(true);
            return true;
        case 'f':
            if (!literal("false"))
                return false;
            if (out)
                out->append(false);
            return true;
        case 'n':
            if (!literal("null"))
                return false;
            if (out)
                out->append(nullptr);
            return true;
        default:
            return number(out);
        }
    }

    bool object(CborOut *out, int depth)
    {
        // Each nested container costs a level of recursion, so this limit bounds the stack used by
        // the input. A container exactly at maxDepth is still accepted.
        if (depth > JsonText::maxDepth)
            return fail("too deeply nested");
        ++_p; // '{'
        if (out)
            out->startMap();
        // Small objects compare keys directly; a set is built only for large ones.
        QVarLengthArray<QByteArray, 32> seenSmall;
        QSet<QByteArray> seenLarge;
        // Returns whether the key occurred before and records it if not. The first 32 distinct
        // keys are compared one by one; the 33rd moves them all to the set, and from then on only
        // the set is consulted.
        auto seenBefore = [&](const QByteArray &key) {
            if (seenLarge.isEmpty()) {
                for (const QByteArray &k : seenSmall)
                    if (k == key)
                        return true;
                if (seenSmall.size() < 32) {
                    seenSmall.append(key);
                    return false;
                }
                for (const QByteArray &k : seenSmall)
                    seenLarge.insert(k);
            }
            if (seenLarge.contains(key))
                return true;
            seenLarge.insert(key);
            return false;
        };
        skipSpace();
        // The empty object is handled before the loop, so inside it a key is required after every
        // comma and {"a":1,} fails.
        if (_p != _end && *_p == '}') {
            ++_p;
            if (out)
                out->endMap();
            return true;
        }
        for (;;) {
            skipSpace();
            if (_p == _end || *_p != '"')
                return fail("expected a key");
            QByteArray key;
            if (!string(&key))
                return false;
            skipSpace();
            if (_p == _end || *_p != ':')
                return fail("expected ':'");
            ++_p;
            skipSpace();
            // The first occurrence of a key wins: {"a":1,"a":2} yields 1. The later value must
            // still be well formed, and neither its key nor its value is written, which keeps the
            // map's pairs aligned.
            const bool keep = !seenBefore(key);
            if (keep && out)
                out->appendText(key.constData(), key.size());
            if (!value(keep ? out : nullptr, depth))
                return false;
            skipSpace();
            if (_p == _end)
                return fail("unexpected end of text");
            if (*_p == ',') {
                ++_p;
                continue;
            }
            if (*_p == '}') {
                ++_p;
                if (out)
                    out->endMap();
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool array(CborOut *out, int depth)
    {
        if (depth > JsonText::maxDepth)
            return fail("too deeply nested");
        ++_p; // '['
        if (out)
            out->startArray();
        skipSpace();
        // Only an empty array may close here. In "[1,]" the loop asks for a value after the comma,
        // meets the bracket and fails.
        if (_p != _end && *_p == ']') {
            ++_p;
            if (out)
                out->endArray();
            return true;
        }
        for (;;) {
            skipSpace();
            if (!value(out, depth))
                return false;
            skipSpace();
            if (_p == _end)
                return fail("unexpected end of text");
            if (*_p == ',') {
                ++_p;
                continue;
            }
            if (*_p == ']') {
                ++_p;
                if (out)
                    out->endArray();
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads four hexadecimal digits as one UTF-16 unit. The cursor moves only when all four are
    // valid.
    bool hex4(char16_t *unit)
    {
        if (_end - _p < 4)
            return fail("short \\u escape");
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(_p[i]);
            if (d < 0)
                return fail("bad \\u escape");
            v = v * 16 + d;
        }
        _p += 4;
        *unit = char16_t(v);
        return true;
    }

    // Checks one UTF-8 sequence starting at _p (no overlongs, no surrogates) and moves past it.
    bool utf8()
    {
        const auto b0 = static_cast<unsigned char>(*_p);
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 would exceed
        // U+10FFFF, so neither is accepted as a first byte.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
            min = 0x10000;
        } else {
            return fail("invalid UTF-8");
        }
        // Checked before the loop so that a sequence cut off by the end of the text is never read
        // past it.
        if (_end - _p < len)
            return fail("invalid UTF-8");
        for (int i = 1; i < len; ++i) {
            const auto b = static_cast<unsigned char>(_p[i]);
            if ((b & 0xC0) != 0x80)
                return fail("invalid UTF-8");
            cp = (cp << 6) | (b & 0x3F);
        }
        // The minimum catches overlong forms: 0xE0 0x80 0xAF decodes to 0x2F, which is below 0x800
        // and should have taken one byte.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return fail("invalid UTF-8");
        _p += len;
        return true;
    }

    // Encodes one code point in one to four bytes; U+20AC, for example, becomes 0xE2 0x82 0xAC.
    // Callers replace lone surrogates beforehand, since they have no valid UTF-8 form.
    static void appendCodePoint(QByteArray *s, char32_t cp)
    {
        if (cp < 0x80) {
            s->append(char(cp));
        } else if (cp < 0x800) {
            s->append(char(0xC0 | (cp >> 6)));
            s->append(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s->append(char(0xE0 | (cp >> 12)));
            s->append(char(0x80 | ((cp >> 6) & 0x3F)));
            s->append(char(0x80 | (cp & 0x3F)));
        } else {
            s->append(char(0xF0 | (cp >> 18)));
            s->append(char(0x80 | ((cp >> 12) & 0x3F)));
            s->append(char(0x80 | ((cp >> 6) & 0x3F)));
            s->append(char(0x80 | (cp & 0x3F)));
        }
    }

    // The string's contents as well-formed UTF-8.
    bool string(QByteArray *s)
    {
        ++_p; // '"'
        // Plain bytes are not copied one by one: runStart marks where the pending run begins, and
        // flush appends it whole at an escape or at the closing quote.
        const char *runStart = _p;
        auto flush = [&] {
            if (_p > runStart)
                s->append(runStart, _p - runStart);
        };
        while (_p != _end) {
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                flush();
                ++_p;
                return true;
            }
            if (c < 0x20)
                return fail("control character in a string");
            if (c < 0x80 && c != '\\') {
                ++_p;
                continue;
            }
            if (c >= 0x80) {
                if (!utf8())
                    return false;
                continue;
            }
            // Must run while the cursor is still on the backslash, or the backslash would be
            // copied as text.
            flush();
            ++_p; // '\\'
            if (_p == _end)
                return fail("unexpected end of text");
            const char e = *_p++;
            switch (e) {
            case '"':
                s->append('"');
                break;
            case '\\':
                s->append('\\');
                break;
            case '/':
                s->append('/');
                break;
            case 'b':
                s->append('\b');
                break;
            case 'f':
                s->append('\f');
                break;
            case 'n':
                s->append('\n');
                break;
            case 'r':
                s->append('\r');
                break;
            case 't':
                s->append('\t');
                break;
            case 'u': {
                char16_t unit = 0;
                if (!hex4(&unit))
                    return false;
                if (QChar::isHighSurrogate(unit)) {
                    char16_t low = 0;
                    bool paired = false;
                    if (_end - _p >= 6 && _p[0] == '\\' && _p[1] == 'u') {
                        const char *save = _p;
                        _p += 2;
                        if (!hex4(&low))
                            return false;
                        if (QChar::isLowSurrogate(low))
                            paired = true;
                        else
                            _p = save; // not a pair: the next escape is read on its own
                    }
                    appendCodePoint(s, paired ? QChar::surrogateToUcs4(unit, low)
                                              : char32_t(QChar::ReplacementCharacter));
                } else if (QChar::isLowSurrogate(unit)) {
                    appendCodePoint(s, QChar::ReplacementCharacter);
                } else {
                    appendCodePoint(s, unit);
                }
                break;
            }
            default:
                return fail("bad escape");
            }
            // The next run starts after the escape; otherwise its raw characters would be appended
            // again.
            runStart = _p;
        }
        return fail("unterminated string");
    }

    // Checks the JSON grammar by hand and then converts the span from start to the cursor. A
    // fraction or an exponent makes the number a real even when its value is whole, so 1.0 does
    // not become an integer.
    bool number(CborOut *out)
    {
        const char *start = _p;
        bool real = false;
        if (_p != _end && *_p == '-')
            ++_p;
        // Also the place where any character that cannot begin a value ends up, as value sends
        // everything unrecognised here.
        if (_p == _end || !(*_p >= '0' && *_p <= '9'))
            return fail("invalid value");
        // A leading zero ends the integer part, so "012" reads as 0 and the caller then rejects
        // the "12".
        if (*_p == '0') {
            ++_p;
        } else {
            while (_p != _end && *_p >= '0' && *_p <= '9')
                ++_p;
        }
        if (_p != _end && *_p == '.') {
            real = true;
            ++_p;
            if (_p == _end || !(*_p >= '0' && *_p <= '9'))
                return fail("invalid number");
            while (_p != _end && *_p >= '0' && *_p <= '9')
                ++_p;
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            real = true;
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (_p == _end || !(*_p >= '0' && *_p <= '9'))
                return fail("invalid number");
            while (_p != _end && *_p >= '0' && *_p <= '9')
                ++_p;
        }
        if (!real) {
            qint64 v = 0;
            const auto r = std::from_chars(start, _p, v);
            // An integer beyond 64 bits is not an error: 9223372036854775808 fails here and is
            // read as a real below, with a real's precision.
            if (r.ec == std::errc() && r.ptr == _p) {
                if (out)
                    out->append(v);
                return true;
            }
        }
        double d = 0;
        // from_chars ignores the locale, so the point is the decimal separator on every system.
        const auto r = std::from_chars(start, _p, d);
        if (r.ec == std::errc::result_out_of_range) {
            // Overflow reads as an infinity and underflow as zero, as JavaScript reads them.
            const QByteArray literal = QByteArray(start, _p - start).toLower();
            const bool negative = literal.startsWith('-');
            const bool underflow = literal.contains("e-");
            d = underflow ? 0.0 : std::numeric_limits<double>::infinity();
            if (negative)
                d = -d;
        } else if (r.ec != std::errc()) {
            return fail("invalid number");
        }
        if (out)
            out->append(d);
        return true;
    }

    const char *_p;
    const char *_end;
    QString _error;
};

void writeString(QByteArray &out, const QString &s)
{
    out.append('"');
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"':
            out.append("\\\"");
            break;
        case u'\\':
            out.append("\\\\");
            break;
        case u'\n':
            out.append("\\n");
            break;
        case u'\r':
            out.append("\\r");
            break;
        case u'\t':
            out.append("\\t");
            break;
        case u'\b':
            out.append("\\b");
            break;
        case u'\f':
            out.append("\\f");
            break;
        default:
            if (c < 0x20 || ch.isSurrogate()) {
                // An escape is six characters and a terminator, which fits the eight bytes.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                out.append(buf);
            } else if (c < 0x80) {
                out.append(char(c));
            } else {
                out.append(QString(ch).toUtf8());
            }
        }
    }
    out.append('"');
}

void write(QByteArray &out, const QCborValue &v)
{
    switch (v.type()) {
    case QCborValue::Integer:
        out.append(QByteArray::number(v.toInteger()));
        return;
    case QCborValue::Double: {
        const double d = v.toDouble();
        // JSON has no notation for infinity or NaN, so a number such as 1e999, read as an
        // infinity, is written back as null.
        if (!std::isfinite(d))
            out.append("null");
        else
            out.append(JsonText::realText(d).toLatin1());
        return;
    }
    case QCborValue::String:
        writeString(out, v.toString());
        return;
    case QCborValue::True:
        out.append("true");
        return;
    case QCborValue::False:
        out.append("false");
        return;
    case QCborValue::Array: {
        out.append('[');
        bool first = true;
        const QCborArray items = v.toArray();
        for (const auto &e : items) {
            if (!first)
                out.append(',');
            first = false;
            write(out, e);
        }
        out.append(']');
        return;
    }
    case QCborValue::Map: {
        out.append('{');
        bool first = true;
        // toMap returns a new object at each call, so it is held here for both iterators to belong
        // to the same map.
        const QCborMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!first)
                out.append(',');
            first = false;
            // JSON keys must be texts, so any other CBOR key is written as its own JSON text in
            // quotes: the integer key 1 becomes "1".
            writeString(out, it.key().isString() ? it.key().toString()
                                                 : QString::fromUtf8(JsonText::serialize(it.key())));
            out.append(':');
            write(out, it.value());
        }
        out.append('}');
        return;
    }
    // Undefined, byte strings and other kinds without a JSON counterpart are written as null,
    // which keeps the output well formed.
    default:
        out.append("null");
        return;
    }
}

} // namespace

ParseResult<JsonValue> JsonText::parse(const QByteArray &utf8)
{
    QByteArray cbor;
    // Only a first estimate; the CBOR can be longer than the text, as 0.5 takes 3 bytes in JSON
    // and 9 here.
    cbor.reserve(utf8.size() + 16);
    CborOut writer(&cbor);
    Parser parser(utf8);
    if (!parser.run(&writer))
        return formatError(u"invalid JSON: "_s + parser.error());
    QCborParserError error;
    JsonValue value = QCborValue::fromCbor(cbor, &error);
    // The parser has already accepted the text, but fromCbor can still refuse the stream, and its
    // partial tree must not be returned as a result.
    if (error.error != QCborError::NoError)
        return formatError(u"invalid JSON: "_s + error.errorString());
    return value;
}

QByteArray JsonText::serialize(const JsonValue &value)
{
    QByteArray out;
    write(out, value);
    return out;
}

// Prints the shortest digits that read back as the same double. Every finite result has a point or
// an exponent, so parse reads it as a real again and not as an integer.
QString JsonText::realText(double value)
{
    if (std::isnan(value))
        return u"NaN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-Infinity"_s : u"Infinity"_s;
    if (value == 0)
        return std::signbit(value) ? u"-0.0"_s : u"0.0"_s;
    char buf[64];
    // Scientific form separates digits from magnitude: 1234.5 gives "1.2345e+03". The longest
    // result is 24 characters, well within the buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, size_t(r.ptr - buf));
    const size_t ePos = sci.find('e');
    std::string_view mantissa = sci.substr(0, ePos);
    const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    QByteArray sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    QByteArray digits;
    for (const char c : mantissa)
        if (c != '.')
            digits.append(c);
    // k is the number of digits and n the position of the decimal point counted from the first
    // digit. For 1234.5 the digits are 12345, k is 5 and n is 4, so the point goes after the
    // fourth digit.
    const int k = int(digits.size());
    const int n = exponent + 1;
    QByteArray text;
    // Whole numbers are padded with zeros and given a point: 100 has the digit 1 and n of 3,
    // giving "100.0". From 1e21 on, n is 22 and the exponent form takes over.
    if (k <= n && n <= 21) {
        text = digits + QByteArray(n - k, '0') + ".0";
    } else if (0 < n && n <= 21) {
        // Here k is greater than n, so at least one digit remains after the point.
        text = digits.left(n) + '.' + digits.mid(n);
    } else if (-6 < n && n <= 0) {
        // 0.001 has n of -2, so two zeros go before the digit. The smallest power of ten printed
        // this way is 0.000001, with n of -5.
        text = "0." + QByteArray(-n, '0') + digits;
    } else {
        // The exponent is n - 1 because one digit stands before the point: 1.5e-7 has n of -6 and
        // prints as "1.5e-7". A single digit takes no point, as in "1e+21".
        const QByteArray e = QByteArray(n - 1 >= 0 ? "e+" : "e-") + QByteArray::number(std::abs(n - 1));
        text = k == 1 ? QByteArray(digits + e) : QByteArray(digits.left(1) + '.' + digits.mid(1) + e);
    }
    return QString::fromLatin1(sign + text);
}

JsonValue JsonText::fromQJsonValue(const QJsonValue &value)
{
    return QCborValue::fromJsonValue(value);
}

QJsonValue JsonText::toQJsonValue(const JsonValue &value)
{
    // An infinity or NaN becomes null here too, as it does in serialize.
    return value.toJsonValue();
}

QByteArray jsonText(const QJsonValue &value)
{
    // Returning no bytes keeps undefined distinct from null, which gives the text "null".
    if (value.isUndefined())
        return {};
    // Wrapped in an array, then unwrapped: "[" + value + "]".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the two brackets: "[5]" becomes "5".
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> parseJsonValue(const QByteArray &text)
{
    // Blank text would otherwise turn into "[]", a valid array without a value.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    // The added brackets let a bare number, text or boolean parse as a document, whose only
    // element is then the value.
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    // "1,2" would parse as two values.
    if (array.size() != 1)
        return std::nullopt;
    return array.first();
}

} // namespace osvara::core
