/*
 * Checks the process-wide log: which levels get written, how a line is laid out, what happens to
 * bad bytes and outside texts, and how full or earlier files are set aside. The first line written
 * with logging on opens the file, which then stays open for the process. So some tests read added
 * lines through XLogCapture, while others need the moment of opening and first assert that no log
 * file is set; those each need a fresh process. Level, folder and the logToFile switch are global,
 * so a change lasts until it is put back.
 */
#include "foundation/XLog.h"
#include "foundation/LogEscaping.h"
#include "XLogCapture.h"
#include "foundation/XSystemSettings.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace
{
    // The stamp fills positions 0 to 22, " *" follows at 23, the level name padded to seven
    // characters lies at 25 to 31, "* " at 32, and the text starts at 34. The name itself is not
    // checked. Other tests cut lines at 23 and 34 on the strength of this layout.
    bool isWellFormed (const juce::String& line)
    {
        // "YYYY-MM-DD hh:mm:ss.mmm *LEVEL  * text"
        const auto stamp = line.substring (0, 23);
        const auto digitsAt = { 0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22 };

        for (int i : digitsAt)
            if (! juce::CharacterFunctions::isDigit (stamp[i]))
                return false;

        return stamp[4] == '-' && stamp[7] == '-' && stamp[10] == ' ' && stamp[13] == ':' && stamp[16] == ':'
            && stamp[19] == '.' && line.substring (23, 25) == " *" && line.substring (32, 34) == "* ";
    }

    /** The log of a process that has not opened it yet, written in a
        folder of its own at the level given while this lives; the settings
        come back when it goes. */
    struct FreshLogInFolder
    {
        // The old values are already saved by the member initialisers when this body overwrites
        // them. Nothing is opened here, so a test can still put files in the folder before it logs
        // its first line.
        explicit FreshLogInFolder (int level)
        {
            settings.applicationDataFolder = folder.getFolder().getFullPathName();
            settings.logToFile = true;
            XUtility::XcurrentLogLevel = level;
        }

        // The body runs before the members are destroyed, so the settings no longer name the
        // temporary folder when that member goes.
        ~FreshLogInFolder()
        {
            settings.applicationDataFolder = previousFolder;
            settings.logToFile = previousLogToFile;
            XUtility::XcurrentLogLevel = previousLevel;
        }

        juce::File getLogFile() const   { return folder.getFolder().getChildFile ("DravikSystem.log"); }

        // Has to stay the first member: members are initialised in the order of declaration, and
        // the saved values below are read through this reference.
        XSystemSettings& settings = XSystemSettings::XgetSystemSettings();
        XTemporaryFolder folder;
        const juce::String previousFolder = settings.applicationDataFolder;
        const bool previousLogToFile = settings.logToFile;
        const int previousLevel = XUtility::XcurrentLogLevel;
    };
}

TEST (Log, WritesOnlyLevelsAtOrBelowTheCurrentOne)
{
    struct Case { int current; std::vector<int> written; };
    // A message passes when its level lies between 0 and the current one. Levels -1, 5 and 6 are
    // tried each time and appear in no row, not even with the current level at 5.
    const Case cases[] = {
        { 1, { 0, 1 } },          // callers never pass level 0, but it would pass the filter
        { 2, { 0, 1, 2 } },
        { 4, { 0, 1, 2, 3, 4 } },
        { 0, { 0 } },
        { 5, {} },                // TUNING writes nothing at all
    };

    for (const auto& c : cases)
    {
        XLogCapture capture (c.current);

        // The temporary string lives until the call has returned, so the raw pointer stays valid
        // for as long as the logger reads it.
        for (int level : { -1, 0, 1, 2, 3, 4, 5, 6 })
            XUtility::XlogMessage (level, ("level " + juce::String (level)).toRawUTF8());

        juce::StringArray expected;

        for (int level : c.written)
            expected.add ("level " + juce::String (level));

        EXPECT_EQ (capture.getMessages().joinIntoString ("|"), expected.joinIntoString ("|")) << "current level " << c.current;
    }
}

TEST (Log, LinesCarryStampLevelNameAndCarriageReturns)
{
    XLogCapture capture (4);
    // The file may already hold lines from earlier in this process; what lies behind this offset
    // is what the test wrote.
    const auto startSize = XUtility::XgetLogFile().getSize();

    XUtility::XlogMessage (XUtility::XlogError, "Class::method: first");
    // The bare line feed must come out as a carriage return and line feed, and the pair in the
    // next message must stay a single pair.
    XUtility::XlogMessageString (XUtility::XlogWarning, "two\nlines");
    XUtility::XlogMessageString (XUtility::XlogInfo, "kept\r\npair");
    XUtility::XlogMessage (XUtility::XlogDebug, "");
    XUtility::XlogMessageString (XUtility::XlogError, juce::String (juce::CharPointer_UTF8 ("Ger\xC3\xA4t")));

    juce::MemoryBlock content;
    // Loaded as bytes because startSize is a byte offset, which would be wrong in a decoded string
    // once a character takes more than one byte.
    XUtility::XgetLogFile().loadFileAsData (content);
    const juce::String written = juce::String::fromUTF8 (static_cast<const char*> (content.getData()) + startSize,
                                                         (int) (content.getSize() - (size_t) startSize));

    juce::StringArray lines;
    // Splitting at the line feed leaves the carriage return at the end of each piece, where the
    // checks below expect it. Five messages make seven lines, since two of them contain a line
    // break.
    lines.addTokens (written, "\n", {});
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 7) << written;

    EXPECT_TRUE (isWellFormed (lines[0])) << lines[0];
    EXPECT_EQ (lines[0].substring (23), " *ERROR  * Class::method: first\r");
    EXPECT_EQ (lines[1].substring (23), " *WARNING* two\r");
    // The second line of a message has neither stamp nor level, so a reader of the file cannot
    // expect every line to begin with one.
    EXPECT_EQ (lines[2], "lines\r");
    EXPECT_EQ (lines[3].substring (23), " *INFO   * kept\r");
    EXPECT_EQ (lines[4], "pair\r");
    EXPECT_EQ (lines[5].substring (23), " *DEBUG  * \r");
    EXPECT_EQ (lines[6].substring (34), juce::String (juce::CharPointer_UTF8 ("Ger\xC3\xA4t\r")));
    EXPECT_FALSE (written.contains ("\r\r"));
}

TEST (Log, TheFileStaysOpenBetweenLines)
{
    // Opening and closing the file for every line made a compile with the
    // log on markedly slower than one with it off.
    XLogCapture capture (XUtility::XlogError);
    XUtility::XlogMessage (XUtility::XlogError, "first");
    XUtility::XlogMessage (XUtility::XlogError, "second");

    const auto logPath = XUtility::XgetLogFile().getFullPathName().toStdString();
    int descriptorsOnTheLog = 0;

    // On Linux this folder has one link for each file the process holds open, leading to that
    // file.
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
    {
        std::error_code error;
        // An entry can vanish while the folder is being walked; this overload then reports an
        // error instead of throwing.
        const auto target = std::filesystem::read_symlink (entry.path(), error);

        if (! error && target.string() == logPath)
            ++descriptorsOnTheLog;
    }

    // Zero would mean the file is closed after a line, two that it was opened again without
    // closing.
    EXPECT_EQ (descriptorsOnTheLog, 1);
    EXPECT_EQ (capture.getMessages(), juce::StringArray ("first", "second"));
}

TEST (Log, ErrorsAreCountedOnTheirThreadWhetherOrNotTheyAreWritten)
{
    XUtility::ScopedErrorCount outer;
    const auto previousLevel = XUtility::XcurrentLogLevel.load();
    // With the level at none the error below is filtered from the file, yet it has to be counted.
    XUtility::XcurrentLogLevel = XUtility::XlogNone;

    XUtility::XlogMessage (XUtility::XlogError, "filtered out, still an error");
    XUtility::XlogMessage (XUtility::XlogWarning, "a warning");

    {
        XUtility::ScopedErrorCount inner;
        XUtility::XlogMessageString (XUtility::XlogError, "inner");
        std::thread elsewhere ([] { XUtility::XlogMessage (XUtility::XlogError, "another thread"); });
        // Joined before the count is read, so the other thread's error has certainly been logged
        // by then and a 1 shows that it was not counted here.
        elsewhere.join();
        EXPECT_EQ (inner.getCount(), 1);
    }

    XUtility::XcurrentLogLevel = previousLevel;
    // The filtered error and the one logged inside the inner scope make two: an inner count does
    // not hide errors from the outer one. The warning and the other thread's error add nothing.
    EXPECT_EQ (outer.getCount(), 2);
}

TEST (Log, IllFormedBytesAreWrittenAsReplacementCharacters)
{
    // Texts built from device or file bytes once made the writer overrun the
    // line it had sized.
    struct Case { const char* name; const char* text; const char* written; };
    // ED A0 80 would encode a surrogate. After ED, UTF-8 allows 80 to 9F, so A0 does not continue
    // it and each of the three bytes is replaced by itself.
    const Case cases[] = {
        { "lone continuation byte", "A\x80" "B",         "A\xEF\xBF\xBD" "B" },
        { "overlong zero",          "A\xC0\x80" "B",     "A\xEF\xBF\xBD\xEF\xBF\xBD" "B" },
        { "surrogate",              "A\xED\xA0\x80",     "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "lead cut by the end",    "A\xE2\x82",         "A\xEF\xBF\xBD" },
        { "well-formed kept",       "Ger\xC3\xA4t",      "Ger\xC3\xA4t" },
    };

    for (const auto& c : cases)
    {
        XLogCapture capture (4);
        XUtility::XlogMessage (XUtility::XlogError, c.text);
        EXPECT_EQ (capture.getMessages().joinIntoString ("|"), juce::String (juce::CharPointer_UTF8 (c.written))) << c.name;
    }
}

TEST (Log, TextsFromOutsideAreEscapedToStayInsideTheirLine)
{
    struct Case { const char* name; juce::String text; juce::String escaped; };
    const Case cases[] = {
        { "printable kept",          juce::CharPointer_UTF8 ("Amp-1 B\xC3\xBChne"), juce::CharPointer_UTF8 ("Amp-1 B\xC3\xBChne") },
        { "forged line",             "amp\r\n2024-01-01 00:00:00.000 *ERROR  * forged", "amp\\r\\n2024-01-01 00:00:00.000 *ERROR  * forged" },
        { "tab",                     "a\tb",                     "a\\tb" },
        { "terminal escape",         "\x1b[2Jred",                "\\x1b[2Jred" },
        { "other C0 and DEL",        juce::String ("a") + juce::String::charToString (1) + "\x7f" + "b",
                                     "a\\x01\\x7fb" },
        { "C1 introducer",           juce::String::charToString (0x9B) + "31m", "\\x9b31m" },
        { "line separator",          juce::String::charToString (0x2028) + "x", "\\u2028x" },
        { "backslash doubled",       "a\\nb",                   "a\\\\nb" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (XUtility::escapeForLog (c.text), c.escaped) << c.name;

        // Whatever the text held, its line stays one line.
        XLogCapture capture (4);
        // The logger itself writes a line feed in a message as a real line break, so a text from
        // outside has to be escaped before it is joined to the message.
        XUtility::XlogMessageString (XUtility::XlogError, "Device:" + XUtility::escapeForLog (c.text));
        ASSERT_EQ (1, capture.getMessages().size()) << c.name;
        EXPECT_FALSE (capture.getMessages()[0].containsAnyOf ("\r\n\x1b")) << c.name;
    }
}

TEST (Log, TimeStampHasFixedWidths)
{
    const auto stamp = XUtility::XgetLogTimeStamp();
    EXPECT_EQ (stamp.length(), 23) << stamp;
    // The suffix supplies the part behind the stamp, which isWellFormed also looks at.
    EXPECT_TRUE (isWellFormed (stamp + " *ERROR  * ")) << stamp;
}

TEST (Log, OffLeavesTheLogFileAlone)
{
    auto& settings = XSystemSettings::XgetSystemSettings();

    // The log file is an empty juce::File until the log has been opened.
    ASSERT_EQ (XUtility::XgetLogFile(), juce::File()) << "needs a process that has not opened its log yet";

    XTemporaryFolder folder;
    const auto previous = settings.applicationDataFolder;
    settings.applicationDataFolder = folder.getFolder().getFullPathName();
    const auto logFile = folder.getFolder().getChildFile ("DravikSystem.log");
    ASSERT_TRUE (logFile.replaceWithText ("previous run\r\n"));

    settings.logToFile = false;
    XUtility::XcurrentLogLevel = 4;
    XUtility::XlogMessage (XUtility::XlogError, "not written");
    // With logToFile off, asking outright for the file to be opened must change nothing either:
    // the old content stays and no log file is set.
    XUtility::XopenLogFile();

    EXPECT_EQ (logFile.loadFileAsString(), "previous run\r\n");
    EXPECT_EQ (XUtility::XgetLogFile(), juce::File());

    // The first line written with the log on starts a new file; later lines append.
    settings.logToFile = true;
    XUtility::XlogMessage (XUtility::XlogError, "first");
    XUtility::XlogMessage (XUtility::XlogError, "second");

    const auto text = logFile.loadFileAsString();
    EXPECT_FALSE (text.contains ("previous run")) << text;
    EXPECT_TRUE (text.contains ("* first\r\n")) << text;
    EXPECT_TRUE (text.contains ("* second\r\n")) << text;
    EXPECT_EQ (XUtility::XgetLogFile(), logFile);

    settings.logToFile = false;
    XUtility::XcurrentLogLevel = 1;
    settings.applicationDataFolder = previous;
}

TEST (Log, ConcurrentFirstLinesCreateTheFileOnceAndNeverInterleave)
{
    // The writers must race the log's first open, so this runs in a process of its own.
    ASSERT_EQ (XUtility::XgetLogFile(), juce::File()) << "needs a process that has not opened its log yet";

    const FreshLogInFolder fresh (XUtility::XlogDebug);
    const auto logFile = fresh.getLogFile();
    ASSERT_TRUE (logFile.replaceWithText ("previous run\r\n"));

    // Eight threads with fifty lines each make the 400 lines counted at the end.
    constexpr int threads = 8, linesPerThread = 50;
    // Stands at the end of each message, so a line broken into by another writer would lose its
    // stamp in front or its full padding behind.
    const auto padding = juce::String::repeatedString ("x", 200);
    std::atomic<int> ready { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> writers;

    // The thread number is captured by value because the loop goes on changing it. The other three
    // are captured by reference and outlive the threads, which are joined below.
    for (int t = 0; t < threads; ++t)
        writers.emplace_back ([t, &ready, &go, &padding]
        {
            ++ready;

            while (! go)
                std::this_thread::yield();

            for (int i = 0; i < linesPerThread; ++i)
                XUtility::XlogMessageString (XUtility::XlogError, "thread " + juce::String (t) + " line " + juce::String (i) + padding);
        });

    // Every writer is waiting before any of them writes its first line.
    while (ready < threads)
        std::this_thread::yield();

    // Releases all the waiting writers at once, so that their first lines compete to open the log.
    go = true;

    for (auto& w : writers)
        w.join();

    // A second creation would have deleted the lines written before it.
    EXPECT_EQ (XUtility::XgetLogFile(), logFile);
    juce::StringArray lines;
    lines.addTokens (logFile.loadFileAsString(), "\n", {});
    lines.removeEmptyStrings();
    // Lines lost to a second creation of the file would make this count fall short of 400.
    ASSERT_EQ (lines.size(), threads * linesPerThread);

    // Stamp and padding are checked, not the order, since the threads may take turns in any way.
    for (const auto& line : lines)
        EXPECT_TRUE (isWellFormed (line) && line.endsWith (padding + "\r")) << line;
}

TEST (Log, ALinkLeftAtTheLogFileIsReplacedAndWhatItLeadsToIsNeverWritten)
{
    // The log is made once per process, so this runs in a process of its own.
    ASSERT_EQ (XUtility::XgetLogFile(), juce::File()) << "needs a process that has not opened its log yet";

    const FreshLogInFolder fresh (XUtility::XlogError);
    // Lies beside the temporary folder, not in it, so it is removed by hand at the end. Its name
    // is built from the folder's own name.
    const auto elsewhere = fresh.folder.getFolder().getSiblingFile (fresh.folder.getFolder().getFileName() + "-elsewhere.txt");

    // A link leading nowhere yet: creating the log through it would make the file it names.
    const auto logFile = fresh.getLogFile();
    // The target comes first and the link second. The target does not exist, which a symbolic link
    // permits.
    std::filesystem::create_symlink (elsewhere.getFullPathName().toStdString(), logFile.getFullPathName().toStdString());

    // This first line is what opens the log, so the link has to be in place before it.
    XUtility::XlogMessage (XUtility::XlogError, "first line");

    EXPECT_FALSE (elsewhere.exists()) << elsewhere.loadFileAsString();
    // The link must be gone and an ordinary file must stand in its place, holding the line.
    EXPECT_FALSE (logFile.isSymbolicLink());
    EXPECT_TRUE (logFile.loadFileAsString().contains ("* first line\r\n")) << logFile.loadFileAsString();
    elsewhere.deleteFile();
}

TEST (Log, AFullFileIsSetAsideAndOnlyTheLastFilesAreKept)
{
    // A peer flooding the network once grew the file by 95 MB in 20 s, without bound.
    ASSERT_EQ (XUtility::XgetLogFile(), juce::File()) << "needs a process that has not opened its log yet";

    const FreshLogInFolder fresh (XUtility::XlogError);
    const auto folder = fresh.folder.getFolder();
    const auto logFile = fresh.getLogFile();

    // A file kept of the run before moves along at the start, and this run's full files push it out.
    ASSERT_TRUE (logFile.replaceWithText ("run before\r\n"));
    // The files need not be numbered without gaps: .1 does not exist here, yet .2 has to move on
    // to .3 when the log opens.
    ASSERT_TRUE (folder.getChildFile ("DravikSystem.log.2").replaceWithText ("three runs before\r\n"));

    XUtility::XlogMessage (XUtility::XlogError, "first line");
    EXPECT_EQ (folder.getChildFile ("DravikSystem.log.3").loadFileAsString(), "three runs before\r\n");

    const auto padding = juce::String::repeatedString ("x", 10000);
    // Enough lines for two files more than are kept, so that every kept file comes from this run
    // and the files placed above have been pushed out.
    const auto filesWritten = XUtility::numKeptLogFiles + 2;
    // Counts the padding alone. The stamp, the number and the line end make each line a little
    // longer, so slightly more is written than this plans for.
    const auto lines = (int) (filesWritten * XUtility::maximumLogFileBytes / (juce::int64) padding.length());

    for (int i = 0; i < lines; ++i)
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (i) + padding);

    XUtility::XlogMessage (XUtility::XlogError, "last line");

    EXPECT_EQ (XUtility::XgetLogFile(), logFile);
    // A file may pass the limit by its last line. That line has 34 characters before the text, the
    // number, 10000 of padding and two for the line end, which stays below 10100.
    EXPECT_LE (logFile.getSize(), XUtility::maximumLogFileBytes + 10100);
    EXPECT_TRUE (logFile.loadFileAsString().endsWith ("* last line\r\n"));

    juce::int64 total = logFile.getSize();
    // Holds the number in the first line of the file looked at before, which is the next newer
    // one, as the loop goes from the newest kept file to the oldest.
    int newerFirstLine = 0;

    for (int age = 1; age <= XUtility::numKeptLogFiles; ++age)
    {
        const auto kept = XUtility::XgetKeptLogFile (age);
        ASSERT_EQ (kept, folder.getChildFile ("DravikSystem.log." + juce::String (age)));
        ASSERT_TRUE (kept.existsAsFile()) << age;
        // Above the limit, because a file is set aside after a line has carried it past the limit
        // and not before.
        EXPECT_GT (kept.getSize(), XUtility::maximumLogFileBytes) << age;
        EXPECT_LE (kept.getSize(), XUtility::maximumLogFileBytes + 10100) << age;
        total += kept.getSize();

        // Each older file ends where the newer one begins: nothing between them was lost.
        juce::FileInputStream in (kept);
        const auto firstLine = in.readNextLine();
        EXPECT_TRUE (isWellFormed (firstLine)) << age;

        // The last line lies within the last two lines' length.
        in.setPosition (kept.getSize() - 2 * (padding.length() + 100));
        juce::StringArray tail;
        tail.addTokens (in.readEntireStreamAsString(), "\n", {});
        tail.removeEmptyStrings();

        // The text starts at position 34 with the line's number, and reading the integer stops at
        // the first x of the padding.
        const auto first = firstLine.substring (34).getIntValue();
        const auto last = tail[tail.size() - 1].substring (34).getIntValue();
        EXPECT_LT (first, last) << age;

        if (age > 1)
            EXPECT_EQ (last + 1, newerFirstLine) << age;

        newerFirstLine = first;
    }

    EXPECT_FALSE (XUtility::XgetKeptLogFile (XUtility::numKeptLogFiles + 1).existsAsFile());
    // Looked up by name as well, so the check on the disk does not depend on what XgetKeptLogFile
    // returns for an age out of range.
    EXPECT_FALSE (folder.getChildFile ("DravikSystem.log." + juce::String (XUtility::numKeptLogFiles + 1)).exists());
    // The files kept plus the current one, each at most one line over the limit.
    EXPECT_LE (total, (XUtility::numKeptLogFiles + 1) * (XUtility::maximumLogFileBytes + 10100));
}

TEST (Log, ARestartKeepsTheFilesOfTheRunsBeforeInTheRotation)
{
    // A restart after a problem once deleted the record of it.
    ASSERT_EQ (XUtility::XgetLogFile(), juce::File()) << "needs a process that has not opened its log yet";

    const FreshLogInFolder fresh (XUtility::XlogError);
    const auto folder = fresh.folder.getFolder();
    const auto logFile = fresh.getLogFile();
    // Builds the names independently of XgetKeptLogFile, whose answer is checked against them
    // below.
    const auto kept = [&folder] (int age) { return folder.getChildFile ("DravikSystem.log." + juce::String (age)); };

    ASSERT_TRUE (logFile.replaceWithText ("the run before\r\n"));

    // Fills every place in the rotation. The file at .1 says "2 runs before" and has to be found
    // at .2 afterwards; the one in the last place has nowhere left to go.
    for (int age = 1; age <= XUtility::numKeptLogFiles; ++age)
        ASSERT_TRUE (kept (age).replaceWithText (juce::String (age + 1) + " runs before\r\n"));

    // Opening the log for this line is what moves the files along.
    XUtility::XlogMessage (XUtility::XlogError, "first line");

    const auto text = logFile.loadFileAsString();
    EXPECT_TRUE (text.endsWith ("* first line\r\n")) << text;
    // Every text placed above contains "before", so finding it here would mean that old content
    // was carried into the new file.
    EXPECT_FALSE (text.contains ("before")) << text;

    // Each kept file one older; the oldest dropped.
    EXPECT_EQ (XUtility::XgetKeptLogFile (1), kept (1));
    EXPECT_EQ (kept (1).loadFileAsString(), "the run before\r\n");

    for (int age = 2; age <= XUtility::numKeptLogFiles; ++age)
        EXPECT_EQ (kept (age).loadFileAsString(), juce::String (age) + " runs before\r\n") << age;

    EXPECT_FALSE (kept (XUtility::numKeptLogFiles + 1).exists());

    // Later lines of the run append to its own file.
    XUtility::XlogMessage (XUtility::XlogError, "second line");
    // Still the run before: the second line must not have moved the files a second time.
    EXPECT_EQ (kept (1).loadFileAsString(), "the run before\r\n");
    EXPECT_TRUE (logFile.loadFileAsString().endsWith ("* second line\r\n"));
}
