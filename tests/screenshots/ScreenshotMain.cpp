#include "ScreenshotRegistry.h"
#include "gui/widgets/XDisplayPreparation.h"
#include "gui/widgets/XLookAndFeel.h"
#include "text/XTextTableLookup.h"

#include <iostream>

/**
    Writes every registered picture as <folder>/<name>.png and exits non-zero
    when one could not be made or written. Usage: screenshots <folder>
*/
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    const XDisplayPreparation display;

    if (! display.XisReady())
    {
        std::cerr << XDisplayPreparation::XgetNoDisplayMessage (argv[0]);
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const juce::ScopedJuceInitialiser_GUI gui;
    XTextTableLookup::XregisterWithFoundation();

    // The look the application has at its usual size setting on this machine's sans-serif face.
    XLookAndFeel lookAndFeel;
    lookAndFeel.XsetFontSizeScale (2);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    int failures = 0;

    for (const auto& screenshot : getRegisteredScreenshots())
    {
        const auto component = screenshot.make();
        const auto file = folder.getChildFile (screenshot.name + ".png");
        file.deleteFile();

        const auto image = component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f);
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        if (image.isNull() || ! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "Could not write " << file.getFullPathName() << "\n";
            ++failures;
            continue;
        }

        std::cout << file.getFullPathName() << "\n";
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return failures == 0 ? 0 : 1;
}
