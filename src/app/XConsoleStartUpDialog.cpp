/*
 * Lets the user pick how to begin and hands the choice back as a dialog result. The texts, buttons
 * and results of the choices are tied together by one index, from the row arrays through resized
 * to buttonClicked. XsetHeader supplies the logo, which is painted directly and not held by a
 * child component, and the header text. Clicking any button but the toggle first saves the
 * start-up preference and then ends the dialog.
 */
#include "app/XConsoleStartUpDialog.h"

#include "app/LogoImage.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    // Entry i here, entry i in descriptionTextRows and the result resultNewProject + i describe
    // the same choice, so all three orders must change together. Index 2, for example, pairs rows
    // 517 and 522 with result 3, resultNetworkView.
    constexpr int choiceTextRows[] = { 515, 516, 517, 518 };
    constexpr int descriptionTextRows[] = { 520, 521, 522, 523 };
    constexpr int toggleTextRow = 519;
    constexpr int exitTextRow = 14;

    constexpr int logoBoxWidth = 150;
    constexpr int logoBoxHeight = 50;

    const juce::String& guiText (int row) { return XTextLookup::XgetInstance().XgetGUIText (row); }

    void setUpLabel (juce::Label& label, float fontHeight)
    {
        label.setJustificationType (juce::Justification::centredLeft);
        label.setFont (juce::Font (fontHeight));
    }
}

XConsoleStartUpDialog::XConsoleStartUpDialog()
{
    // The shared font heights are read once, while the labels are built; a later change of the
    // font scale does not resize these labels.
    setUpLabel (headerLabel, XLookAndFeel::fontHeightHuge);
    addAndMakeVisible (headerLabel);

    for (int i = 0; i < numChoices; ++i)
    {
        setUpLabel (descriptionLabels[i], XLookAndFeel::fontHeightLarge);
        descriptionLabels[i].setText (guiText (descriptionTextRows[i]), juce::dontSendNotification);
        addAndMakeVisible (descriptionLabels[i]);

        choiceButtons[i].setButtonText (guiText (choiceTextRows[i]));
        choiceButtons[i].addListener (this);
        addAndMakeVisible (choiceButtons[i]);
    }

    toggleButton.addListener (this);
    addAndMakeVisible (toggleButton);

    setUpLabel (toggleLabel, XLookAndFeel::fontHeightNormal);
    toggleLabel.setText (guiText (toggleTextRow), juce::dontSendNotification);
    addAndMakeVisible (toggleLabel);

    exitButton.setButtonText (guiText (exitTextRow));
    exitButton.addListener (this);
    addAndMakeVisible (exitButton);

    setSize (650, 430);
}

XConsoleStartUpDialog::~XConsoleStartUpDialog()
{
    for (auto& button : choiceButtons)
        button.removeListener (this);

    toggleButton.removeListener (this);
    exitButton.removeListener (this);
}

void XConsoleStartUpDialog::XsetHeader (const juce::String& logoResourceName, const juce::String& headerText)
{
    updateLogoFromResource (logo, logoResourceName);
    headerLabel.setText (headerText, juce::dontSendNotification);
    // Setting the label redraws only the label; the logo belongs to this component's own paint and
    // needs its own request.
    repaint();
}

juce::Point<int> XConsoleStartUpDialog::fitLogo (int imageWidth, int imageHeight)
{
    // Covers a missing image, whose width and height are 0, and keeps the divisions below away
    // from zero.
    if (imageWidth <= 0 || imageHeight <= 0)
        return {};

    auto w = imageWidth;
    auto h = imageHeight;

    // The height is scaled first because it needs the old width. An image of 600 x 300 becomes 150
    // x 75 here, then 100 x 50 in the height step. Smaller images are not enlarged.
    if (w > logoBoxWidth)
    {
        h = h * logoBoxWidth / w;
        w = logoBoxWidth;
    }

    if (h > logoBoxHeight)
    {
        w = w * logoBoxHeight / h;
        h = logoBoxHeight;
    }

    return { w, h };
}

juce::Rectangle<int> XConsoleStartUpDialog::getLogoArea() const
{
    const auto size = fitLogo (logo.getWidth(), logo.getHeight());
    return { 50, 20, size.x, size.y };
}

void XConsoleStartUpDialog::paint (juce::Graphics& g)
{
    const auto area = getLogoArea();

    // The second test matters for very flat images: 1000 x 5 shrinks to 150 x 0 in whole numbers
    // and is not drawn.
    if (logo.isValid() && ! area.isEmpty())
        g.drawImage (logo, area.toFloat());

    const auto right = (float) getWidth() - 10.0f;

    g.setColour (juce::Colours::black);
    g.drawLine (10.0f, 80.0f, right, 80.0f);
    g.drawLine (10.0f, 385.0f, right, 385.0f);

    g.setColour (juce::Colour (0xff808080));

    // Separators between the choice rows, which start at 95 and repeat every 75 with a height of
    // 30: the line at 145 lies between the end of the first row at 125 and the second at 170.
    for (const auto y : { 145.0f, 220.0f, 295.0f })
        g.drawLine (50.0f, y, (float) getWidth() - 50.0f, y);
}

void XConsoleStartUpDialog::resized()
{
    // Texts start at 220 and stop 50 before the right edge, so 650 gives a width of 380.
    const auto textWidth = getWidth() - 270;

    headerLabel.setBounds (220, 20, textWidth, 50);

    for (int i = 0; i < numChoices; ++i)
    {
        descriptionLabels[i].setBounds (220, 95 + 75 * i, textWidth, 30);
        choiceButtons[i].setBounds (50, 95 + 75 * i, 150, 30);
    }

    toggleButton.setBounds (10, 395, 30, 30);
    toggleLabel.setBounds (30, 395, textWidth, 30);
    exitButton.setBounds (getWidth() - 90, 395, 80, 25);
}

void XConsoleStartUpDialog::buttonClicked (juce::Button* button)
{
    if (button == &toggleButton)
        return;

    // With the toggle already dismissed, a button that matches no choice can only be the exit
    // button, so its result is the starting value.
    auto result = resultExit;

    for (int i = 0; i < numChoices; ++i)
        if (button == &choiceButtons[i])
            result = resultNewProject + i;

    // Saved first, so the record already holds the new preference when the dialog ends.
    saveDisplayStartup();
    XendDialog (*this, result);
}

void XConsoleStartUpDialog::saveDisplayStartup()
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    // Inverted because a ticked toggle means the dialog should no longer appear.
    settings.displayStartup = ! toggleButton.getToggleState();
    settings.changed = true;
    settings.XsaveSettings();
}
