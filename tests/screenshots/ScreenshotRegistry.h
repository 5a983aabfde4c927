#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <ostream>
#include <vector>

/**
    The pictures the screenshot program writes, one PNG per registration, for
    people to look at (nothing compares them). A picture is a component in a
    known state, made when its turn comes, sized by its maker, and drawn with
    the application's look-and-feel and the English text tables.

    To add one, put a registration at namespace scope in a source file of the
    screenshot program:

        const ScreenshotRegistration aboutDialog ("dialogs_about", []
        {
            auto dialog = std::make_unique<XAboutDialog>();
            dialog->setSize (500, 400);
            return dialog;
        });

    Names become file names: lower case, words joined by underscores, the
    library's folder first.
*/
struct Screenshot
{
    using Maker = std::function<std::unique_ptr<juce::Component>()>;

    juce::String name;
    Maker make;
};

/** All registered pictures, in order of their names. */
std::vector<Screenshot> getRegisteredScreenshots();

class ScreenshotRegistration
{
public:
    ScreenshotRegistration (const juce::String& name, Screenshot::Maker make);
};

/** Names the picture in test output. */
inline void PrintTo (const Screenshot& screenshot, std::ostream* os)    { *os << screenshot.name; }
