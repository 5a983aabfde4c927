/*
 * Checks the logger by what comes out of it: captured standard streams, a temporary file, a
 * recorder fed by the logger's callback, and loopback UDP peers. A line first has to pass the
 * logger's maximum level and then the threshold of a destination, while the stamp flags decide
 * separately which destinations get a time. The network tests hand open sockets to the logger,
 * which closes them when a send finds no socket behind the descriptor or when the logger is
 * deleted. Fixed times and a fake clock keep the stamps the same from run to run.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudSockets.h"

#include "DanteApiTestSupport.h"
#include "FakeDanteClock.h"
#include "XLoopbackUdpPeer.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace DanteApiTest;

namespace
{
    // Friday 2 January 1970, 03:04:05 UTC, and Monday the 12th at 23:59:58.
    constexpr aud_timeval_t secondOfJanuary { 97445, 0 };
    // Eleven whole days after the 1st make the 12th, and 86398 is two seconds short of a day. The
    // two-digit day fills the place that is padded with a blank for day 2.
    constexpr aud_timeval_t twelfthOfJanuary { 11 * 86400 + 86398, 0 };

    /** A logger network destination towards a loopback peer: the socket is the logger's. */
    void sendNetworkLinesTo (aud_log_t* log, int destination, const XLoopbackUdpPeer& peer)
    {
        aud_socket_t socket = AUD_SOCKET_INVALID;
        // A failed ASSERT returns from this helper alone; the calling test carries on without the
        // destination.
        ASSERT_EQ (aud_socket_open (&socket, AUD_AF_INET), AUD_SUCCESS);

        aud_sockaddr_t address {};
        aud_sockaddr_from_text (&address, AUD_AF_INET, "127.0.0.1", (uint16_t) peer.getPort());
        ASSERT_EQ (aud_log_set_network (log, destination, socket, &address), AUD_SUCCESS);
    }

    // Collects datagrams in order of arrival until a receive comes back empty, so a zero-length
    // datagram would end the collection too.
    std::vector<std::string> receiveAll (XLoopbackUdpPeer& peer)
    {
        std::vector<std::string> datagrams;

        for (auto bytes = peer.receive (2000); ! bytes.empty(); bytes = peer.receive (200))
            datagrams.emplace_back (bytes.begin(), bytes.end());

        return datagrams;
    }

    // The alphabet repeats every 26 characters, so lineOf (28) ends in "zab". Pieces of 1455 and
    // 1458 characters are no multiples of 26, so a lost or swapped piece breaks the sequence and
    // shows up in a comparison.
    std::string lineOf (size_t length)
    {
        std::string text;

        for (size_t i = 0; i < length; ++i)
            text += (char) ('a' + i % 26);

        return text;
    }

    // F_GETFD fails on a closed descriptor. The answer holds only until the number is handed out
    // again, so ask before opening anything else.
    bool isOpenDescriptor (int descriptor)
    {
        return fcntl (descriptor, F_GETFD) != -1;
    }
}

TEST (AudLog, NamesLevelsUpToSevenAndUndefAbove)
{
    // The position in the array is the level's number: 0 is "None" and 7 is "Verbose".
    const char* const names[] = { "None", "Critical", "Error", "Warning", "Notice", "Info", "Debug", "Verbose" };

    for (unsigned int level = 0; level < 8; ++level)
        EXPECT_STREQ (aud_log_level_name (level), names[level]) << level;

    EXPECT_STREQ (aud_log_level_name (8), "Undef");
    EXPECT_STREQ (aud_log_level_name (1000), "Undef");
}

TEST (AudLog, ANewLoggerHasNoDestinationsAndWritesNothing)
{
    EXPECT_EQ (aud_log_new (nullptr), AUD_ERR_INVALIDPARAMETER);

    aud_log_t* log = nullptr;
    ASSERT_EQ (aud_log_new (&log), AUD_SUCCESS);

    for (int d = 0; d < AUD_LOG_NUM_NETWORK_DESTINATIONS; ++d)
    {
        // Starts as 0, which is a possible descriptor, so that finding AUD_SOCKET_INVALID proves
        // the getter wrote it. The address may be left out by passing null.
        aud_socket_t socket = 0;
        EXPECT_EQ (aud_log_get_network (log, d, &socket, nullptr), AUD_SUCCESS);
        EXPECT_EQ (socket, AUD_SOCKET_INVALID);
    }

    // Both captures have to start before the first line is logged, or output from it would escape
    // the comparison with the empty text below.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    aud_log (log, AUD_LOG_CRITICAL, "not written");

    // The debugger output has nowhere to go on this platform.
    aud_log_set_max_level (log, AUD_LOG_VERBOSE);
    aud_log_set_threshold (log, AUD_LOG_TO_DEBUGGER, AUD_LOG_VERBOSE);
    // A line that ends up nowhere still counts as a success.
    EXPECT_EQ (aud_log (log, AUD_LOG_CRITICAL, "for the debugger"), AUD_SUCCESS);

    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

    aud_log_delete (log);
    // Null is accepted as a logger both for deleting and for logging, where the line is ignored
    // and reported as success.
    aud_log_delete (nullptr);
    EXPECT_EQ (aud_log (nullptr, AUD_LOG_ERROR, "ignored"), AUD_SUCCESS);
}

TEST (AudLog, DropsLinesAboveTheMaximumAndDestinationsTakeThoseAtOrBelowTheirThreshold)
{
    LogRecorder recorder (AUD_LOG_WARNING);

    aud_log (recorder.get(), AUD_LOG_NOTICE, "above the maximum");
    // Both limits include their own level: a warning passes a maximum of AUD_LOG_WARNING, while a
    // notice, one level further up, does not.
    aud_log (recorder.get(), AUD_LOG_WARNING, "at the maximum %d", 3);
    ASSERT_EQ (recorder.lines.size(), 1u);
    EXPECT_EQ (recorder.lines[0].text, "at the maximum 3");
    EXPECT_EQ (recorder.lines[0].level, AUD_LOG_WARNING);

    // Raising the maximum opens the first gate only. The debug line now gets past it and is held
    // back by the callback's own threshold, so the recorder still has one line.
    aud_log_set_max_level (recorder.get(), AUD_LOG_VERBOSE);
    aud_log (recorder.get(), AUD_LOG_DEBUG, "above the callback's threshold");
    EXPECT_EQ (recorder.lines.size(), 1u);
}

TEST (AudLog, StreamLinesCarryStampLevelNameAndOneLineEnd)
{
    ScopedUtc utc;
    XTemporaryFolder folder;
    const auto path = folder.path() / "api.log";
    std::FILE* file = std::fopen (path.c_str(), "w");
    ASSERT_NE (file, nullptr);

    LogRecorder recorder;
    aud_log_set_file (recorder.get(), file);
    aud_log_set_threshold (recorder.get(), AUD_LOG_TO_FILE, AUD_LOG_VERBOSE);

    logWithTime (recorder.get(), AUD_LOG_ERROR, &secondOfJanuary, "first %s", "line");
    // The line end in the text is not doubled: the file gets one "\n" here, just as for the line
    // above that came without one.
    logWithTime (recorder.get(), AUD_LOG_INFO, &twelfthOfJanuary, "ends in a line end\n");
    // Setting the flags replaces the earlier ones. The file had its stamp by default and loses it
    // here because the stdout flag alone is left.
    aud_log_set_timestamp_flags (recorder.get(), AUD_LOG_STAMP_STDOUT);
    aud_log (recorder.get(), AUD_LOG_WARNING, "no stamp %d", 7);
    // An empty text still makes a line, consisting of the level name, a blank and the line end.
    aud_log (recorder.get(), AUD_LOG_NOTICE, "");

    // The file is read while the stream is still open, so the lines must have left the stdio
    // buffer by now without the help of fclose.
    EXPECT_EQ (XTemporaryFolder::readFile (path),
               "Jan  2 03:04:05 Error first line\n"
               "Jan 12 23:59:58 Info ends in a line end\n"
               "Warning no stamp 7\n"
               "Notice \n");

    // Detach the stream before closing it: the recorder's logger outlives the fclose and must not
    // be left holding a closed FILE.
    aud_log_set_file (recorder.get(), nullptr);
    std::fclose (file);
}

TEST (AudLog, AStampWithoutAGivenTimeReadsTheApiWallClock)
{
    ScopedUtc utc;
    FakeDanteClock clock;
    LogRecorder recorder;
    aud_log_set_timestamp_flags (recorder.get(), AUD_LOG_STAMP_CALLBACK);

    aud_log (recorder.get(), AUD_LOG_ERROR, "now");
    // The clock advances in milliseconds, so this is 86400 seconds: the day goes from 2 to 3 and
    // the time of day stays 03:04:05.
    clock.advance (86400 * 1000LL);
    aud_log (recorder.get(), AUD_LOG_ERROR, "a day later");

    ASSERT_EQ (recorder.lines.size(), 2u);
    EXPECT_EQ (recorder.lines[0].stamp, "Jan  2 03:04:05");
    EXPECT_EQ (recorder.lines[1].stamp, "Jan  3 03:04:05");
}

TEST (AudLog, StandardStreamsTakeTheSameLines)
{
    LogRecorder recorder;
    aud_log_set_timestamp_flags (recorder.get(), 0);
    // The two streams have separate thresholds. The error passes both, whereas the info line is
    // above AUD_LOG_ERROR and reaches stdout alone.
    aud_log_set_threshold (recorder.get(), AUD_LOG_TO_STDOUT, AUD_LOG_INFO);
    aud_log_set_threshold (recorder.get(), AUD_LOG_TO_STDERR, AUD_LOG_ERROR);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    aud_log (recorder.get(), AUD_LOG_ERROR, "both");
    aud_log (recorder.get(), AUD_LOG_INFO, "out only");
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Error both\nInfo out only\n");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "Error both\n");
}

TEST (AudLog, TheCallbackGetsTheStampOnlyWithItsFlagAndDecidesTheResult)
{
    ScopedUtc utc;
    LogRecorder recorder;

    // The time is given, yet the callback sees no stamp, because the default flags leave the
    // callback out.
    logWithTime (recorder.get(), AUD_LOG_ERROR, &secondOfJanuary, "default flags");
    aud_log_set_timestamp_flags (recorder.get(), AUD_LOG_STAMP_CALLBACK);
    logWithTime (recorder.get(), AUD_LOG_ERROR, &secondOfJanuary, "stamped");

    ASSERT_EQ (recorder.lines.size(), 2u);
    EXPECT_FALSE (recorder.lines[0].stamped);
    EXPECT_TRUE (recorder.lines[1].stamped);
    EXPECT_EQ (recorder.lines[1].stamp, "Jan  2 03:04:05");
    EXPECT_EQ (recorder.lines[1].text, "stamped");

    // What the callback returns becomes the result of aud_log, so a failing callback is visible to
    // whoever logged the line.
    recorder.callbackResult = AUD_ERR_FAULT;
    EXPECT_EQ (aud_log (recorder.get(), AUD_LOG_ERROR, "result"), AUD_ERR_FAULT);
}

TEST (AudLog, NetworkLinesGoOutInDatagramsOf1458BytesToEachDestination)
{
    XLoopbackUdpPeer first, second;
    ASSERT_TRUE (first.isReady() && second.isReady());

    LogRecorder recorder;
    sendNetworkLinesTo (recorder.get(), 0, first);
    sendNetworkLinesTo (recorder.get(), 1, second);
    // One threshold governs the network as a whole, so destinations 0 and 1 both start to receive
    // with this call.
    aud_log_set_threshold (recorder.get(), AUD_LOG_TO_NETWORK, AUD_LOG_VERBOSE);
    aud_log_set_timestamp_flags (recorder.get(), 0);

    // The header " E " takes 3 bytes of the first datagram and leaves 1455 for text. The second
    // carries 1458 and the third the remaining 87, together 3000.
    const auto text = lineOf (3000);
    aud_log (recorder.get(), AUD_LOG_ERROR, "%s", text.c_str());

    for (auto* peer : { &first, &second })
    {
        const auto datagrams = receiveAll (*peer);
        ASSERT_EQ (datagrams.size(), 3u);
        EXPECT_EQ (datagrams[0].size(), 1458u);
        EXPECT_EQ (datagrams[1].size(), 1458u);
        EXPECT_EQ (datagrams[2].size(), 3000u - 1455u - 1458u);
        // Without a stamp the header is a blank, the first letter of the level name and another
        // blank. Later datagrams have no header and continue the text directly.
        EXPECT_EQ (datagrams[0].substr (0, 3), " E ");
        EXPECT_EQ (datagrams[0].substr (3) + datagrams[1] + datagrams[2], text);
    }
}

TEST (AudLog, TheFirstNetworkDatagramCarriesTheStampWhenFlagged)
{
    ScopedUtc utc;
    XLoopbackUdpPeer peer;
    LogRecorder recorder;
    sendNetworkLinesTo (recorder.get(), 0, peer);
    aud_log_set_threshold (recorder.get(), AUD_LOG_TO_NETWORK, AUD_LOG_VERBOSE);
    aud_log_set_timestamp_flags (recorder.get(), AUD_LOG_STAMP_NETWORK);

    // The stamp has 15 characters and " D " adds 3, so the first datagram holds 1440 characters of
    // text and the second the last 60.
    const auto text = lineOf (1500);
    logWithTime (recorder.get(), AUD_LOG_DEBUG, &secondOfJanuary, "%s", text.c_str());

    const auto datagrams = receiveAll (peer);
    ASSERT_EQ (datagrams.size(), 2u);
    EXPECT_EQ (datagrams[0].substr (0, 18), "Jan  2 03:04:05 D ");
    EXPECT_EQ (datagrams[0].size(), 1458u);
    EXPECT_EQ (datagrams[0].substr (18) + datagrams[1], text);
}

TEST (AudLog, ASendToWhatIsNoSocketDisablesThatDestinationForGood)
{
    XLoopbackUdpPeer peer;
    LogRecorder recorder;
    aud_log_set_threshold (recorder.get(), AUD_LOG_TO_NETWORK, AUD_LOG_VERBOSE);
    aud_log_set_timestamp_flags (recorder.get(), 0);

    // A descriptor that is open but not a socket makes the send fail with "not a socket", rather
    // than with "bad descriptor" as a closed one would.
    const int notASocket = open ("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE (notASocket, 0);
    aud_sockaddr_t address {};
    aud_sockaddr_from_text (&address, AUD_AF_INET, "127.0.0.1", (uint16_t) peer.getPort());
    aud_log_set_network (recorder.get(), 0, notASocket, &address);
    // Destination 1 works and comes after the bad one, which shows that a failure at destination 0
    // does not stop the sending to the rest.
    sendNetworkLinesTo (recorder.get(), 1, peer);

    const auto text = lineOf (3000);
    aud_log (recorder.get(), AUD_LOG_WARNING, "%s", text.c_str());

    const auto report = "aud_log: bad network logging socket " + std::to_string (notASocket)
                      + " - network logging disabled: NOTSOCK (42)";
    // The report is logged while the warning is still being sent, so it reaches the callback ahead
    // of the warning itself.
    ASSERT_EQ (recorder.lines.size(), 2u);
    EXPECT_EQ (recorder.lines[0].level, AUD_LOG_ERROR);
    EXPECT_EQ (recorder.lines[0].text, report);

    // The report does not overwrite the line whose sending failed.
    EXPECT_EQ (recorder.lines[1].text, text);

    // Non-matching start values again: the getter has to replace the 0 by AUD_SOCKET_INVALID, and
    // the address has to come back with no family.
    aud_socket_t socket = 0;
    aud_sockaddr_t cleared {};
    aud_log_get_network (recorder.get(), 0, &socket, &cleared);
    EXPECT_EQ (socket, AUD_SOCKET_INVALID);
    EXPECT_EQ (cleared.in.family, AUD_AF_UNSPEC);
    // Disabling a destination also closes its descriptor, so the test must not close it itself.
    EXPECT_FALSE (isOpenDescriptor (notASocket));

    // The other destination got the report and then the whole line.
    const auto datagrams = receiveAll (peer);
    // One datagram for the short report and three for the 3000 characters, split as 1455, 1458 and
    // 87.
    ASSERT_EQ (datagrams.size(), 4u);
    EXPECT_EQ (datagrams[0], " E " + report);
    EXPECT_EQ (datagrams[1].substr (3) + datagrams[2] + datagrams[3], text);

    // This adds a single line to the recorder. A destination still in use would have failed again
    // and added a second report.
    aud_log (recorder.get(), AUD_LOG_WARNING, "later");
    EXPECT_EQ (recorder.lines.size(), 3u);
}

TEST (AudLog, OtherSendFailuresAreReportedOnceAndTheDestinationKept)
{
    LogRecorder recorder;
    aud_log_set_threshold (recorder.get(), AUD_LOG_TO_NETWORK, AUD_LOG_VERBOSE);

    // Port 0 is no destination: the send fails with an invalid argument.
    aud_socket_t socket = AUD_SOCKET_INVALID;
    ASSERT_EQ (aud_socket_open (&socket, AUD_AF_INET), AUD_SUCCESS);
    aud_sockaddr_t nowhere {};
    aud_sockaddr_from_text (&nowhere, AUD_AF_INET, "127.0.0.1", 0);
    aud_log_set_network (recorder.get(), 0, socket, &nowhere);

    aud_log (recorder.get(), AUD_LOG_ERROR, "first");
    aud_log (recorder.get(), AUD_LOG_ERROR, "second");

    // The address has the form given by aud_sockaddr_to_text, and the descriptor number differs
    // between runs, so the expected text is put together here.
    const auto report = "aud_log: network logging to 127.0.0.1:0 (len=16) (fd " + std::to_string (socket)
                      + ") failed: INVALIDPARAMETER (3)";
    // There is one notice for each line that could not be sent, hence two. The notices fall within
    // the network threshold as well, yet their own failure sets off no further notices.
    EXPECT_EQ (recorder.textsAt (AUD_LOG_NOTICE), (std::vector<std::string> { report, report }));
    EXPECT_EQ (recorder.textsAt (AUD_LOG_ERROR), (std::vector<std::string> { "first", "second" }));

    aud_socket_t kept = AUD_SOCKET_INVALID;
    aud_log_get_network (recorder.get(), 0, &kept, nullptr);
    // Unlike a descriptor that is no socket, a failing address leaves the socket in place, still
    // owned by the logger.
    EXPECT_EQ (kept, socket);
}

TEST (AudLog, LinesAreCutToTheMessageBufferOrDroppedWithoutOne)
{
    LogRecorder cut;
    // Eight bytes hold seven characters and the terminator, so "abcdefghij" arrives as "abcdefg".
    char buffer[8];
    ASSERT_EQ (aud_log_set_buffer (cut.get(), buffer, sizeof (buffer)), AUD_SUCCESS);
    aud_log (cut.get(), AUD_LOG_ERROR, "abcdefghij");
    ASSERT_EQ (cut.lines.size(), 1u);
    EXPECT_EQ (cut.lines[0].text, "abcdefg");

    LogRecorder dropped;
    // With no buffer set and none to be allocated there is nowhere to format the text, so the line
    // is dropped whole.
    aud_log_forbid_buffer_allocation (dropped.get());
    aud_log (dropped.get(), AUD_LOG_ERROR, "dropped");
    EXPECT_TRUE (dropped.lines.empty());

    LogRecorder refused;
    // The AudPrint tests show that this format is refused with -1. Such a line is not passed on,
    // not even as an empty text.
    aud_log (refused.get(), AUD_LOG_ERROR, "%llll", 1LL);
    EXPECT_TRUE (refused.lines.empty());
}

TEST (AudLog, DeletingTheLoggerClosesItsNetworkSockets)
{
    aud_log_t* log = nullptr;
    ASSERT_EQ (aud_log_new (&log), AUD_SUCCESS);

    aud_socket_t socket = AUD_SOCKET_INVALID;
    ASSERT_EQ (aud_socket_open (&socket, AUD_AF_INET), AUD_SUCCESS);
    // The logger takes over the socket even when no address comes with it.
    aud_log_set_network (log, 1, socket, nullptr);
    // Makes sure the descriptor is open just before the deletion, so that finding it closed
    // afterwards can be put down to aud_log_delete.
    ASSERT_TRUE (isOpenDescriptor (socket));

    aud_log_delete (log);
    EXPECT_FALSE (isOpenDescriptor (socket));
}
