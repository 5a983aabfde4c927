/*
 * Works out where a logo and two labels go on a screen whose height follows its content.
 * updateLayout records the width and visible height it is given, and updateContentHeight turns
 * them into the content height and the top offset. Painting and label layout both use that offset,
 * so it must be up to date before they run.
 */
#include "app/XAboutScreen.h"

#include "app/LogoImage.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    constexpr int widestLogo = 270;
    // The second text ends 20 + 35 + 20 = 75 below the logo's height, which leaves 10 under it.
    constexpr int textsHeight = 85;
}

XAboutScreen::XAboutScreen()
{
    firstLabel.setJustificationType (juce::Justification::centred);
    firstLabel.setFont (juce::Font (XLookAndFeel::fontHeightLarge));
    addAndMakeVisible (firstLabel);

    secondLabel.setJustificationType (juce::Justification::centred);
    secondLabel.setFont (juce::Font (XLookAndFeel::fontHeightSmaller));
    addAndMakeVisible (secondLabel);
}

void XAboutScreen::XsetContents (const juce::String& logoResourceName, const juce::String& firstText,
                                 const juce::String& secondText)
{
    updateLogoFromResource (logo, logoResourceName);

    firstLabel.setText (firstText, juce::dontSendNotification);
    secondLabel.setText (secondText, juce::dontSendNotification);

    updateContentHeight();
    resized();
    repaint();
}

juce::Point<int> XAboutScreen::getDrawnLogoSize (int imageWidth, int imageHeight, int width)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return {};

    const auto drawnWidth = juce::jmin (width - 20, widestLogo);
    // The image's own width sets no limit: 540 x 200 and 135 x 50 on a screen 250 wide both become
    // 230 x 85.
    return { drawnWidth, imageHeight * drawnWidth / imageWidth };
}

void XAboutScreen::updateLayout (int width, int visible)
{
    requestedWidth = width;
    visibleHeight = visible;
    updateContentHeight();
}

void XAboutScreen::updateContentHeight()
{
    const auto content = getDrawnLogoSize (logo.getWidth(), logo.getHeight(), requestedWidth).y + textsHeight;

    // A logo drawn 85 high makes the content 170: with 250 visible the height is 250 and the
    // offset 40, with 100 visible they are 170 and 0.
    contentHeight = juce::jmax (content, visibleHeight);
    topOffset = (contentHeight - content) / 2;
}

juce::Rectangle<int> XAboutScreen::getLogoArea() const
{
    const auto size = getDrawnLogoSize (logo.getWidth(), logo.getHeight(), getWidth());
    return { (getWidth() - size.x) / 2, topOffset + 10, size.x, size.y };
}

void XAboutScreen::paint (juce::Graphics& g)
{
    XWorkAreaWindow::paint (g);

    if (logo.isValid())
        g.drawImage (logo, getLogoArea().toFloat());
}

void XAboutScreen::resized()
{
    const auto width = getWidth();
    const auto size = getDrawnLogoSize (logo.getWidth(), logo.getHeight(), width);
    const auto textWidth = juce::jmin (width - 20, widestLogo);
    const auto x = (width - textWidth) / 2;
    const auto y = size.y + topOffset + 20;

    firstLabel.setBounds (x, y, textWidth, 25);
    secondLabel.setBounds (x, y + 35, textWidth, 20);
}
