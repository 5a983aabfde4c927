#pragma once

#include <cstddef>
#include <cstdint>

/**
    A Lua 5.4 string pattern, compiled once into a row of items and matched
    with an explicit backtracking stack under a step budget, so that a pattern
    with heavy backtracking stops when its budget runs out instead of running
    for minutes.

    The object lives in one block of memory the caller provides (a Lua
    userdata or a buffer on the stack): storageFor() tells its size, buildIn()
    makes it there. It points outside that block only to constant texts and
    needs no destructor, so it may be dropped by a longjmp or by the
    collector. The block takes about 72 bytes per pattern byte.

    A pattern is read as far as it is well formed; a fault (a missing ']', a
    capture index out of range, ...) becomes an item of its own, reported
    only when a match reaches it, exactly where the reference matcher would
    stop on it.

    Positions are 0-based byte offsets into the subject. Not thread-safe: the
    captures of the last match live in the object.
*/
class LuaPattern
{
public:
    static constexpr int maxCaptures = 32;

    /** What a match attempt ends with. */
    enum class Outcome
    {
        matched,
        failed,
        outOfSteps,     ///< the budget ran out before an answer
        fault           ///< the match reached a malformed part; see getFaultMessage()
    };

    struct Capture
    {
        size_t start = 0;
        size_t length = 0;
        bool isPosition = false;    ///< "()": its value is start + 1
        bool isFinished = false;    ///< false: opened but never closed
    };

    /** Bytes buildIn() needs for this pattern. */
    static size_t storageFor (const char* pattern, size_t length);

    /** Compiles the pattern into storage of storageFor() bytes, aligned for a pointer.
        With ignoreAnchor a leading '^' is an ordinary character. */
    static LuaPattern* buildIn (void* storage, const char* pattern, size_t length, bool ignoreAnchor = false);

    /** Matches at exactly one start; on success `end` is one past the match. */
    Outcome matchAt (const char* subject, size_t subjectLength, size_t start, int64_t& stepsLeft, size_t& end);

    /** Tries each start from `from` on (only `from` when anchored) and takes
        the first match whose end is not `refusedEnd`. */
    Outcome find (const char* subject, size_t subjectLength, size_t from, size_t refusedEnd, int64_t& stepsLeft,
                  size_t& start, size_t& end);

    bool isAnchored() const noexcept            { return anchored; }
    int getNumCaptures() const noexcept         { return numCaptures; }
    const Capture& getCapture (int index) const { return captures[index]; }

    /** The fault a match last reached, as the reference library words it. */
    const char* getFaultMessage() const noexcept { return faultMessage; }

    /** True when the text holds none of the characters that make a pattern. */
    static bool isPlainText (const char* pattern, size_t length);

private:
    struct Item;
    struct Frame;
    struct Layout;
    class Compiler;

    LuaPattern() = default;

    bool matchesOne (const Item& item, const char* subject, size_t subjectLength, size_t position) const;
    bool backtrack (Frame*& top, Frame* bottom, const char* subject, size_t subjectLength,
                    size_t& item, size_t& position, int64_t& steps);

    Item* items = nullptr;
    Frame* frames = nullptr;
    size_t numItems = 0;
    int numCaptures = 0;
    bool anchored = false;
    char faultMessage[64] = {};
    Capture captures[maxCaptures];
};
