/*
 * Compiles a Lua-style pattern into a row of items and matches it against byte strings without
 * recursion. The caller sizes a block with storageFor, builds in it with buildIn and calls find,
 * which runs matchAt from successive starts. matchAt walks the items, pushing a frame where an
 * item may take another number of bytes, and backtrack reopens the newest frame when an item does
 * not fit. A malformed pattern builds too, ending in a fault item that matching reports on
 * reaching it. Frames, captures and the fault message belong to the pattern, so one object serves
 * one match at a time.
 */
#include "controllogic/LuaPattern.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
    /** 256 bits, one per byte value. */
    struct ByteSet
    {
        uint64_t bits[4] = {};

        // The top two bits of c pick the word and the low six the bit in it: 'a' is 97, so word 1,
        // bit 33.
        bool contains (unsigned char c) const noexcept  { return ((bits[c >> 6] >> (c & 63)) & 1) != 0; }
        // The cast comes before the shift because the count goes up to 63, more than an int can
        // take.
        void add (unsigned char c) noexcept             { bits[c >> 6] |= (uint64_t) 1 << (c & 63); }

        void addAll (const ByteSet& other) noexcept
        {
            for (int i = 0; i < 4; ++i)
                bits[i] |= other.bits[i];
        }

        ByteSet complement() const noexcept
        {
            ByteSet result;

            for (int i = 0; i < 4; ++i)
                result.bits[i] = ~bits[i];

            return result;
        }
    };

    /** The sets of the class letters, read from the C library once. */
    struct ClassTable
    {
        // The sets follow the C locale in force when the table is first used; a later locale
        // change does not alter them.
        ClassTable()
        {
            using Test = int (*) (int);
            const struct { char letter; Test test; } classes[] = {
                { 'a', std::isalpha }, { 'c', std::iscntrl }, { 'd', std::isdigit }, { 'g', std::isgraph },
                { 'l', std::islower }, { 'p', std::ispunct }, { 's', std::isspace }, { 'u', std::isupper },
                { 'w', std::isalnum }, { 'x', std::isxdigit }, { 'z', [] (int c) { return c == 0 ? 1 : 0; } },
            };

            for (const auto& entry : classes)
            {
                const auto lower = (unsigned char) entry.letter;
                const auto upper = (unsigned char) std::toupper (lower);

                // c is an int because the C tests accept 0 to 255, where a plain char could be
                // negative, and a byte counter could never reach 256.
                for (int c = 0; c < 256; ++c)
                    if (entry.test (c) != 0)
                        sets[lower].add ((unsigned char) c);

                // The capital letter is the complement over all 256 values, so %D accepts the zero
                // byte as well as letters.
                sets[upper] = sets[lower].complement();
                known[lower] = known[upper] = true;
            }
        }

        static const ClassTable& get()
        {
            // A local static is initialised once even when several threads arrive here together.
            static const ClassTable table;
            return table;
        }

        ByteSet sets[128];
        bool known[256] = {};
    };

    /** The set a '%' escape stands for: a class, or the character itself. */
    ByteSet escapeSet (unsigned char letter)
    {
        const auto& table = ClassTable::get();

        // known must be asked before sets is indexed: sets has 128 entries, while letter may be
        // any byte up to 255.
        if (table.known[letter])
            return table.sets[letter];

        // Reached for escaped punctuation such as "%." and for letters that name no class.
        ByteSet single;
        single.add (letter);
        return single;
    }
}

//==============================================================================
struct LuaPattern::Item
{
    // literal, anyByte and byteSet consume one byte and are the kinds that can carry a Repeat;
    // matchAt ignores repeat for the others.
    enum Kind : uint8_t
    {
        literal,        // one byte: `first`
        anyByte,
        byteSet,        // one byte of `set`
        openCapture,    // `index`
        positionCapture,
        closeCapture,
        backReference,  // the text of capture `index`
        balanced,       // %b`first``second`
        frontier,       // %f[`set`]
        endOfSubject,
        fault           // faultText; without one, the capture index `index` is out of range
    };

    enum Repeat : uint8_t
    {
        once,
        greedyAny,      // *
        greedySome,     // +
        lazyAny,        // -
        optional        // ?
    };

    // readSingle relies on this default: its plain-byte branch sets only `first`.
    Kind kind = literal;
    Repeat repeat = once;
    unsigned char first = 0;
    unsigned char second = 0;
    // Counts captures from 0, except in a fault, where it is the number as written after the '%'.
    int index = 0;
    const char* faultText = nullptr;
    ByteSet set;
};

/** A choice left open on the way: the repeated item at `item`, which began
    at `base` and now holds `count` bytes. */
struct LuaPattern::Frame
{
    size_t item;
    size_t base;
    size_t count;
};

// Places the pattern object, its items and its frames in one block. Offsets are rounded up to 16
// bytes (17 becomes 32), which keeps the arrays aligned as long as the block itself is.
struct LuaPattern::Layout
{
    static constexpr size_t align (size_t bytes) noexcept { return (bytes + 15) & ~(size_t) 15; }

    // Every item read uses up at least one pattern byte and a fault ends the reading, so the items
    // never outnumber the bytes. The same bound holds for frames: open frames have strictly rising
    // item numbers, so an item has at most one at a time.
    explicit Layout (size_t patternLength)
        : maxItems (patternLength + 2),
          itemsOffset (align (sizeof (LuaPattern))),
          framesOffset (itemsOffset + align (maxItems * sizeof (Item))),
          total (framesOffset + align (maxItems * sizeof (Frame)))
    {
    }

    size_t maxItems, itemsOffset, framesOffset, total;
};

//==============================================================================
/** Reads the pattern left to right into items; stops at the first fault. */
class LuaPattern::Compiler
{
public:
    Compiler (LuaPattern& target, const char* text, size_t length) : pattern (target), p (text), n (length) {}

    void run (bool ignoreAnchor)
    {
        size_t at = 0;

        // With ignoreAnchor a leading '^' stays in the text and is read as an ordinary byte.
        if (! ignoreAnchor && n > 0 && p[0] == '^')
        {
            pattern.anchored = true;
            at = 1;
        }

        while (at < n)
            if (! readItem (at))
                return;
    }

private:
    // Constructs the item in raw storage without a bounds check; the room comes from Layout's item
    // count.
    Item& add (Item::Kind kind)
    {
        auto& item = *new (pattern.items + pattern.numItems++) Item();
        item.kind = kind;
        return item;
    }

    // Returns false so that a reader can pass the result straight on and end the compilation. Only
    // the text pointer is kept, so the text must outlive the pattern, as string literals do.
    bool addFault (const char* text, int index = 0)
    {
        auto& item = add (Item::fault);
        item.faultText = text;
        item.index = index;
        return false;
    }

    bool isOpen (int capture) const
    {
        for (int i = 0; i < numOpen; ++i)
            if (open[i] == capture)
                return true;

        return false;
    }

    /** One item at `at`; false after a fault, which ends the pattern. */
    bool readItem (size_t& at)
    {
        const auto c = (unsigned char) p[at];

        if (c == '(')
        {
            // This limit also protects `open`, which has maxCaptures entries and never holds more
            // than the captures counted so far.
            if (numCaptures == maxCaptures)
                return addFault ("too many captures");

            if (at + 1 < n && p[at + 1] == ')')
            {
                // A position capture is complete at once, so it is not put on the open stack and
                // no ')' belongs to it.
                add (Item::positionCapture).index = numCaptures++;
                at += 2;
            }
            else
            {
                add (Item::openCapture).index = numCaptures;
                open[numOpen++] = numCaptures++;
                ++at;
            }

            pattern.numCaptures = numCaptures;
            return true;
        }

        if (c == ')')
        {
            if (numOpen == 0)
                return addFault ("invalid pattern capture");

            // A ')' closes the capture opened last: in "((a)b)" the first one closes capture 1,
            // the second capture 0.
            add (Item::closeCapture).index = open[--numOpen];
            ++at;
            return true;
        }

        // '$' marks the end only as the last pattern byte; in "a$b" it falls through to readSingle
        // as a literal.
        if (c == '$' && at + 1 == n)
        {
            add (Item::endOfSubject);
            ++at;
            return true;
        }

        if (c == '%' && at + 1 < n)
        {
            const auto next = (unsigned char) p[at + 1];

            if (next == 'b')
            {
                if (at + 3 >= n)
                    return addFault ("malformed pattern (missing arguments to '%b')");

                auto& item = add (Item::balanced);
                item.first = (unsigned char) p[at + 2];
                item.second = (unsigned char) p[at + 3];
                at += 4;
                return true;
            }

            if (next == 'f')
            {
                at += 2;

                if (at >= n || p[at] != '[')
                    return addFault ("missing '[' after '%f' in pattern");

                // Read into a local first, so that a malformed set adds just its fault and no
                // frontier item before it.
                ByteSet set;

                if (! readSet (at, set))
                    return false;

                add (Item::frontier).set = set;
                return true;
            }

            if (std::isdigit (next) != 0)
            {
                const int capture = next - '1';

                // "%1" gives capture 0, and "%0" gives -1 and is refused. A capture still open, as
                // in "(a%1)", is refused too, since its length is not settled yet. Adding 1
                // restores the digit for the message.
                if (capture < 0 || capture >= numCaptures || isOpen (capture))
                    return addFault (nullptr, capture + 1);

                add (Item::backReference).index = capture;
                at += 2;
                return true;
            }
        }

        // The items handled above take no repetition mark, so in "(a)*" the star arrives here as a
        // literal.
        return readSingle (at);
    }

    /** A single-byte class with the repetition mark that may follow it. */
    bool readSingle (size_t& at)
    {
        Item item;
        const auto c = (unsigned char) p[at];

        if (c == '.')
        {
            item.kind = Item::anyByte;
            ++at;
        }
        else if (c == '%')
        {
            if (at + 1 >= n)
                return addFault ("malformed pattern (ends with '%')");

            item.kind = Item::byteSet;
            item.set = escapeSet ((unsigned char) p[at + 1]);
            at += 2;
        }
        else if (c == '[')
        {
            if (! readSet (at, item.set))
                return false;

            item.kind = Item::byteSet;
        }
        else
        {
            item.first = c;
            ++at;
        }

        // One mark at most is taken: in "a**" the second star becomes a literal item of its own.
        if (at < n)
        {
            switch (p[at])
            {
                case '*': item.repeat = Item::greedyAny;  ++at; break;
                case '+': item.repeat = Item::greedySome; ++at; break;
                case '-': item.repeat = Item::lazyAny;    ++at; break;
                case '?': item.repeat = Item::optional;   ++at; break;
                default: break;
            }
        }

        add (item.kind) = item;
        return true;
    }

    /** A bracketed set at `at` (its '['). The closing ']' is the first one
        after the first member that no '%' escapes; inside, "x-y" is a range
        when y comes before that bracket. */
    bool readSet (size_t& at, ByteSet& set)
    {
        size_t begin = at + 1;
        const bool negated = begin < n && p[begin] == '^';

        if (negated)
            ++begin;

        size_t close = begin;

        // One member is consumed before ']' is looked for, so "[]]" is a set holding ']'. A '%'
        // takes the next byte with it, so "[%]]" means the same. Running off the end repeats the
        // loop, and the check at its top then adds the fault.
        do
        {
            if (close >= n)
                return addFault ("malformed pattern (missing ']')");

            if (p[close++] == '%' && close < n)
                ++close;
        }
        while (close >= n || p[close] != ']');

        for (size_t k = begin; k < close;)
        {
            const auto c = (unsigned char) p[k];

            if (c == '%')
            {
                // k + 1 is in range because the scan above stepped over each '%' together with the
                // byte after it.
                set.addAll (escapeSet ((unsigned char) p[k + 1]));
                k += 2;
            }
            else if (k + 2 < close && p[k + 1] == '-')
            {
                // b is an int so that a range ending at 255 terminates. A reversed range such as
                // "z-a" adds nothing.
                for (int b = c; b <= (unsigned char) p[k + 2]; ++b)
                    set.add ((unsigned char) b);

                k += 3;
            }
            else
            {
                // A '-' with no member after it lands here, so "[a-]" holds 'a' and '-'.
                set.add (c);
                ++k;
            }
        }

        // Complemented after all members are in, so '^' applies to the whole set, classes and
        // ranges included.
        if (negated)
            set = set.complement();

        at = close + 1;
        return true;
    }

    LuaPattern& pattern;
    const char* p;
    size_t n;
    int open[maxCaptures] = {};
    int numOpen = 0;
    int numCaptures = 0;
};

//==============================================================================
size_t LuaPattern::storageFor (const char*, size_t length)
{
    // Depends on the length alone, so buildIn must be given the same length that the block was
    // sized for.
    return Layout (length).total;
}

// The block must hold storageFor bytes for this length. A malformed pattern is not reported here:
// "ab%" fails quietly on "xyz", whose bytes never match 'a', and gives a fault on "abc", where
// matching gets past 'b'.
LuaPattern* LuaPattern::buildIn (void* storage, const char* text, size_t length, bool ignoreAnchor)
{
    const Layout layout (length);
    auto* base = static_cast<char*> (storage);
    auto* pattern = new (storage) LuaPattern();
    pattern->items = reinterpret_cast<Item*> (base + layout.itemsOffset);
    pattern->frames = reinterpret_cast<Frame*> (base + layout.framesOffset);
    Compiler (*pattern, text, length).run (ignoreAnchor);
    return pattern;
}

bool LuaPattern::isPlainText (const char* text, size_t length)
{
    // strchr also finds the terminating zero of its list, so a zero byte in the text needs the
    // second test to count as plain.
    for (size_t i = 0; i < length; ++i)
        if (std::strchr ("^$*+?.([%-", text[i]) != nullptr && text[i] != 0)
            return false;

    return true;
}

bool LuaPattern::matchesOne (const Item& item, const char* subject, size_t subjectLength, size_t position) const
{
    // This bound is what ends the greedy and lazy runs at the end of the subject.
    if (position >= subjectLength)
        return false;

    const auto c = (unsigned char) subject[position];

    switch (item.kind)
    {
        case Item::literal: return c == item.first;
        case Item::anyByte: return true;
        default:            return item.set.contains (c);
    }
}

/** Takes the newest open choice: a shorter greedy run, a longer lazy one, or
    an optional item left out. False when none is left. */
bool LuaPattern::backtrack (Frame*& top, Frame* bottom, const char* subject, size_t subjectLength,
                            size_t& item, size_t& position, int64_t& steps)
{
    // A frame stays on the stack while it may have further choices and is popped when it has none;
    // the search then goes on with the frame below.
    while (top != bottom)
    {
        ++steps;
        auto& frame = top[-1];
        const auto& repeated = items[frame.item];

        switch (repeated.repeat)
        {
            case Item::greedyAny:
            case Item::greedySome:
                // '+' must keep one byte, '*' may shrink to none. For "a*ab" on "aaab" the run
                // first takes 3 bytes and the next 'a' meets 'b'; cut to 2, the rest matches and
                // ends at 4.
                if (frame.count > (repeated.repeat == Item::greedySome ? 1u : 0u))
                {
                    --frame.count;
                    item = frame.item + 1;
                    position = frame.base + frame.count;
                    return true;
                }
                break;

            case Item::lazyAny:
                // A lazy run grows by one byte per retry, and only while that next byte still fits
                // the item.
                if (matchesOne (repeated, subject, subjectLength, frame.base + frame.count))
                {
                    ++frame.count;
                    item = frame.item + 1;
                    position = frame.base + frame.count;
                    return true;
                }
                break;

            case Item::optional:
                // Leaving the item out is its one alternative, so the frame goes before the match
                // resumes.
                item = frame.item + 1;
                position = frame.base;
                --top;
                return true;

            // Items without repetition push no frame; the case completes the switch.
            case Item::once:
                break;
        }

        --top;
    }

    return false;
}

// Tries one start position. The items run in a straight line, so a match passes each of them once.
// That is why backtracking restores no captures: those behind the reopened item are written again
// before anything reads them. A capture without its ')' ends a match with isFinished false.
LuaPattern::Outcome LuaPattern::matchAt (const char* subject, size_t subjectLength, size_t start,
                                         int64_t& stepsLeft, size_t& end)
{
    Frame* const bottom = frames;
    Frame* top = frames;
    size_t item = 0;
    size_t position = start;
    int64_t steps = 0;
    Outcome outcome = Outcome::failed;

    const auto fail = [&]
    {
        return backtrack (top, bottom, subject, subjectLength, item, position, steps);
    };

    for (;;)
    {
        // Checked once per item, while longer scans add their cost afterwards, so the budget can
        // end below zero. With 10 steps left, "a*" on 1000 'a' bytes counts 1001, is stopped at
        // 1002 and leaves -992.
        if (++steps > stepsLeft)
        {
            outcome = Outcome::outOfSteps;
            break;
        }

        if (item == numItems)
        {
            end = position;
            outcome = Outcome::matched;
            break;
        }

        const auto& current = items[item];
        bool moved = true;

        switch (current.kind)
        {
            case Item::literal:
            case Item::anyByte:
            case Item::byteSet:
            {
                switch (current.repeat)
                {
                    case Item::once:
                        moved = matchesOne (current, subject, subjectLength, position);
                        position += moved ? 1 : 0;
                        break;

                    case Item::greedyAny:
                    case Item::greedySome:
                    {
                        size_t count = 0;

                        // Takes the longest run at once; backtrack gives bytes back one by one
                        // from the count stored in the frame.
                        while (matchesOne (current, subject, subjectLength, position + count))
                            ++count;

                        steps += (int64_t) count;
                        // '+' with no byte pushes no frame and fails, which hands over to the
                        // older frames.
                        moved = count > 0 || current.repeat == Item::greedyAny;

                        if (moved)
                        {
                            *top++ = { item, position, count };
                            position += count;
                        }

                        break;
                    }

                    case Item::lazyAny:
                        *top++ = { item, position, 0 };
                        break;

                    case Item::optional:
                        // Without a fitting byte there is no choice to remember, and the match
                        // simply goes on to the next item.
                        if (matchesOne (current, subject, subjectLength, position))
                        {
                            *top++ = { item, position, 0 };
                            ++position;
                        }
                        break;
                }

                break;
            }

            case Item::openCapture:
                // Restarting the capture also clears isFinished, which may be left from an earlier
                // path.
                captures[current.index] = { position, 0, false, false };
                break;

            case Item::positionCapture:
                captures[current.index] = { position, 0, true, true };
                break;

            case Item::closeCapture:
            {
                auto& capture = captures[current.index];
                capture.length = position - capture.start;
                capture.isFinished = true;
                break;
            }

            case Item::backReference:
            {
                const auto& capture = captures[current.index];
                // A reference to a position capture never matches. position never exceeds
                // subjectLength, so the subtraction cannot wrap, and testing it first keeps memcmp
                // inside the subject.
                moved = ! capture.isPosition && subjectLength - position >= capture.length
                         && std::memcmp (subject + capture.start, subject + position, capture.length) == 0;
                steps += (int64_t) capture.length;
                position += moved ? capture.length : 0;
                break;
            }

            case Item::balanced:
            {
                moved = false;

                if (position < subjectLength && (unsigned char) subject[position] == current.first)
                {
                    int depth = 1;

                    for (size_t k = position + 1; k < subjectLength; ++k)
                    {
                        const auto c = (unsigned char) subject[k];

                        // The closing byte is tested first, so with equal delimiters, as in
                        // "%b''", the next quote closes. For "%b()" on "(a(b)c)d" the depth goes
                        // 1, 2, 1, 0 and position becomes 7.
                        if (c == current.second)
                        {
                            if (--depth == 0)
                            {
                                steps += (int64_t) (k - position);
                                position = k + 1;
                                moved = true;
                                break;
                            }
                        }
                        else if (c == current.first)
                        {
                            ++depth;
                        }
                    }

                    if (! moved)
                        steps += (int64_t) (subjectLength - position);
                }

                break;
            }

            case Item::frontier:
            {
                // Both edges of the subject count as a zero byte, and nothing is consumed.
                // "%f[%a]" on "1ab" fails at 0, where the next byte is '1', and holds at 1,
                // between '1' and 'a'.
                const auto before = position == 0 ? 0 : (unsigned char) subject[position - 1];
                const auto after = position < subjectLength ? (unsigned char) subject[position] : 0;
                moved = ! current.set.contains (before) && current.set.contains (after);
                break;
            }

            case Item::endOfSubject:
                moved = position == subjectLength;
                break;

            case Item::fault:
                if (current.faultText == nullptr)
                    std::snprintf (faultMessage, sizeof (faultMessage), "invalid capture index %%%d", current.index);
                else
                    std::snprintf (faultMessage, sizeof (faultMessage), "%s", current.faultText);

                // This return bypasses the common exit below, so the steps are charged here.
                stepsLeft -= steps;
                return Outcome::fault;
        }

        // On failure backtrack has already set item and position for the next try, so item is not
        // advanced here.
        if (moved)
            ++item;
        else if (! fail())
            break;
    }

    stepsLeft -= steps;
    return outcome;
}

// stepsLeft is shared by all starts tried, so it limits the whole search. A match ending at
// refusedEnd is passed over. For "a*" on "baa", from 0 with refusedEnd 0, the empty match at 0 is
// refused and the one from 1 to 3 is returned.
LuaPattern::Outcome LuaPattern::find (const char* subject, size_t subjectLength, size_t from, size_t refusedEnd,
                                      int64_t& stepsLeft, size_t& start, size_t& end)
{
    // The end of the subject is itself a start, so an empty match can be found there, also in an
    // empty subject.
    for (size_t at = from; at <= subjectLength; ++at)
    {
        const auto outcome = matchAt (subject, subjectLength, at, stepsLeft, end);

        if (outcome == Outcome::matched && end != refusedEnd)
        {
            start = at;
            return outcome;
        }

        // An anchored pattern gets the single start `from`, and a refused match there counts as
        // failed. `end` may have been written even then; `start` is set only with a match.
        if (outcome == Outcome::outOfSteps || outcome == Outcome::fault || anchored)
            return outcome == Outcome::matched ? Outcome::failed : outcome;
    }

    return Outcome::failed;
}
