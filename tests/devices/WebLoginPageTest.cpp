/*
 * Runs the embedded login script under PHP's own web server and checks over HTTP which pages it
 * hands out. LoginSite builds the folder tree, starts the server and waits for it in its
 * constructor, and the destructor stops it. Set-up problems do not throw: they leave a site that
 * does not serve, so each test asserts isServing() before it asks for a page. After that the tests
 * judge the script by status code and body text alone.
 */
#include "XFreePort.h"
#include "XLoopbackHttp.h"
#include "XTemporaryFolder.h"

#include "foundation/XEmbeddedResources.h"

#include <gtest/gtest.h>

namespace
{
    constexpr const char* phpProgram = "/usr/bin/php";

    const juce::String openPage = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Open</title>\n</head>\n"
                                  "<body>open page</body>\n</html>\n";
    const juce::String lockedPage = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Locked</title>\n</head>\n"
                                    "<body>locked page</body>\n</html>\n";

    /**
        The site as the upload lays it out ("www" with the pages and "cgi",
        "conf" beside it), holding the shipped login page, served by PHP's
        own web server on a free loopback port.
    */
    struct LoginSite
    {
        explicit LoginSite (bool withPasswordFile = true)
        {
            std::int32_t size = 0;
            const char* login = XEmbeddedResources::XgetNamedResource ("XLogin_php", size);

            // The port is still 0 here, so isServing() answers false and the test stops at its
            // first assertion.
            if (login == nullptr)
                return;

            folder.addFile ("www/cgi/XLogin.php", std::string (login, (size_t) size));
            folder.writeFile ("www/Open.html", openPage);
            folder.writeFile ("www/Locked_Room.html", lockedPage);
            folder.writeFile ("www/index.html", "home");
            // The empty file is there to make the folder exist, because PHP does not create its
            // session folder itself and could not keep a login without it.
            folder.writeFile ("sessions/.keep", {});

            if (withPasswordFile)
                folder.writeFile ("conf/password.conf",
                                  "<TAVRIN>\n<PAGE>\n  <PAGE_NAME>Locked_Room.html</PAGE_NAME>\n"
                                  "  <PASSWORD>12&amp;3</PASSWORD>\n</PAGE>\n</TAVRIN>");

            port = XFreePort::pickFreeTcpPort();
            const auto root = folder.getFolder();

            // Passing the arguments as an array keeps a path with spaces in one piece. The 0 asks
            // for no output streams, so the server cannot block on a pipe that nobody reads.
            if (port == 0 || ! server.start (juce::StringArray { phpProgram,
                                                                 "-d", "session.save_path=" + root.getChildFile ("sessions").getFullPathName(),
                                                                 "-d", "display_errors=stderr",
                                                                 "-S", "127.0.0.1:" + juce::String (port),
                                                                 "-t", root.getChildFile ("www").getFullPathName() },
                                             0))
            {
                port = 0;
                return;
            }

            // The process has started before it listens, so the home page is polled, with up to
            // 100 pauses of 50 ms, about five seconds plus the requests themselves. Running out of
            // attempts is not reported here but by the test's own isServing() check.
            for (int attempt = 0; attempt < 100 && ! isServing(); ++attempt)
                juce::Thread::sleep (50);
        }

        ~LoginSite()
        {
            if (server.isRunning())
                server.kill();
        }

        bool isServing() const
        {
            return port != 0 && XLoopbackHttp::request (port, "GET", "/index.html", {}, {}, 1000).status == 200;
        }

        XLoopbackHttp::Answer get (const juce::String& target, const juce::String& cookie = {}) const
        {
            juce::StringPairArray headers;

            if (cookie.isNotEmpty())
                headers.set ("Cookie", cookie);

            return XLoopbackHttp::request (port, "GET", target, {}, {}, 10000, headers);
        }

        XLoopbackHttp::Answer post (const juce::String& target, const juce::String& form) const
        {
            return XLoopbackHttp::request (port, "POST", target, form, "application/x-www-form-urlencoded");
        }

        // Declared before the server, so it is destroyed after it and the files outlive the
        // process that serves them.
        XTemporaryFolder folder;
        juce::ChildProcess server;
        int port = 0;
    };

    /** The session cookie an answer sets, as a request sends it back. */
    juce::String cookieOf (const XLoopbackHttp::Answer& answer)
    {
        // Keeps the name and value and drops the attributes: "ID=abc; path=/" becomes "ID=abc".
        // Without a Set-Cookie header the result is empty, and get() then sends no cookie.
        return answer.message.headers.getValue ("Set-Cookie", {}).upToFirstOccurrenceOf (";", false, false);
    }
}

TEST (WebLoginPage, ServesAPageWithoutPasswordAtOnceFromTheSiteRoot)
{
    LoginSite site;
    ASSERT_TRUE (site.isServing()) << phpProgram << " (php-cli, php-xml) serves no page";

    const auto answer = site.get ("/cgi/XLogin.php?PAGE=Open.html");
    EXPECT_EQ (answer.status, 200);
    // The browser sees the page under /cgi/, so its relative links would resolve there. The
    // inserted base element leads them back to the site root.
    EXPECT_TRUE (answer.message.getBodyText().contains ("<head>\n<base href=\"../\">\n<title>Open</title>"))
        << answer.message.getBodyText();
    EXPECT_TRUE (answer.message.getBodyText().contains ("open page"));
}

TEST (WebLoginPage, AProtectedPageNeedsItsPasswordOncePerSession)
{
    LoginSite site;
    ASSERT_TRUE (site.isServing());
    const juce::String target = "/cgi/XLogin.php?PAGE=Locked_Room.html";

    const auto asked = site.get (target);
    EXPECT_EQ (asked.status, 200);
    EXPECT_TRUE (asked.message.getBodyText().contains ("type=\"password\""));
    EXPECT_FALSE (asked.message.getBodyText().contains ("locked page"));

    // This is the right password without its ampersand. In the next post the ampersand is written
    // as %26, because a bare one would end the form field after "12".
    const auto refused = site.post (target, "password=123");
    EXPECT_EQ (refused.status, 403);
    EXPECT_TRUE (refused.message.getBodyText().contains ("Wrong password"));
    EXPECT_FALSE (refused.message.getBodyText().contains ("locked page"));

    // The password file holds it as XML text: "12&3".
    const auto admitted = site.post (target, "password=12%263");
    EXPECT_EQ (admitted.status, 200);
    EXPECT_TRUE (admitted.message.getBodyText().contains ("locked page"));

    const auto cookie = cookieOf (admitted);
    ASSERT_TRUE (cookie.isNotEmpty());
    EXPECT_TRUE (site.get (target, cookie).message.getBodyText().contains ("locked page")) << "the session keeps it";
    EXPECT_FALSE (site.get (target).message.getBodyText().contains ("locked page")) << "another browser is asked";
}

TEST (WebLoginPage, ServesNothingButThePagesOfTheSite)
{
    LoginSite site;
    ASSERT_TRUE (site.isServing());

    // The names go into the query as they stand, so PHP decodes the percent signs and "..%2Fconf"
    // reaches the script as "../conf". The list also tries the script itself, a zero byte, an
    // empty name, an absolute path, a backslash and a name one letter short of a real page.
    for (const juce::String page : { "../conf/password.conf", "..%2Fconf%2Fpassword.conf", "cgi/XLogin.php",
                                     "Missing.html", "%2E%2E%2FOpen.html", "Open.html%00.txt", "", "Open.htm",
                                     "/etc/passwd", "..\\Open.html" })
    {
        const auto answer = site.get ("/cgi/XLogin.php?PAGE=" + page);
        EXPECT_EQ (answer.status, 404) << page;
        EXPECT_FALSE (answer.message.getBodyText().contains ("TAVRIN")) << page;
    }
}

TEST (WebLoginPage, WithoutItsPasswordListNoPageIsServed)
{
    LoginSite site (false);
    ASSERT_TRUE (site.isServing());

    // Open.html has no password, yet it is withheld too: without the list the script cannot tell
    // it from a protected page.
    for (const juce::String page : { "Open.html", "Locked_Room.html" })
    {
        const auto answer = site.get ("/cgi/XLogin.php?PAGE=" + page);
        EXPECT_EQ (answer.status, 503) << page;
        // Both page bodies end in this text, so one search covers the two.
        EXPECT_FALSE (answer.message.getBodyText().contains ("page</body>")) << page;
    }
}
