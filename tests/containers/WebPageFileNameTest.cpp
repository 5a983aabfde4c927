/*
 * Runs a table of panel names through getPageFileName and compares each result with the exact page
 * file name expected.
 */
#include "containers/XWebPageFileName.h"

#include <gtest/gtest.h>

TEST (WebPageFileName, GivesEachPanelNameASafeFileNameInTheWebFolder)
{
    struct Case
    {
        // Printed when the row fails, to tell which rule broke.
        const char* name;
        juce::String panelName;
        juce::String fileName;
    };

    // Each replaced character becomes one underscore, with runs not merged: the six characters of
    // "../../" give six underscores, then "etc_x".
    const Case cases[] =
    {
        { "blanks become underscores", "Page 1", "Page_1.html" },
        { "letters, digits, dash and underscore stay", "My-Page_2", "My-Page_2.html" },
        { "a path cannot leave the folder", "../../etc/x", "______etc_x.html" },
        { "backslashes are no separators either", "..\\up", "___up.html" },
        { "the query cannot be extended", "a&b=c?d#e", "a_b_c_d_e.html" },
        { "quotes cannot close the script string", "say \"hi\"", "say__hi_.html" },
        { "control characters go", juce::String ("a\nb\tc"), "a_b_c.html" },
        { "letters of other scripts stay", juce::CharPointer_UTF8 ("K\xc3\xbc" "che"), juce::CharPointer_UTF8 ("K\xc3\xbc" "che.html") },
        { "an empty name", "", ".html" },
    };

    // EXPECT_EQ does not stop the test, so rows after a failing one still run.
    for (const auto& c : cases)
        EXPECT_EQ (XWebPageFileName::getPageFileName (c.panelName), c.fileName) << c.name;
}
