#pragma once

#include <juce_core/juce_core.h>

/**
    The file name under which a web panel's page is written into the site
    manager's "web" folder, and by which every link to the page (page buttons,
    the home page) names it. Link and file come from this one function, so
    they always match.

    Panel names are free texts from the project file. Blanks become "_" (the
    names the pages have always had: "Page 1" is "Page_1.html"); so does every
    other ASCII character that is not a letter, a digit, "-" or "_", so a name
    can neither leave the web folder ("/", "\\", "..") nor break the link's
    query text. Characters beyond ASCII stay, so names in other scripts keep
    their letters.

    Two panels whose names give one file would lose a page on the unit, and
    so would a panel whose page is the home page's file: the web server
    container takes such names as one (XProjectWebServerContainer). A file
    name longer than the unit's file-name field could only reach the unit cut,
    as another file than the one its links name: the container gives no panel
    a name whose file does not fit.

    Stateless; any thread.
*/
namespace XWebPageFileName
{
    /** The name whose page file is the site manager's home page, which lists
        the pages ("index.html"): no panel's page may take it. */
    constexpr const char* homePageName = "index";

    /** The page's file name: the panel name made safe as above, then ".html".
        An empty name gives ".html". */
    juce::String getPageFileName (const juce::String& panelName);

    /** The bytes of the unit's file-name field: the longest file name, in
        UTF-8, that a site manager can be sent. */
    constexpr int maxFileNameBytes = 120;

    /** True when the panel's page file name fits the unit's file-name field. */
    bool doesPageFileNameFit (const juce::String& panelName);
}
