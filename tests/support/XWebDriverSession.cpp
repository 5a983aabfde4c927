/*
 * Runs chromedriver as a child process and turns each browser action into one HTTP request to it
 * on a loopback port. The constructor starts the driver, waits until it answers and opens a
 * session. The session id it stores is part of the path of every later command, so the other
 * methods need isOpen() to be true first. Every command goes through command(), where a void var
 * means failure, and the public methods turn that into false, an empty string or an empty list.
 */
#include "XWebDriverSession.h"

#include "XFreePort.h"
#include "XLoopbackHttp.h"

namespace
{
    // WebDriver's name for an element reference in a JSON object.
    constexpr const char* elementKey = "element-6066-11e4-a52e-4f735466cecf";

    // Builds a JSON object from name and value pairs. The var takes shared ownership of the new
    // DynamicObject, so nobody deletes it by hand.
    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* made = new juce::DynamicObject();

        for (const auto& [name, value] : properties)
            made->setProperty (name, value);

        return juce::var (made);
    }

    juce::var array (std::initializer_list<juce::var> items)
    {
        return juce::var (juce::Array<juce::var> (items));
    }
}

XWebDriverSession::XWebDriverSession (int windowWidth, int windowHeight)
{
    if (startDriver())
        openSession (windowWidth, windowHeight);
}

XWebDriverSession::~XWebDriverSession()
{
    // The session ends while chromedriver still runs, because the driver is what closes Chromium;
    // killing the driver first would leave nobody to answer this request.
    if (isOpen())
        command ("DELETE", "/session/" + sessionID);

    if (driver.isRunning())
        driver.kill();
}

// Succeeds only once the driver answers, so that openSession can send its request at once. Each
// failure leaves its own text in lastError.
bool XWebDriverSession::startDriver()
{
    if (! juce::File (driverProgram).existsAsFile() || ! juce::File (browserProgram).existsAsFile())
    {
        lastError = juce::String (driverProgram) + " or " + browserProgram
                  + " is missing: scripts/install-deps.sh installs them (chromium, chromium-driver)";
        return false;
    }

    port = XFreePort::pickFreeTcpPort();

    // Port 0 means that no free port was found; the driver is then not started at all.
    if (port == 0 || ! driver.start (juce::StringArray { driverProgram, "--port=" + juce::String (port) },
                                     juce::ChildProcess::wantStdOut))
    {
        lastError = "chromedriver did not start";
        return false;
    }

    // A started process does not listen at once, so the status is asked up to 100 times with 100
    // ms between tries: at least 10 s of pauses before giving up.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto answer = XLoopbackHttp::request (port, "GET", "/status", {}, {}, 2000);

        if (answer.status == 200)
            return true;

        juce::Thread::sleep (100);
    }

    lastError = "chromedriver did not answer on port " + juce::String (port);
    return false;
}

bool XWebDriverSession::openSession (int windowWidth, int windowHeight)
{
    juce::Array<juce::var> arguments;

    // The scale factor of 1 keeps one page pixel equal to one screenshot pixel, and hidden scroll
    // bars leave the whole window width to the page.
    for (const auto* flag : { "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                              "--disable-background-networking", "--disable-component-update", "--disable-sync",
                              "--disable-dev-shm-usage", "--hide-scrollbars", "--force-device-scale-factor=1" })
        arguments.add (flag);

    arguments.add ("--user-data-dir=" + profile.getFolder().getFullPathName());
    arguments.add ("--window-size=" + juce::String (windowWidth) + "," + juce::String (windowHeight));

    // The browser log is kept at level ALL here because takeConsoleMessages can only return what
    // the session was told to collect.
    const auto capabilities = object ({ { "capabilities", object ({ { "alwaysMatch", object ({
        { "browserName", "chrome" },
        { "goog:chromeOptions", object ({ { "binary", browserProgram }, { "args", juce::var (arguments) } }) },
        { "goog:loggingPrefs", object ({ { "browser", "ALL" } }) } }) } }) } });

    // On failure the answer is void, its sessionId property is then the empty default, and
    // isOpen() stays false.
    const auto answer = command ("POST", "/session", capabilities);
    sessionID = answer.getProperty ("sessionId", {}).toString();
    return isOpen();
}

// Sends one request and unwraps the value member of the JSON reply. A reply of {"value": "abc"}
// with status 200 gives "abc"; any other status gives a void var and sets lastError from the
// reply's message, or from the raw body when there is none.
juce::var XWebDriverSession::command (const juce::String& method, const juce::String& path, const juce::var& parameters)
{
    // WebDriver wants a JSON object as the body of each POST, so a command without parameters,
    // such as a click, sends an empty object.
    const auto body = method == "POST" ? juce::JSON::toString (parameters.isVoid() ? object ({}) : parameters, true)
                                       : juce::String();
    const auto answer = XLoopbackHttp::request (port, method, path, body, "application/json; charset=utf-8", 60000);
    const auto reply = juce::JSON::parse (answer.message.getBodyText());

    if (answer.status != 200)
    {
        lastError = method + " " + path + ": " + juce::String (answer.status) + " "
                  + reply.getProperty ("value", {}).getProperty ("message", answer.message.getBodyText()).toString();
        return {};
    }

    // Many commands succeed with a null value, which would look like a failure to the callers'
    // isVoid() tests, so it becomes true. A script run by execute that returns null or nothing
    // therefore also answers true.
    const auto value = reply.getProperty ("value", {});
    return value.isVoid() ? juce::var (true) : value;
}

bool XWebDriverSession::navigate (const juce::String& address)
{
    return ! command ("POST", "/session/" + sessionID + "/url", object ({ { "url", address } })).isVoid();
}

juce::String XWebDriverSession::getCurrentAddress()
{
    return command ("GET", "/session/" + sessionID + "/url").toString();
}

juce::var XWebDriverSession::execute (const juce::String& script, const juce::Array<juce::var>& arguments)
{
    return command ("POST", "/session/" + sessionID + "/execute/sync",
                    object ({ { "script", script }, { "args", juce::var (arguments) } }));
}

juce::String XWebDriverSession::findElement (const juce::String& cssSelector)
{
    const auto found = command ("POST", "/session/" + sessionID + "/element",
                                object ({ { "using", "css selector" }, { "value", cssSelector } }));
    // The reply is an object with the id under elementKey; a failed search gives a void var and so
    // an empty id.
    return found.getProperty (elementKey, {}).toString();
}

bool XWebDriverSession::click (const juce::String& elementID)
{
    return ! command ("POST", "/session/" + sessionID + "/element/" + elementID + "/click").isVoid();
}

bool XWebDriverSession::typeIntoAndEnter (const juce::String& elementID, const juce::String& text)
{
    // WebDriver's keys: U+E009 Control (here with "a": select all), U+E000 releases it, U+E007 Enter.
    const auto keys = juce::String::charToString (0xE009) + "a" + juce::String::charToString (0xE000)
                    + text + juce::String::charToString (0xE007);
    return ! command ("POST", "/session/" + sessionID + "/element/" + elementID + "/value",
                      object ({ { "text", keys } })).isVoid();
}

// Builds the whole gesture as one action sequence and sends it in a single command. Three points
// give move, down, move, move, up; a single point gives move, down, up, which is a plain click. An
// empty list is refused because there is no place to press.
bool XWebDriverSession::dragThrough (const juce::Array<juce::Point<int>>& pagePoints)
{
    if (pagePoints.isEmpty())
        return false;

    const auto moveTo = [] (juce::Point<int> point)
    {
        // Points count from the top left corner of the visible page area, and each move takes 30
        // ms.
        return object ({ { "type", "pointerMove" }, { "duration", 30 }, { "origin", "viewport" },
                         { "x", point.x }, { "y", point.y } });
    };

    juce::Array<juce::var> steps;
    steps.add (moveTo (pagePoints.getFirst()));
    steps.add (object ({ { "type", "pointerDown" }, { "button", 0 } }));

    for (int i = 1; i < pagePoints.size(); ++i)
        steps.add (moveTo (pagePoints[i]));

    steps.add (object ({ { "type", "pointerUp" }, { "button", 0 } }));

    const auto mouse = object ({ { "type", "pointer" }, { "id", "mouse" },
                                 { "parameters", object ({ { "pointerType", "mouse" } }) },
                                 { "actions", juce::var (steps) } });
    const bool done = ! command ("POST", "/session/" + sessionID + "/actions",
                                 object ({ { "actions", array ({ mouse }) } })).isVoid();
    // Releases whatever is still pressed and resets the input state, also after a failed drag, so
    // the next gesture starts clean. The result was taken before and does not depend on this.
    command ("DELETE", "/session/" + sessionID + "/actions");
    return done;
}

juce::Array<juce::var> XWebDriverSession::takeConsoleMessages()
{
    const auto entries = command ("POST", "/session/" + sessionID + "/se/log", object ({ { "type", "browser" } }));

    // A failed command answers void, which holds no array, so the caller gets an empty list and
    // must look at getLastError to tell this from a silent console.
    if (const auto* list = entries.getArray())
        return *list;

    return {};
}

juce::MemoryBlock XWebDriverSession::takeScreenshot()
{
    juce::MemoryOutputStream png;
    // The picture arrives as Base64 text. After a failed command that text is empty and nothing is
    // written to the stream.
    juce::Base64::convertFromBase64 (png, command ("GET", "/session/" + sessionID + "/screenshot").toString());
    return png.getMemoryBlock();
}
