/*
 * Turns a panel's colour and image texts into the picture, fill and grid style that its painters
 * query. Each apply loads the picture first, because a valid picture overrides any colour. Image
 * bytes come from the panel itself or from a size-limited file, and a failed load leaves the
 * earlier picture in place, which then still suppresses the fill.
 */
#include "gui/editors/PanelAppearance.h"

#include "containers/ProjectImageFiles.h"
#include "containers/XControlPanelContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>

namespace
{
    /** The bytes of a regular file of at most the limit; empty otherwise.
        The type is checked before the file is opened: opening a pipe waits
        for a writer. */
    juce::MemoryBlock readSmallRegularFile (const juce::File& file)
    {
        std::error_code error;
        const std::filesystem::path path (file.getFullPathName().toStdString());

        if (! std::filesystem::is_regular_file (path, error) || error)
            return {};

        const auto size = std::filesystem::file_size (path, error);

        if (error || size > (std::uintmax_t) PanelAppearance::maxImageFileBytes)
            return {};

        juce::MemoryBlock bytes;

        // The size is checked again because the file may have grown between the query above and
        // the read.
        if (! file.loadFileAsData (bytes) || bytes.getSize() > (size_t) PanelAppearance::maxImageFileBytes)
            return {};

        return bytes;
    }

    juce::MemoryBlock imageBytesOf (const XControlPanelContainer& panel, const juce::String& imageText)
    {
        // Bytes kept for a name that still waits to be loaded belong to the picture before.
        if (panel.hasBackgroundImage())
            return panel.getBackgroundImageData();

        // A name that resolves to no file yields an empty block, which decodes to an invalid
        // image, so the caller keeps the picture it has.
        const auto file = ProjectImageFiles::resolve (imageText, ProjectImageFiles::findProjectFolder (panel));
        return file != juce::File() ? readSmallRegularFile (file) : juce::MemoryBlock();
    }
}

juce::Colour PanelAppearance::getDefaultColour()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}

void PanelAppearance::apply (const XControlPanelContainer* panel, const juce::String& colourText,
                             const juce::String& imageText, juce::Point<int> rescaleTo)
{
    // This must run before the test below, which asks whether a picture is now held.
    loadImage (panel, imageText, rescaleTo);

    if (colourText.isEmpty() || colourText == "transparentBlack" || hasImage())
    {
        fill.reset();
        transparentGrid = hasImage();
        return;
    }

    // Both special texts bypass the colour name lookup and give the default colour with the normal
    // grid. An unknown name gets the same default colour, but with the transparent grid.
    const bool special = colourText == "transparentWhite" || colourText == "transparent";
    fill = special ? getDefaultColour() : juce::Colours::findColourForName (colourText, getDefaultColour());
    transparentGrid = ! special;
}

void PanelAppearance::loadImage (const XControlPanelContainer* panel, const juce::String& imageText,
                                 juce::Point<int> rescaleTo)
{
    if (imageText.isEmpty())
    {
        image = {};
        return;
    }

    // Without a panel there are no stored bytes and no project folder to search, so the current
    // picture stays. An empty text has already dropped it above, panel or not.
    if (panel == nullptr)
        return;

    const auto bytes = imageBytesOf (*panel, imageText);
    auto loaded = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

    // An unreadable picture leaves the one shown before.
    if (! loaded.isValid())
        return;

    // Both target sides must be positive, so the default point of 0, 0 means no rescaling. A
    // picture that already has the target size skips the resampling.
    if (rescaleTo.x > 0 && rescaleTo.y > 0 && (loaded.getWidth() != rescaleTo.x || loaded.getHeight() != rescaleTo.y))
        loaded = loaded.rescaled (rescaleTo.x, rescaleTo.y);

    image = loaded;
}
