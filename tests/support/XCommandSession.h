#pragma once

#include <optional>
#include <string>
#include <vector>

/**
    A program (no shell involved) kept running to answer requests: it reads
    them on its standard input and writes its answers to its standard output,
    while its standard error goes where the test's goes. Starting a program
    once and asking it many times saves a start per request. When this goes,
    the program's input ends and the program is waited for, so it must stop
    at the end of its input.

    A program that could not be started, or has stopped, answers nothing:
    sending fails and receiving gives nothing.
*/
class XCommandSession
{
public:
    explicit XCommandSession (const std::vector<std::string>& arguments);
    ~XCommandSession();

    /** Writes the bytes to the program's input; false when they did not all go. */
    bool send (const std::string& bytes);

    /** The next line of the program's output without its line feed; nothing
        when the output ends first, or when no line came within the time
        (milliseconds; a negative time waits for good). */
    std::optional<std::string> receiveLine (int timeoutMilliseconds = -1);

    /** The next count bytes of the program's output; nothing when the output
        ends first. */
    std::optional<std::string> receive (size_t count);

    /** Ends the program's input and waits up to the time (milliseconds) for
        it to stop, then kills it. True when it stopped by itself with exit
        code 0. Afterwards the program answers nothing. */
    bool finish (int timeoutMilliseconds);

private:
    bool readMore (int timeoutMilliseconds = -1);

    int channel = -1;       // the program's input and output, one socket
    int child = -1;
    std::string received;   // read but not yet taken

    XCommandSession (const XCommandSession&) = delete;
    XCommandSession& operator= (const XCommandSession&) = delete;
};
