/*
 * Scans a text, or its first `limit` units, to tell which places lie in code, math, links or tags,
 * to count emphasis markers and backtick runs, and to find a text's last marker and whether it
 * stands where it can count. The walks that pair backtick runs are templates over a `Runs` source
 * with nextUnit, runFrom and nextExact, so one walk serves both a direct search of the text and
 * prepared UnitRuns. In them a run of one or two backticks pairs with a later run of its own
 * length, while a run of three or more gets separate handling. A walk can start inside a span and
 * can stop at a limit while looking beyond it for a closing run, which is how summarize in
 * repair_context.cpp condenses a prefix into parities and open spans. The match functions give an
 * index that the Eligible functions then test for code, rule lines, list markers, math and
 * neighbouring letters.
 */
#include "parser/repair_scan.h"

#include "parser/repair.h"
#include "parser/text_utils.h"
#include "parser/unit_runs.h"

#include <algorithm>

namespace rillmark::detail {

qsizetype lastIndexOfPair(QStringView t, QChar a, QChar b)
{
    // A negative start would count from the end: a text of one unit holds no pair.
    if (t.size() < 2)
        return -1;
    const char16_t *const p = t.utf16();
    qsizetype i = t.size() - 2; // the last place a pair can start
#if defined(__SSE2__)
    // Eight starts at a time, both units compared at once: in text dense with the first unit, a test
    // of the unit after each went either way.
    const __m128i first = _mm_set1_epi16(short(a.unicode()));
    const __m128i second = _mm_set1_epi16(short(b.unicode()));
    // A block covers the starts i - 7 to i, and its second load reads up to i + 1. As i is at most
    // size - 2, that stays within the text.
    for (; i >= 7; i -= 8) {
        const __m128i here =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 7)), first);
        const __m128i next =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 6)), second);
        // The byte mask has two bits per unit, so the highest set bit halved is the last matching
        // lane. A hit in lane 5 sets bits 10 and 11: 31 - clz gives 11, halved 5, so the pair
        // starts at i - 2.
        if (const int hits = _mm_movemask_epi8(_mm_and_si128(here, next)))
            return i - 7 + ((31 - __builtin_clz(unsigned(hits))) >> 1);
    }
#endif
    // Takes the starts the blocks left over, fewer than eight of them, or all of them without
    // SSE2.
    for (; i >= 0; --i) {
        if (p[i] == a && p[i + 1] == b)
            return i;
    }
    return -1;
}

// Walks from fence to fence, flipping `flag`, which is the state at the start of `t`. A `pos` on a
// fence's first backtick still has the state before that fence, because a fence at or after `pos`
// ends the walk. walkCodeMask keeps the same boundary, so change both together.
bool withinCode(QStringView t, qsizetype pos, bool flag)
{
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n && i < pos) {
        // Only a run of three backticks starts a fence.
        i = text::indexOfTriple(t, u'`', i);
        if (i < 0 || i >= pos)
            break;
        flag = !flag;
        // The rest of a fence's line is passed over, so that further backticks on it cannot flip
        // the state again. Without a line break the flipped state holds to the end of the text.
        i = text::indexOf(t, u'\n', i + 3);
        if (i < 0)
            break;
    }
    return flag;
}

namespace {
// Where the walk resumes after the span the text begins inside: after its closing run, or -1 when
// nothing in the text closes it.
// Runs found by searching the text itself, run by run: for a walk that is alone over its text, where
// making the bit sets would cost more than the searches they spare.
struct SearchedRuns {
    QStringView t;
    qsizetype nextUnit(qsizetype from, qsizetype limit) const
    {
        // Only the search for a start is cut at `limit`. runFrom and nextExact read the whole
        // text, so a run that starts before the limit can be measured and closed beyond it.
        return text::indexOf(t.first(limit), u'`', from);
    }
    qsizetype runFrom(qsizetype from) const { return countRun(t, from, u'`'); }
    qsizetype nextExact(qsizetype from, qsizetype run) const { return findInlineCodeClose(t, from, run); }
};

// Without an open span the walk starts at 0, so callers need no separate case. With span 1 and the
// text "ab` c" the closing run is at 2 and the walk resumes at 3.
template <typename Runs> qsizetype afterOpenSpan(const Runs &runs, qsizetype span)
{
    if (span <= 0)
        return 0;
    const qsizetype e = runs.nextExact(0, span);
    return e < 0 ? -1 : e + span;
}
} // namespace

namespace {
// `t` gives only its size here; the backticks come from `runs`, which must describe the same text.
// In "a `b` c" the opening run is at 2 and the closing one at 4, so places 3 and 4 are in code,
// while 2 and 5 are not.
template <typename Runs> bool walkInlineCode(QStringView t, qsizetype pos, qsizetype span, const Runs &runs)
{
    const qsizetype n = t.size();
    qsizetype i = afterOpenSpan(runs, span);
    // A place before the end of the span the text begins in is code, and so is every place when
    // nothing closes that span.
    if (span > 0 && (i < 0 || pos < i))
        return true;
    while (i < n && i < pos) {
        // The search stops at `pos`, so a run that starts exactly there does not put `pos` in
        // code.
        i = runs.nextUnit(i, std::min(n, pos));
        if (i < 0)
            break;
        const qsizetype r = runs.runFrom(i);
        if (r >= 3) {
            i += r;
            continue;
        }
        const qsizetype e = runs.nextExact(i + r, r);
        // An opening run that nothing closes puts all that follows it in code.
        if (e < 0)
            return true;
        if (pos < e + r)
            return true;
        i = e + r;
    }
    return false;
}

} // namespace

bool withinInlineCode(QStringView t, qsizetype pos, qsizetype span)
{
    return walkInlineCode(t, pos, span, SearchedRuns{t});
}

bool withinInlineCode(QStringView t, qsizetype pos, qsizetype span, const UnitRuns &runs)
{
    return walkInlineCode(t, pos, span, runs);
}

namespace {
// Tells how the walk stands at `limit`: outside code, inside a span that closes later in the text
// (`span` is its run length), or stopped at the first run that nothing closes (`unclosed`, with
// its place and length). It does not go on past an unclosed run, unlike walkCounts and walkTicks.
template <typename Runs> SpanEnd walkCodeEnd(qsizetype limit, qsizetype span, const Runs &runs)
{
    SpanEnd out;
    qsizetype i = afterOpenSpan(runs, span);
    if (i < 0) {
        // openAt is not set here, since the opening run stands before this text. summarize reads a
        // negative openAt together with the pending run's length as a walk that merely stays in
        // the old span.
        out.unclosed = true;
        out.openRun = span;
        return out;
    }
    // A closing run that ends exactly at the limit leaves the walk outside code; only one that
    // ends beyond it leaves the span open there. With span 1, limit 5 and "abcd\nef` g" the walk
    // would resume at 8, so the span is still open at 5.
    if (i > limit) {
        out.span = span;
        return out;
    }
    while (i < limit) {
        i = runs.nextUnit(i, limit);
        if (i < 0)
            break;
        const qsizetype r = runs.runFrom(i);
        if (r >= 3) {
            i += r;
            continue;
        }
        const qsizetype e = runs.nextExact(i + r, r);
        if (e < 0) {
            out.unclosed = true;
            out.openAt = i;
            out.openRun = r;
            return out;
        }
        // The closing run lies, at least in part, in the text read ahead, so the first `limit`
        // units end inside this span.
        if (e + r > limit) {
            out.span = r;
            return out;
        }
        i = e + r;
    }
    return out;
}

} // namespace

SpanEnd inlineCodeEnd(QStringView t, qsizetype limit, qsizetype span)
{
    return walkCodeEnd(limit, span, SearchedRuns{t});
}

SpanEnd inlineCodeEnd(QStringView, qsizetype limit, qsizetype span, const UnitRuns &runs)
{
    return walkCodeEnd(limit, span, runs);
}

namespace {
template <typename Runs>
std::vector<char> walkCodeMask(QStringView t, bool flag, qsizetype span, const Runs &runs)
{
    // The mask has one entry per unit and one more for the end of the text. Fences are written
    // first and spans are laid over them, so an entry is set when either puts its place in code.
    const qsizetype n = t.size();
    std::vector<char> mask(size_t(n) + 1, false);
    // Fences: the flag flips after each "```" and holds for the rest of its line. The mask starts
    // false, so only the stretches where the flag is set are written.
    qsizetype i = 0;
    while (i < n) {
        const qsizetype tick = text::indexOfTriple(t, u'`', i);
        // The fence's first backtick still takes the state before the fence, hence the + 1. This
        // matches withinCode.
        const qsizetype upTo = tick < 0 ? n : tick + 1;
        if (flag)
            std::fill(mask.begin() + i, mask.begin() + upTo, true);
        if (tick < 0) {
            i = n;
            break;
        }
        flag = !flag;
        const qsizetype nl = text::indexOf(t, u'\n', tick);
        const qsizetype stop = nl < 0 ? n : nl;
        if (flag)
            std::fill(mask.begin() + tick + 1, mask.begin() + stop, true);
        // The walk goes on at the line break itself, so the next round fills from there with the
        // new state.
        i = stop;
    }
    mask[size_t(n)] = flag;
    // Code spans, and everything after an opening that nothing closes.
    i = afterOpenSpan(runs, span);
    // Fills nothing without an open span (i is 0), the span up to the end of its closing run with
    // one, and the whole mask including the end entry when nothing closes it.
    std::fill(mask.begin(), mask.begin() + (i < 0 ? n + 1 : i), true);
    while (i >= 0 && i < n) {
        i = runs.nextUnit(i, n);
        if (i < 0)
            break;
        const qsizetype r = runs.runFrom(i);
        if (r >= 3) {
            i += r;
            continue;
        }
        const qsizetype e = runs.nextExact(i + r, r);
        const qsizetype end = e < 0 ? n + 1 : e + r;
        // The opening run's first backtick stays outside and the closing run is inside, as in
        // walkInlineCode. In "a `b` c" entries 3 and 4 are set. Without a closing run the fill
        // takes in the end entry too.
        std::fill(mask.begin() + i + 1, mask.begin() + end, true);
        if (e < 0)
            break;
        i = end;
    }
    return mask;
}
} // namespace

std::vector<char> codeMask(QStringView t, bool flag, qsizetype span)
{
    return walkCodeMask(t, flag, span, SearchedRuns{t});
}

std::vector<char> codeMask(QStringView t, bool flag, qsizetype span, const UnitRuns &runs)
{
    return walkCodeMask(t, flag, span, runs);
}

namespace {
#if defined(__SSE2__)
// The eight places from `i` (at least 1, and `i + 9` at most the text's size) that hold a tilde with a
// word character on each side, two mask bits per place; tested at once, without a branch per tilde: in
// text dense with tildes the neighbours' tests would each go either way.
[[gnu::always_inline]] inline unsigned wordTildeHits(const char16_t *b, qsizetype i)
{
    const __m128i zero = _mm_setzero_si128();
    const auto word = [&](const __m128i x) {
        // A range test in one saturating subtraction: after taking off 'a', a unit within 25
        // becomes 0, and one below 'a' wraps to a large value and fails. OR with 0x20 folds
        // capitals first: 'Z' becomes 'z', 25 after the subtraction, and passes.
        const __m128i letter = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_sub_epi16(_mm_or_si128(x, _mm_set1_epi16(0x20)), _mm_set1_epi16(short(u'a'))),
                           _mm_set1_epi16(25)),
            zero);
        const __m128i digit = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_sub_epi16(x, _mm_set1_epi16(short(u'0'))), _mm_set1_epi16(9)), zero);
        const __m128i under = _mm_cmpeq_epi16(x, _mm_set1_epi16(short(u'_')));
        // Units above 0x7F count as word characters. The scalar test in isWordTilde works on the
        // same texts, so both have to give the same answer for a unit, or the result would depend
        // on where the blocks fall.
        const __m128i ascii = _mm_cmpeq_epi16(_mm_subs_epu16(x, _mm_set1_epi16(0x7F)), zero);
        return _mm_or_si128(_mm_or_si128(letter, digit),
                            _mm_or_si128(under, _mm_andnot_si128(ascii, _mm_set1_epi16(-1))));
    };
    const auto load = [b](qsizetype k) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + k)); };
    const __m128i here = _mm_cmpeq_epi16(load(i), _mm_set1_epi16(short(u'~')));
    if (_mm_movemask_epi8(here) == 0)
        return 0;
    return unsigned(
        _mm_movemask_epi8(_mm_and_si128(here, _mm_and_si128(word(load(i - 1)), word(load(i + 1))))));
}
#endif

// Reads both neighbours without a bounds check: callers keep `i` between 1 and size - 2.
bool isWordTilde(const char16_t *b, qsizetype i)
{
    return b[i] == u'~' && text::isRepairWordChar(b[i - 1]) && text::isRepairWordChar(b[i + 1]);
}
} // namespace

qsizetype indexOfWordTilde(QStringView t, qsizetype from)
{
    const char16_t *const b = t.utf16();
    const qsizetype n = t.size();
    // A tilde at either end of the text lacks a neighbour, so the search starts at 1 at the
    // earliest and the last loop stops before the final unit.
    qsizetype i = std::max<qsizetype>(from, 1);
#if defined(__SSE2__)
    for (; i + 9 <= n; i += 8) {
        if (const unsigned bits = wordTildeHits(b, i))
            return i + (__builtin_ctz(bits) >> 1);
    }
#endif
    for (; i + 1 < n; ++i) {
        if (isWordTilde(b, i))
            return i;
    }
    return -1;
}

// Returns a null string and leaves `escapedMask` empty when there is nothing to escape, so a
// caller must then go on with its own text and mask. `code` needs an entry for each unit of `t`;
// an extra end entry, as codeMask makes, is carried over. For "a~b" the result is "a\~b", and a
// mask of 4 entries grows to 5.
QString escapeWordTildes(QStringView t, qsizetype from, const std::vector<char> &code,
                         std::vector<char> &escapedMask)
{
    escapedMask.clear();
    // The places to escape, found in one pass: a search started again after each tilde read its last
    // units one by one every time.
    constexpr int kInline = 32;
    qsizetype inlinePlaces[kInline];
    std::vector<qsizetype> morePlaces;
    qsizetype count = 0;
    const auto take = [&](qsizetype i) {
        // A tilde in code stays as it is, since a backslash there would show as text.
        if (code[size_t(i)])
            return;
        if (count < kInline)
            inlinePlaces[count] = i;
        else
            morePlaces.push_back(i);
        ++count;
    };
    const char16_t *const b = t.utf16();
    const qsizetype n = t.size();
    qsizetype i = std::max<qsizetype>(from, 1);
#if defined(__SSE2__)
    for (; i + 9 <= n; i += 8) {
        // Each hit sets two bits; 0x5555 keeps the lower one, so a tilde is taken once. Both loops
        // go left to right, and the copying below relies on the places being in ascending order.
        for (unsigned bits = wordTildeHits(b, i) & 0x5555u; bits; bits &= bits - 1)
            take(i + (__builtin_ctz(bits) >> 1));
    }
#endif
    for (; i + 1 < n; ++i) {
        if (isWordTilde(b, i))
            take(i);
    }
    if (count == 0)
        return {};
    // Each escaped tilde gets a backslash before it, whose code flag is the tilde's (outside code).
    QString out(n + count, Qt::Uninitialized);
    escapedMask.resize(code.size() + size_t(count));
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    char *m = escapedMask.data();
    qsizetype copied = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype at = k < kInline ? inlinePlaces[k] : morePlaces[size_t(k - kInline)];
        o = std::copy(b + copied, b + at, o);
        *o++ = u'\\';
        m = std::copy(code.begin() + copied, code.begin() + at, m);
        *m++ = code[size_t(at)];
        // `copied` stays on the tilde itself, so the next stretch copied begins with it, right
        // after the backslash.
        copied = at;
    }
    std::copy(b + copied, b + n, o);
    std::copy(code.begin() + copied, code.end(), m);
    return out;
}

// `m` is the state at the start of `t`. In "$$a$b$$" the first pair turns display math on, the
// lone dollar at 3 is ignored inside it, and the last pair turns it off.
MathState mathAt(QStringView t, qsizetype pos, MathState m)
{
    const qsizetype n = t.size();
    qsizetype i = 0;
    // Only starts before `pos` are looked for, while the tests below read `t` itself, so a "$$"
    // that begins just before `pos` is still taken as a pair.
    const QStringView searched = t.first(std::min(n, std::max<qsizetype>(pos, 0)));
    while (i < n && i < pos) {
        i = text::indexOfAny(searched, i, u'$', u'\\');
        if (i < 0)
            break;
        if (t[i] == u'$' && i + 1 < n && t[i + 1] == u'$') {
            m.display = !m.display;
            i += 2;
        } else if (t[i] == u'$' && !m.display) {
            m.inlineMath = !m.inlineMath;
            // An escaped dollar is passed together with its backslash, so it changes neither
            // state.
            ++i;
        } else if (t[i] == u'\\' && i + 1 < n && t[i + 1] == u'$') {
            i += 2;
        } else {
            ++i;
        }
    }
    return m;
}

// Both walk back over the marker's line, eight units at a time: a line without the units they stop at
// is read to its start.
bool withinLinkUrl(QStringView t, qsizetype pos)
{
    // The nearest of the three units decides: a ")" or a line break means no URL is open, and a
    // "(" counts only right after a "]". In "[a](b_c" the walk back from the "_" stops at 3, with
    // "]" at 2.
    const qsizetype i = text::lastIndexOfAny(t, pos - 1, u')', u'\n', u'(');
    return i > 0 && t[i] == u'(' && t[i - 1] == u']';
}

bool withinHtmlTag(QStringView t, qsizetype pos)
{
    const qsizetype i = text::lastIndexOfAny(t, pos - 1, u'>', u'\n', u'<');
    // The "<" has to be followed by a letter or "/", so the one in "a < b_c" opens no tag.
    return i >= 0 && t[i] == u'<' && i + 1 < t.size() &&
           (text::isAsciiLetter(t[i + 1].unicode()) || t[i + 1] == u'/');
}

// Such a line's markers draw a rule and open no emphasis, so the Eligible functions leave them
// out. "* * *" passes; "**" has too few marks and "***a" holds another unit.
bool isRuleLine(QStringView t, qsizetype pos)
{
    // At 0 there is nothing to search, and a start of -1 would count from the end of the text.
    const qsizetype start = pos > 0 ? text::lastIndexOf(t, u'\n', pos - 1) + 1 : 0;
    qsizetype end = text::indexOf(t, u'\n', pos);
    if (end < 0)
        end = t.size();
    const QStringView line = text::trimmed(t.mid(start, end - start));
    if (line.isEmpty())
        return false;
    const QChar first = line[0];
    if (first != u'-' && first != u'*' && first != u'_')
        return false;
    int marks = 0;
    for (QChar c : line) {
        if (c == first)
            ++marks;
        else if (c != u' ' && c != u'\t')
            return false;
    }
    return marks >= 3;
}

// True only when nothing but a list marker and the white space after it stands between the line's
// start and `pos`. In "- **" place 2 passes; in "- a **" place 4 does not.
bool isInsideListItem(QStringView t, qsizetype pos)
{
    const qsizetype start = pos > 0 ? text::lastIndexOf(t, u'\n', pos - 1) + 1 : 0;
    const QStringView before = t.mid(start, pos - start);
    qsizetype i = 0;
    const qsizetype n = before.size();
    while (i < n && text::isWhite(before[i]))
        ++i;
    if (i >= n)
        return false;
    if (before[i] == u'-' || before[i] == u'*' || before[i] == u'+') {
        ++i;
    } else {
        const qsizetype d = i;
        while (i < n && text::isAsciiDigit(before[i].unicode()))
            ++i;
        if (i == d || i >= n || (before[i] != u'.' && before[i] != u')'))
            return false;
        ++i;
    }
    const qsizetype w = i;
    while (i < n && text::isWhite(before[i]))
        ++i;
    // At least one white unit must follow the list marker, and the prefix must end there.
    return i == n && i > w;
}

namespace {
// The marker kinds the counts keep apart; 0 is every other unit, counted in a slot nobody reads.
enum MarkerSlot : unsigned char { otherSlot, starSlot, underSlot, tildeSlot, dollarSlot, slotCount };
struct MarkerSlots {
    unsigned char slot[128] = {};
    constexpr MarkerSlots()
    {
        slot[u'*'] = starSlot;
        slot[u'_'] = underSlot;
        slot[u'~'] = tildeSlot;
        slot[u'$'] = dollarSlot;
    }
};
constexpr MarkerSlots kMarkerSlots;
} // namespace

namespace {
// `walk`, given for a text without a backtick from no open span: the walk goes on from it, keeps its
// place before the text's last unit, then counts that unit.
template <typename Runs>
OutsideCodeCounts walkCounts(QStringView t, qsizetype span, qsizetype limit, const Runs &runs,
                             PlainCounts::Walk *walk = nullptr)
{
    OutsideCodeCounts out;
    const qsizetype n = t.size();
    // With a `walk` the last unit is held back: whether it is a pair, or ends a run, depends on
    // the unit after it, which a longer text may still bring.
    qsizetype stop = walk ? std::max<qsizetype>(0, n - 1) : limit < 0 ? n : limit;
    qsizetype i = afterOpenSpan(runs, span);
    if (i < 0) {
        // `open` is left alone, as no run opens in this text. leaveOpen in summarize accepts only
        // a count of one, so this makes the summary undecided.
        out.unresolved = true;
        return out;
    }
    if (i > stop) {
        out.endSpan = span;
        return out;
    }
    // Pairs of each marker, runs of "*" and "_", and after a counted pair where its second marker
    // stands (the pair counters consume it). The markers between two backticks are counted by table
    // and arithmetic, without a branch per marker kind or neighbour that goes either way with the text.
    int pairs[slotCount] = {};
    int singles[slotCount] = {};
    qsizetype consumed[slotCount] = {-1, -1, -1, -1, -1};
    if (walk && walk->at >= 0) {
        i = walk->at;
        std::copy(std::begin(walk->pairs), std::end(walk->pairs), std::begin(pairs));
        std::copy(std::begin(walk->singles), std::end(walk->singles), std::begin(singles));
        std::copy(std::begin(walk->consumed), std::end(walk->consumed), std::begin(consumed));
    }
    const char16_t *const b = t.utf16();
    const auto count = [&](qsizetype k) {
        const char16_t c = b[k];
        const unsigned slot = c < 128 ? unsigned(kMarkerSlots.slot[c]) : unsigned(otherSlot);
        const bool same = k + 1 < n && b[k + 1] == c;
        // A pair starts where the next unit is equal and this one is not already the second of a
        // pair. "***" gives one pair (0 and 1), "****" two. The `consumed` entry is what keeps
        // pairs from overlapping.
        const bool pair = same & (consumed[slot] != k);
        pairs[slot] += pair;
        consumed[slot] = pair ? k + 1 : consumed[slot];
        const bool escaped = k > 0 && b[k - 1] == u'\\';
        // Counted at the last unit of a run, so a run of "*" or "_" adds one whatever its length,
        // unless a backslash stands right before that unit.
        singles[slot] += (slot == starSlot || slot == underSlot) & !same & !escaped;
    };
    const auto settle = [&]() {
        out.doubleStar = pairs[starSlot];
        out.doubleUnder = pairs[underSlot];
        out.doubleTilde = pairs[tildeSlot];
        out.dollarPairs = pairs[dollarSlot];
        out.singleStar = singles[starSlot];
        out.singleUnder = singles[underSlot];
    };
    while (i < stop) {
        // The units before the next backtick, eight at a time; a block without any marker is passed.
        qsizetype tick = -1;
#if defined(__SSE2__)
        while (i + 8 <= stop) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
            const __m128i ticks = _mm_cmpeq_epi16(block, _mm_set1_epi16(short(u'`')));
            __m128i any = _mm_or_si128(ticks, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(u'*'))));
            any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(u'_'))));
            any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(u'~'))));
            any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(u'$'))));
            // One bit per unit: the markers before the first backtick are counted, in turn.
            const unsigned anyBits = unsigned(_mm_movemask_epi8(_mm_packs_epi16(any, _mm_setzero_si128())));
            if (anyBits == 0) {
                i += 8;
                continue;
            }
            const unsigned tickBits =
                unsigned(_mm_movemask_epi8(_mm_packs_epi16(ticks, _mm_setzero_si128())));
            // The units below the first backtick (all eight without one).
            const unsigned below = tickBits ? (tickBits & (0u - tickBits)) - 1 : 0xFFu;
            for (unsigned bits = anyBits & below; bits; bits &= bits - 1)
                count(i + __builtin_ctz(bits));
            if (tickBits) {
                tick = i + __builtin_ctz(tickBits);
                break;
            }
            i += 8;
        }
#endif
        // Takes what the blocks leave: fewer than eight units before `stop`, or everything without
        // SSE2.
        if (tick < 0) {
            for (; i < stop && b[i] != u'`'; ++i)
                count(i);
            if (i >= stop)
                break;
            tick = i;
        }
        i = tick;
        const qsizetype r = runs.runFrom(i);
        if (r >= 3) {
            // Only the rest of the fence's own line is left out. The walk resumes at the line
            // break, so markers on the lines inside the fenced block are counted.
            const qsizetype nl = text::indexOf(t, u'\n', i);
            i = nl < 0 ? n : nl;
            continue;
        }
        const qsizetype e = runs.nextExact(i + r, r);
        if (e >= 0 && e + r > stop) {
            // The closing run ends past `stop`: the counts stop at the opening run, and the next
            // segment's walk starts inside this span.
            out.endSpan = r;
            settle();
            return out;
        }
        if (e >= 0) {
            i = e + r;
        } else {
            if (out.open++ == 0) {
                out.openAt = i;
                out.openRun = r;
                settle();
                // summarize reads beforeOpen by index, so this order has to match the one there.
                // It holds the counts for the case where later text closes the run and so hides
                // what follows it.
                const int counts[6] = {out.doubleStar,  out.doubleUnder, out.doubleTilde,
                                       out.dollarPairs, out.singleStar,  out.singleUnder};
                std::copy(std::begin(counts), std::end(counts), std::begin(out.beforeOpen));
            }
            out.unresolved = true;
            // The backtick is passed as plain text and the counting goes on, which gives the
            // counts for a text that never closes the run.
            ++i;
        }
    }
    if (walk) {
        // The state is saved before the held-back unit is counted. Saved afterwards, it would keep
        // a verdict that a longer text can overturn: after "a *" the star is single, and in "a **"
        // it starts a pair.
        walk->at = i;
        std::copy(std::begin(pairs), std::end(pairs), std::begin(walk->pairs));
        std::copy(std::begin(singles), std::end(singles), std::begin(walk->singles));
        std::copy(std::begin(consumed), std::end(consumed), std::begin(walk->consumed));
        for (; i < n; ++i)
            count(i);
    }
    settle();
    return out;
}

} // namespace

// `t` must hold no backtick, as the saved walk knows nothing of spans. The walk resumes from the
// kept text that is the longest beginning of `t`, or starts afresh when none fits.
OutsideCodeCounts PlainCounts::count(const QString &t)
{
    // The longest text kept that `t` begins with.
    const Entry *from = nullptr;
    for (const Entry &entry : _entries) {
        if (entry.walk.at >= 0 && entry.walk.at < t.size() && entry.text.size() <= t.size() &&
            (!from || entry.text.size() > from->text.size()) &&
            text::commonPrefix(entry.text, t) == entry.text.size())
            from = &entry;
    }
    // A copy, because the entry written below may be the one it came from.
    Walk walk = from ? from->walk : Walk{};
    const OutsideCodeCounts out = walkCounts(t, 0, -1, SearchedRuns{t}, &walk);
    // The first text goes into entry 0, and later calls overwrite entry 1, so both the starting
    // text and the latest one can serve as a beginning.
    Entry &to = _entries[_first ? 0 : 1];
    _first = false;
    to.text = t;
    to.walk = walk;
    return out;
}

OutsideCodeCounts countOutsideCode(QStringView t, qsizetype span, qsizetype limit)
{
    return walkCounts(t, span, limit, SearchedRuns{t});
}

OutsideCodeCounts countOutsideCode(QStringView t, qsizetype span, qsizetype limit, const UnitRuns &runs)
{
    return walkCounts(t, span, limit, runs);
}

namespace {
// Counts in `openings` the runs of one or two backticks that nothing closes; paired runs add
// nothing. A block opened by three or more hides all runs up to its closing one, whereas
// walkCounts passes over only the fence's line.
template <typename Runs>
BacktickCount walkTicks(QStringView t, qsizetype openTriple, qsizetype span, qsizetype limit,
                        const Runs &runs)
{
    BacktickCount out;
    const qsizetype n = limit < 0 ? t.size() : limit;
    // The end of the closing run of at least `r` backticks searched from `j`, or -1.
    const auto closeOfTriple = [&](qsizetype j, qsizetype r) -> qsizetype {
        for (j = runs.nextUnit(j, n); j >= 0; j = runs.nextUnit(j, n)) {
            const qsizetype k = runs.runFrom(j);
            if (k >= r)
                return j + k;
            // A shorter run inside the block is passed whole, so its later backticks are not
            // measured again as a new run.
            j += k;
        }
        return -1;
    };
    qsizetype i = 0;
    if (openTriple > 0) {
        i = closeOfTriple(0, openTriple);
        if (i < 0) {
            // The block goes on past this text, so its length is handed on unchanged for the next
            // segment.
            out.openTriple = openTriple;
            return out;
        }
    } else if (span > 0) {
        i = afterOpenSpan(runs, span);
        if (i < 0) {
            out.unresolved = true;
            return out;
        }
        if (i > n) {
            out.endSpan = span;
            return out;
        }
    }
    while (i < n) {
        i = runs.nextUnit(i, n);
        if (i < 0)
            break;
        const qsizetype r = runs.runFrom(i);
        if (r >= 3) {
            const qsizetype next = closeOfTriple(i + r, r);
            if (next < 0) {
                // Nothing before the limit closes the block, so what remains lies in it and holds
                // no openings.
                out.openTriple = r;
                return out;
            }
            i = next;
            continue;
        }
        const qsizetype e = runs.nextExact(i + r, r);
        // The closing run is in the text read ahead. The run is therefore not an opening, and the
        // next segment starts inside its span.
        if (e >= 0 && e + r > n) {
            out.endSpan = r;
            return out;
        }
        if (e >= 0) {
            i = e + r;
        } else {
            if (out.openings++ == 0) {
                out.openAt = i;
                out.openRun = r;
            }
            out.unresolved = true;
            ++i;
        }
    }
    return out;
}

} // namespace

BacktickCount countSingleBackticks(QStringView t, qsizetype openTriple, qsizetype span, qsizetype limit)
{
    return walkTicks(t, openTriple, span, limit, SearchedRuns{t});
}

BacktickCount countSingleBackticks(QStringView t, qsizetype openTriple, qsizetype span, qsizetype limit,
                                   const UnitRuns &runs)
{
    return walkTicks(t, openTriple, span, limit, runs);
}

// Counts triples without overlap, so a run of six backticks gives two. Only starts before `limit`
// count.
int countTripleBackticks(QStringView t, qsizetype limit)
{
    int count = 0;
    for (qsizetype i = text::indexOfTriple(t, u'`', 0); i >= 0 && i < limit;
         i = text::indexOfTriple(t, u'`', i + 3))
        ++count;
    return count;
}

namespace {
struct PresentTable {
    unsigned bits[128] = {};
    constexpr PresentTable()
    {
        bits[u'`'] = hasBacktick;
        bits[u'*'] = hasStar;
        bits[u'_'] = hasUnderscore;
        bits[u'~'] = hasTilde;
        bits[u'<'] = hasLess;
        bits[u'>'] = hasGreater;
        bits[u'['] = hasOpenBracket;
        bits[u']'] = hasCloseBracket;
        bits[u'\n'] = hasNewline;
        bits[u'$'] = hasDollar;
        // These units get a bit of their own, so a set of 0 means that none of the listed units or
        // control characters is present.
        for (char16_t c : {u'(', u')', u'\\', char16_t(0x7F)})
            bits[c] = hasOther;
        for (char16_t c = 0; c < 0x20; ++c) {
            if (c != u'\n')
                bits[c] = hasOther;
        }
    }
};
constexpr PresentTable kPresent;
} // namespace

unsigned presentUnits(QStringView t)
{
    unsigned out = 0;
    for (const QChar c : t) {
        // Units from 128 up lie outside the table and add no bit.
        if (c.unicode() < 128)
            out |= kPresent.bits[c.unicode()];
    }
    return out;
}

// Whole runs are stepped over, so "****" counts nothing rather than a triple and a star.
int countExactTripleStarRuns(QStringView t)
{
    int count = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        i = text::indexOf(t, u'*', i);
        if (i < 0)
            break;
        const qsizetype r = countRun(t, i, u'*');
        if (r == 3)
            ++count;
        i += r;
    }
    return count;
}

// Looks only at the text's last star, so in "***a*" the earlier triple does not match and the
// result is -1.
qsizetype matchTripleStar(QStringView t)
{
    const qsizetype z = text::lastIndexOf(t, u'*');
    return z >= 2 && t[z - 1] == u'*' && t[z - 2] == u'*' ? z - 2 : -1;
}

qsizetype matchDoubleStar(QStringView t)
{
    const qsizetype last = lastIndexOfPair(t, u'*', u'*');
    if (last < 0)
        return -1;
    // In a run of three or more the match moves one place left: in "a***" the last pair is at 2
    // and the result is 1. A later lone star does not hide the pair, so "**a*" gives 0.
    return last > 0 && t[last - 1] == u'*' ? last - 1 : last;
}

// Unlike matchDoubleStar, the last `c` itself must end the pair: "__a_" gives -1, and "___" gives
// 1.
qsizetype matchDoubled(QStringView t, QChar c)
{
    const qsizetype z = text::lastIndexOf(t, c.unicode());
    return z >= 1 && t[z - 1] == c ? z - 1 : -1;
}

qsizetype matchSingle(QStringView t, QChar c)
{
    return text::lastIndexOf(t, c.unicode());
}

// Matches a text that ends in exactly one `c` with the `c` before it doubled, as in "**a*", where
// the result is 0. Four units are the least that can hold this.
qsizetype matchDoubledThenOne(QStringView t, QChar c)
{
    const qsizetype n = t.size();
    if (n < 4 || t[n - 1] != c || t[n - 2] == c)
        return -1;
    const qsizetype z = text::lastIndexOf(t, c.unicode(), n - 2);
    return z >= 1 && t[z - 1] == c ? z - 1 : -1;
}

qsizetype tagCandidate(QStringView t)
{
    const qsizetype n = t.size();
    // Only the open last line is cut: a finished line's "<" (as in `a<b`) is prose, not a tag in progress.
    const qsizetype from = std::max(text::lastIndexOf(t, u'>'), text::lastIndexOf(t, u'\n')) + 1;
    // The first fitting "<" is taken, not the last, and one that ends the text does not fit yet.
    // In "a < b <c" the one at 2 is followed by a space, so the result is 6.
    for (qsizetype i = text::indexOf(t, u'<', from); i >= 0 && i + 1 < n; i = text::indexOf(t, u'<', i + 1)) {
        if (text::isAsciiLetter(t[i + 1].unicode()) || t[i + 1] == u'/')
            return i;
    }
    return -1;
}

bool tripleStarEligible(QStringView t, qsizetype s, const CodeTest &code)
{
    return !code(s) && !isRuleLine(t, s);
}

// Besides code and rule lines, this leaves out a marker that directly follows a list marker, as in
// "- **".
bool doubleMarkerEligible(QStringView t, qsizetype s, const CodeTest &code)
{
    return !code(s) && !isRuleLine(t, s) && !isInsideListItem(t, s);
}

namespace {
bool inMath(QStringView t, qsizetype s, MathState math, bool dollars)
{
    // `dollars` may be false only when `t` holds no dollar: then the state at its start holds
    // throughout and the scan is spared.
    return dollars ? withinMath(t, s, math) : math.display || math.inlineMath;
}
} // namespace

bool starEligible(QStringView t, qsizetype s, const CodeTest &code, MathState math, bool dollars)
{
    // Leaves out a star that belongs to a longer run, and one between two word characters as in
    // "a*b".
    return !code(s) && !isRuleLine(t, s) && !inMath(t, s, math, dollars) && !(s > 0 && t[s - 1] == u'*') &&
           !(isWordAt(t, s - 1) && isWordAt(t, s + 1));
}

bool underscoreEligible(QStringView t, qsizetype s, const CodeTest &code, MathState math, bool dollars)
{
    // In a link's URL or inside a tag an underscore is part of the address or attribute, and
    // between word characters, as in "snake_case", part of a name.
    return !code(s) && !isRuleLine(t, s) && !inMath(t, s, math, dollars) && !withinLinkUrl(t, s) &&
           !withinHtmlTag(t, s) && !(isWordAt(t, s - 1) && isWordAt(t, s + 1));
}

bool doubleTildeEligible(QStringView t, qsizetype s, const CodeTest &code)
{
    // No rule-line test is needed, since isRuleLine accepts only "-", "*" and "_". A word
    // character right before the tildes, as in "a~~", means they do not open a strikethrough.
    return !code(s) && !isWordAt(t, s - 1);
}

} // namespace rillmark::detail
