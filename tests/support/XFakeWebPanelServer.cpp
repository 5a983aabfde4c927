/*
 * Serves a web panel over loopback HTTP from a folder and an in-memory table of parameter values.
 * One thread accepts connections and gives each its own thread, which reads a single request,
 * routes it through answer, replies and closes. Every stored value carries a number from one
 * rising sequence, so a page can ask for just what changed since its last poll. The lock guards
 * the values and the recorded requests and writes, and the condition variable wakes tests that
 * wait for either.
 */
#include "XFakeWebPanelServer.h"

#include "XFreePort.h"
#include "XLoopbackHttp.h"

namespace
{
    juce::StringPairArray parseForm (const juce::String& text)
    {
        juce::StringPairArray fields;

        for (const auto& pair : juce::StringArray::fromTokens (text, "&", {}))
            if (pair.isNotEmpty())
                fields.set (juce::URL::removeEscapeChars (pair.upToFirstOccurrenceOf ("=", false, false).replace ("+", " ")),
                            juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false).replace ("+", " ")));

        return fields;
    }

    juce::String contentTypeOf (const juce::File& file)
    {
        const auto extension = file.getFileExtension().toLowerCase();

        if (extension == ".html")  return "text/html; charset=utf-8";
        if (extension == ".css")   return "text/css; charset=utf-8";
        if (extension == ".js")    return "text/javascript; charset=utf-8";
        if (extension == ".png")   return "image/png";

        return "application/octet-stream";
    }

    juce::MemoryBlock textBlock (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

XFakeWebPanelServer::XFakeWebPanelServer (const juce::File& webRoot)
    : root (webRoot)
{
    // The parameter table is filled before the acceptor thread exists, so no request can meet it
    // half read.
    readServerConfiguration();

    // Another process can take the port between picking it and listening on it, so a failed
    // attempt tries a new one. If all five fail, port stays 0 and no thread starts.
    for (int attempt = 0; attempt < 5 && port == 0; ++attempt)
    {
        const int candidate = XFreePort::pickFreeTcpPort();

        if (candidate != 0 && listener.createListener (candidate, "127.0.0.1"))
            port = candidate;
    }

    if (port != 0)
        acceptor = std::thread ([this] { acceptConnections(); });
}

XFakeWebPanelServer::~XFakeWebPanelServer()
{
    {
        // The order matters: the flag is set first, so that the acceptor, woken by the close, adds
        // no further connection. Only after it is joined can the list of connection threads no
        // longer grow and be walked without the lock.
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    listener.close();

    if (acceptor.joinable())
        acceptor.join();

    for (auto& connection : connections)
        connection.join();
}

juce::String XFakeWebPanelServer::getAddress (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + "/" + path;
}

void XFakeWebPanelServer::readServerConfiguration()
{
    const auto configuration = juce::parseXML (root.getSiblingFile ("conf").getChildFile ("webserver.conf"));

    // Without the file there are no parameters: value requests answer with an empty set and every
    // write gets status 400.
    if (configuration == nullptr)
        return;

    if (auto* data = configuration->getChildByName ("DSP_DATA"))
        for (auto* line : data->getChildWithTagNameIterator ("DSP"))
        {
            juce::StringArray fields;

            // The six attributes form the parameter's name, such as "1:2:3:4:0:7". A missing
            // attribute leaves an empty part, so the positions stay fixed. The PAGE list "1, 3"
            // becomes the pages 1 and 3.
            for (const auto* name : { "DEV", "MT", "MOD", "CH", "AUX", "PARAM" })
                fields.add (line->getStringAttribute (name));

            std::vector<int> pages;

            for (const auto& page : juce::StringArray::fromTokens (line->getStringAttribute ("PAGE"), ",", {}))
                pages.push_back (page.trim().getIntValue());

            parameters[fields.joinIntoString (":")] = pages;
        }
}

void XFakeWebPanelServer::setValue (const juce::String& parameter, const juce::var& value)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Any name is accepted here, but valuesAnswer walks the configured parameters, so an
    // unconfigured one is never shown to a page.
    values[parameter] = { value, ++sequence };
}

void XFakeWebPanelServer::setRefusingWrites (bool shouldRefuse)
{
    const std::lock_guard<std::mutex> guard (lock);
    refusingWrites = shouldRefuse;
}

bool XFakeWebPanelServer::waitForWrite (const juce::String& parameter, Write& found, int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> guard (lock);

    const auto findNew = [&]
    {
        // taken runs parallel to writes and marks those already handed out, so each write
        // satisfies one wait. With writes to A, B and A, two waits for A find the first and the
        // third. The check also runs before any waiting, so a write that came earlier counts.
        taken.resize (writes.size(), false);

        for (size_t i = 0; i < writes.size(); ++i)
            if (! taken[i] && writes[i].parameter == parameter)
            {
                taken[i] = true;
                found = writes[i];
                return true;
            }

        return false;
    };

    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds), findNew);
}

bool XFakeWebPanelServer::waitForRequest (const juce::String& targetStart, int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> guard (lock);

    // Matches the raw target with its leading '/' and its query. Nothing is used up: a request
    // seen once satisfies later waits too.
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds), [&]
    {
        for (const auto& request : requests)
            if (request.startsWith (targetStart))
                return true;

        return false;
    });
}

std::vector<XFakeWebPanelServer::Write> XFakeWebPanelServer::getWrites() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return writes;
}

void XFakeWebPanelServer::acceptConnections()
{
    for (;;)
    {
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
        const std::lock_guard<std::mutex> guard (lock);

        // A null connection ends the loop as well. A connection accepted while stopping is closed
        // by its unique_ptr.
        if (stopping || connection == nullptr)
            return;

        // The raw pointer carries ownership into the thread, where serve's unique_ptr takes it
        // over at once. Finished threads stay in the list until the destructor joins them.
        connections.emplace_back ([this, owned = connection.release()]
        {
            serve (std::unique_ptr<juce::StreamingSocket> (owned));
        });
    }
}

void XFakeWebPanelServer::serve (std::unique_ptr<juce::StreamingSocket> connection)
{
    XLoopbackHttp::Message request;

    if (! XLoopbackHttp::read (*connection, request, 5000))
        return;

    const auto method = request.startLine.upToFirstOccurrenceOf (" ", false, false);
    // The target lies between the first and the last blank: "GET /index.html HTTP/1.1" gives
    // "/index.html".
    const auto target = request.startLine.fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false);
    const auto reply = answer (method, target, request.getBodyText());

    juce::MemoryOutputStream out;
    out << "HTTP/1.1 " << juce::String (reply.status) << (reply.status < 300 ? " OK" : " Refused") << "\r\n"
        << "Content-Type: " << reply.contentType << "\r\n"
        << "Content-Length: " << juce::String ((int) reply.body.getSize()) << "\r\n"
        << "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    out.write (reply.body.getData(), reply.body.getSize());
    XLoopbackHttp::write (*connection, out.getMemoryBlock());
    connection->close();
}

XFakeWebPanelServer::Answer XFakeWebPanelServer::answer (const juce::String& method, const juce::String& target,
                                                         const juce::String& body)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Noted before the request is handled, so waitForRequest can return while the reply is
        // still being made. To see the effect of a write, wait with waitForWrite.
        requests.add (target);
    }

    changed.notify_all();

    const auto path = juce::URL::removeEscapeChars (target.upToFirstOccurrenceOf ("?", false, false)).trimCharactersAtStart ("/");
    const auto query = parseForm (target.fromFirstOccurrenceOf ("?", false, false));

    if (path == "cgi/XLogin.php")
        return servePage (query);

    // A full read passes sequence 0. A request with the wrong method matches none of these routes
    // and falls through to the file lookup.
    if (path == "cgi/XDSPReadPage.php" && method == "GET")
        return valuesAnswer (query["page"].getIntValue(), 0, {});

    if (path == "cgi/XDSPUpdate.php" && method == "GET")
        return valuesAnswer (query["page"].getIntValue(), query["seq"].getIntValue(), {});

    if (path == "cgi/XDSPRead.php" && method == "GET")
        return valuesAnswer (query["page"].getIntValue(), 0, query["param"]);

    if (path == "cgi/XDSPWrite.php" && method == "POST")
        return takeWrite (parseForm (body));

    // Browsers ask for an icon the site does not have; a web server answers "no content".
    if (path == "favicon.ico")
        return { 204, "image/x-icon", {} };

    return serveFile (path);
}

XFakeWebPanelServer::Answer XFakeWebPanelServer::serveFile (const juce::String& path) const
{
    const auto file = root.getChildFile (path);
    Answer reply;

    // getChildFile returns an absolute path as it is, so the result is checked against the root
    // too. An empty path names the root folder itself and gets 404, as there is no index page.
    if (path.contains ("..") || ! file.isAChildOf (root) || ! file.existsAsFile())
    {
        reply.status = 404;
        reply.contentType = "text/plain";
        return reply;
    }

    reply.contentType = contentTypeOf (file);
    file.loadFileAsData (reply.body);
    return reply;
}

XFakeWebPanelServer::Answer XFakeWebPanelServer::servePage (const juce::StringPairArray& query) const
{
    const auto page = query["PAGE"];
    // PAGE must be a plain file name in the root; one with a slash is turned down without touching
    // the disk.
    auto reply = page.containsAnyOf ("/\\") ? Answer {} : serveFile (page);

    if (page.containsAnyOf ("/\\") || reply.status != 200)
    {
        reply.status = 404;
        return reply;
    }

    // As the login page does: the page's addresses resolve from the site's root.
    reply.body = textBlock (reply.body.toString().replaceFirstOccurrenceOf ("<head>", "<head>\n<base href=\"../\">"));
    return reply;
}

XFakeWebPanelServer::Answer XFakeWebPanelServer::valuesAnswer (int page, int sinceSequence,
                                                               const juce::String& onlyParameter)
{
    auto* shown = new juce::DynamicObject();
    int current = 0;

    {
        const std::lock_guard<std::mutex> guard (lock);
        // Read under the same lock as the values, so a change made after this reply has a higher
        // number and shows up in the next poll.
        current = sequence;

        for (const auto& [name, pages] : parameters)
        {
            const auto known = values.find (name);
            const bool onPage = std::find (pages.begin(), pages.end(), page) != pages.end();

            if (! onPage || (onlyParameter.isNotEmpty() && name != onlyParameter))
                continue;

            if (known == values.end())
            {
                // A parameter without a value is listed as null in a full read only; a later poll
                // has no change to report for it.
                if (sinceSequence == 0)
                    shown->setProperty (name, juce::var());
            }
            else if (known->second.second > sinceSequence)
            {
                // With A stored at 1 and B at 2, a poll with seq 1 returns B alone and reports seq
                // 2.
                shown->setProperty (name, known->second.first);
            }
        }
    }

    auto* whole = new juce::DynamicObject();
    whole->setProperty ("seq", current);
    // The var objects take over both raw pointers by reference counting, so nothing is deleted
    // here.
    whole->setProperty ("values", juce::var (shown));

    Answer reply;
    reply.body = textBlock (juce::JSON::toString (juce::var (whole), true));
    return reply;
}

XFakeWebPanelServer::Answer XFakeWebPanelServer::takeWrite (const juce::StringPairArray& form)
{
    Write write { form["page"].getIntValue(), form["param"], form["value"].getIntValue() };
    Answer reply;

    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto known = parameters.find (write.parameter);

        // A write must name a configured parameter, a page that lists it and a value made of
        // digits and minus signs. Otherwise it is answered with 400 and not recorded.
        if (known == parameters.end() || std::find (known->second.begin(), known->second.end(), write.page) == known->second.end()
            || ! form["value"].trim().containsOnly ("-0123456789"))
        {
            reply.status = 400;
            reply.body = textBlock ("{\"ok\": false, \"error\": \"not a parameter of the page\"}");
        }
        else if (refusingWrites)
        {
            // A refused write is recorded, so tests can wait for it, but the value and the
            // sequence stay as they were and polls show no change.
            writes.push_back (write);
            reply.body = textBlock ("{\"ok\": false, \"error\": \"refused\"}");
        }
        else
        {
            writes.push_back (write);
            values[write.parameter] = { write.value, ++sequence };
            reply.body = textBlock ("{\"ok\": true}");
        }
    }

    changed.notify_all();
    return reply;
}
