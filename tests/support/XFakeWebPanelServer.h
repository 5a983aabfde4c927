#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/**
    A site manager's web server as the web control pages meet it, on a free
    port of 127.0.0.1, for tests that open the pages in a browser.

    It serves the files of an uploaded site from its web root (the folder the
    upload puts "index.html" in, with "conf" beside it) and stands in for the
    server pages of "cgi/" as docs/web-panel-requests.md describes them:
    XLogin.php serves the page asked for (no page of a test has a password),
    XDSPReadPage.php, XDSPUpdate.php and XDSPRead.php answer the values the
    test set, and XDSPWrite.php records each write and takes its value. The
    parameters and their pages are those of "conf/webserver.conf": requests
    for others are refused with status 400.

    Every connection is answered on a thread of its own and closed; reads
    wait at most 5 s. The test sets values and reads writes from its own
    thread; everything shared is locked.
*/
class XFakeWebPanelServer
{
public:
    struct Write
    {
        int page = -1;
        juce::String parameter;
        int value = 0;
    };

    explicit XFakeWebPanelServer (const juce::File& webRoot);
    ~XFakeWebPanelServer();

    /** 0 when no port could be opened. */
    int getPort() const noexcept                { return port; }
    juce::String getAddress (const juce::String& path) const;

    /** The parameters of "conf/webserver.conf", by the name the pages use, with their pages. */
    const std::map<juce::String, std::vector<int>>& getParameters() const noexcept  { return parameters; }

    /** Sets a parameter's value (an int, or a void var for "no value"); later updates carry it. */
    void setValue (const juce::String& parameter, const juce::var& value);

    /** While set, writes are recorded but refused ("ok": false) and their values not taken. */
    void setRefusingWrites (bool shouldRefuse);

    /** Waits until a write of the parameter arrives that no earlier call took; false on time-out. */
    bool waitForWrite (const juce::String& parameter, Write& taken, int timeoutMilliseconds = 5000);

    /** Waits until a request whose target starts with the text has come. */
    bool waitForRequest (const juce::String& targetStart, int timeoutMilliseconds = 5000);

    std::vector<Write> getWrites() const;

private:
    struct Answer
    {
        int status = 200;
        juce::String contentType = "application/json";
        juce::MemoryBlock body;
    };

    void acceptConnections();
    void serve (std::unique_ptr<juce::StreamingSocket> connection);
    Answer answer (const juce::String& method, const juce::String& target, const juce::String& body);
    Answer serveFile (const juce::String& path) const;
    Answer servePage (const juce::StringPairArray& query) const;
    Answer valuesAnswer (int page, int sinceSequence, const juce::String& onlyParameter);
    Answer takeWrite (const juce::StringPairArray& form);
    void readServerConfiguration();

    juce::File root;
    int port = 0;
    juce::StreamingSocket listener;
    std::map<juce::String, std::vector<int>> parameters;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::map<juce::String, std::pair<juce::var, int>> values;   // value and the sequence it changed at
    int sequence = 1;
    std::vector<Write> writes;
    std::vector<bool> taken;
    juce::StringArray requests;
    bool stopping = false;
    bool refusingWrites = false;

    std::thread acceptor;
    std::vector<std::thread> connections;

    JUCE_DECLARE_NON_COPYABLE (XFakeWebPanelServer)
};
