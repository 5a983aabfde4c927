#pragma once

#include "XTemporaryFolder.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

/**
    A headless Chromium for tests, driven through chromedriver's WebDriver
    HTTP interface on loopback. The constructor starts chromedriver on a free
    port and opens a session (Chromium with a new empty profile, no sandbox,
    no GPU and none of its own network traffic, keeping the page's console
    messages); the destructor ends the session and stops chromedriver.

    Commands answer what WebDriver answers (a var); a failed command answers
    a void var and keeps the error for getLastError. Every wait is bounded.

    Thread: one test thread.
*/
class XWebDriverSession
{
public:
    /** The programs used, as the Debian packages chromium and chromium-driver install them. */
    static constexpr const char* driverProgram = "/usr/bin/chromedriver";
    static constexpr const char* browserProgram = "/usr/bin/chromium";

    XWebDriverSession (int windowWidth = 1000, int windowHeight = 700);
    ~XWebDriverSession();

    /** True once the session is open; otherwise getLastError says why. */
    bool isOpen() const noexcept                     { return sessionID.isNotEmpty(); }
    const juce::String& getLastError() const noexcept { return lastError; }

    bool navigate (const juce::String& address);
    juce::String getCurrentAddress();

    /** Runs the script in the page (its arguments as `arguments`) and answers its result. */
    juce::var execute (const juce::String& script, const juce::Array<juce::var>& arguments = {});

    /** The WebDriver id of the first element the CSS selector finds; empty when none. */
    juce::String findElement (const juce::String& cssSelector);
    bool click (const juce::String& elementID);

    /** Selects all of a text field's text, types the text over it and presses Enter. */
    bool typeIntoAndEnter (const juce::String& elementID, const juce::String& text);

    /** The mouse goes down at one page point, moves to the others and goes up at the last. */
    bool dragThrough (const juce::Array<juce::Point<int>>& pagePoints);

    /** The browser console's messages since the last call, each with "level" and "message". */
    juce::Array<juce::var> takeConsoleMessages();

    /** A PNG of the window as the browser draws it; empty on failure. */
    juce::MemoryBlock takeScreenshot();

private:
    juce::var command (const juce::String& method, const juce::String& path, const juce::var& parameters = {});
    bool startDriver();
    bool openSession (int windowWidth, int windowHeight);

    int port = 0;
    juce::ChildProcess driver;
    XTemporaryFolder profile;
    juce::String sessionID, lastError;

    JUCE_DECLARE_NON_COPYABLE (XWebDriverSession)
};
