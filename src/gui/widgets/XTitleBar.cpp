/*
 * Draws a panel's title bar and turns mouse presses, button clicks and slider moves into listener
 * calls. Each button slot holds a component, made at its first successful show, and a flag saying
 * whether it takes part in the layout. Showing or hiding changes both the flag and the visibility,
 * but positions come from resized(), so XupdateLayout must follow. Painting derives the title's
 * room from where the visible buttons and the slider stand, and records a shortened title for
 * getTooltip to find.
 */
#include "gui/widgets/XTitleBar.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XLog.h"
#include "gui/widgets/XTitleBarButtonImage.h"

namespace
{
    struct ButtonDescription
    {
        const char* resourceName;   // null: the index has no button
        int hintRow;
    };

    // Indexed directly by ButtonIndex, so the rows must keep the enum's order. The two null rows
    // hold places 11 and 12, which keeps the last image at index 13.
    constexpr ButtonDescription buttonDescriptions[XTitleBar::numButtons] =
    {
        { "CloseButton_png", 37 },
        { "SaveButton_png", 17 },
        { "PinButton_png", TitleBarButtonImage::noHint },
        { "PinnedButton_png", TitleBarButtonImage::noHint },
        { "TileButton_png", 21 },
        { "TileResumeButton_png", 22 },
        { "MuteButton_png", 18 },
        { "UnmuteButton_png", 19 },
        { "MaximizeButton_png", 38 },
        { "MinimizeButton_png", 40 },
        { "ResumeButton_png", 39 },
        { nullptr, TitleBarButtonImage::noHint },
        { nullptr, TitleBarButtonImage::noHint },
        { "DeviceResource_png", 41 },
    };

    constexpr int buttonSize = 13;
    // One pixel more than buttonSize, which leaves a one-pixel gap between neighbours.
    constexpr int buttonStep = 14;
    constexpr int sliderWidth = 70;
    constexpr int sliderLeftLimit = 40;
    constexpr int titleLeft = 10;
    constexpr int titleMaximumWidth = 400;
    constexpr int titleGap = 4;       // between the title and the first button or the slider
    constexpr double minimumZoom = 0.3;
    constexpr double maximumZoom = 1.0;

    bool isButtonIndex (int index) { return index >= 0 && index < XTitleBar::numButtons; }
}

XTitleBar::XTitleBar() = default;

void XTitleBar::XsetTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void XTitleBar::XsetTitleBarColour (juce::Colour colour)
{
    barColour = colour;
    repaint();
}

void XTitleBar::XsetActive (bool isActive)
{
    active = isActive;
    repaint();
}

void XTitleBar::XsetZoomValue (double zoom)
{
    // Clamped and stored before the slider check, so a bar without a slider keeps the value too:
    // 0.1 becomes 0.3. The first XshowZoomSlider puts it back to 1.0.
    zoomValue = juce::jlimit (minimumZoom, maximumZoom, zoom);

    if (zoomSlider == nullptr)
        return;

    // The slider's asynchronous notice arrives after the bar listens again, so
    // a changed value still reaches the listeners, once; panels that zoom by a
    // step take the clamped value from it.
    zoomSlider->removeListener (this);
    zoomSlider->setValue (zoomValue, juce::sendNotificationAsync);
    zoomSlider->addListener (this);
}

void XTitleBar::XupdateLayout()
{
    resized();
}

void XTitleBar::XaddListener (XTitleBarListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XTitleBar::XremoveListener (XTitleBarListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void XTitleBar::XshowButton (int buttonIndex)
{
    if (! isButtonIndex (buttonIndex))
        return;

    // An empty slot also means an earlier attempt found no image, so each further show tries
    // again.
    if (buttons[(size_t) buttonIndex] == nullptr)
    {
        createButton (buttonIndex);
        return;
    }

    buttonShown[(size_t) buttonIndex] = true;
    buttons[(size_t) buttonIndex]->setVisible (true);
}

void XTitleBar::XhideButton (int buttonIndex)
{
    if (! isButtonIndex (buttonIndex) || buttons[(size_t) buttonIndex] == nullptr)
        return;

    // resized() reads this flag, while getTitleArea asks the component's visibility; the two must
    // change together. At the next layout the buttons of higher index close the gap.
    buttonShown[(size_t) buttonIndex] = false;
    buttons[(size_t) buttonIndex]->setVisible (false);
}

void XTitleBar::createButton (int buttonIndex)
{
    const auto& description = buttonDescriptions[buttonIndex];

    if (description.resourceName == nullptr)
        return;

    auto button = std::make_unique<juce::ImageButton> ("");

    // Until the image is applied only the local pointer owns the button, so a failure destroys it
    // and leaves the slot null.
    if (! TitleBarButtonImage::apply (*button, description.resourceName, description.hintRow))
        return;

    button->addListener (this);
    button->setBounds (0, 0, buttonSize, buttonSize);
    addAndMakeVisible (*button);
    buttons[(size_t) buttonIndex] = std::move (button);
    buttonShown[(size_t) buttonIndex] = true;
}

void XTitleBar::XshowZoomSlider()
{
    if (zoomSlider == nullptr)
    {
        zoomSlider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        zoomSlider->setRange (minimumZoom, maximumZoom, 0.01);
        // Setting the range has lifted the value to 0.3, so this is a change. The bar is listening
        // by the time the asynchronous notice arrives, and its listeners then hear 1.0.
        zoomSlider->setValue (maximumZoom, juce::sendNotificationAsync);
        zoomSlider->addListener (this);
        zoomSlider->setBounds (0, 1, sliderWidth, buttonSize);
        addAndMakeVisible (*zoomSlider);
        zoomValue = maximumZoom;
    }

    sliderShown = true;
    zoomSlider->setVisible (true);
}

void XTitleBar::XhideZoomSlider()
{
    if (zoomSlider == nullptr)
        return;

    sliderShown = false;
    zoomSlider->setVisible (false);
}

//==============================================================================
void XTitleBar::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    callListeners ([] (XTitleBarListener& l) { l.XtitleBarClicked(); });
    // Set after the click calls, so the bar ends up active even if a listener made it inactive
    // while answering the click.
    XsetActive (true);
    callListeners ([] (XTitleBarListener& l) { l.XtitleBarDragStarted(); });
}

void XTitleBar::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    const auto offset = event.getOffsetFromDragStart();
    callListeners ([offset] (XTitleBarListener& l) { l.XtitleBarDragged (offset.x, offset.y); });
}

void XTitleBar::mouseUp (const juce::MouseEvent& event)
{
    // JUCE leaves the released button in a mouse-up event's modifiers, so this holds when the left
    // button is let go.
    if (! event.mods.isLeftButtonDown())
        return;

    callListeners ([] (XTitleBarListener& l) { l.XtitleBarDragEnded(); });
}

void XTitleBar::paint (juce::Graphics& g)
{
    g.fillAll (barColour);

    // Half-transparent white over the bar: the default grey of 85 per channel becomes about 170.
    // The title is drawn afterwards and stays unfaded.
    if (! active)
        g.fillAll (juce::Colours::white.withAlpha (0.5f));

    // Cleared even when there is no title, so no tip from an earlier paint remains.
    titleTips.clear();

    if (title.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        titleTips.draw (g, title, getTitleArea(), juce::Justification::centredLeft);
    }
}

juce::Rectangle<int> XTitleBar::getTitleArea() const
{
    // Takes the leftmost visible obstacle. In a bar 300 wide with buttons at 286 and 272, right
    // becomes 272 and the title gets 272 - 4 - 10 = 258 pixels. The limits keep the width from
    // going negative in a narrow bar.
    int right = getWidth();

    for (const auto& button : buttons)
        if (button != nullptr && button->isVisible())
            right = juce::jmin (right, button->getX());

    if (auto* slider = getShownZoomSlider())
        right = juce::jmin (right, slider->getX());

    return { titleLeft, 0, juce::jlimit (0, titleMaximumWidth, right - titleGap - titleLeft), getHeight() };
}

juce::String XTitleBar::getTooltip()
{
    // Asks at the title area's top left corner, which is fixed at (10, 0), so the answer does not
    // depend on where the mouse is.
    return titleTips.getTextAt (getTitleArea().getPosition());
}

void XTitleBar::resized()
{
    // Shown buttons line up leftwards from the right edge, in index order.
    int left = getWidth();

    // With a width of 300 and buttons 0 and 1 shown, they land at 286 and 272. Hidden buttons take
    // no space.
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (buttons[i] != nullptr && buttonShown[i])
        {
            left -= buttonStep;
            buttons[i]->setTopLeftPosition (left, 1);
        }
    }

    if (zoomSlider != nullptr && sliderShown)
    {
        // Continuing that example, x is 272 - 70 - 1 = 201. When x falls below 40 the slider's
        // left end stays at 40 and its right end stays at x + 70: for x = 20 it is 50 wide and
        // ends at 90. From x = -30 down the width is 0.
        const int x = left - sliderWidth - 1;

        if (x >= sliderLeftLimit)
            zoomSlider->setBounds (x, 1, sliderWidth, 10);
        else
            zoomSlider->setBounds (sliderLeftLimit, 1, juce::jmax (0, x + 30), 10);
    }
}

void XTitleBar::buttonClicked (juce::Button* button)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // The null test matters because unmade slots hold null and would match a null argument.
        if (buttons[i].get() == button && button != nullptr)
        {
            callListeners ([i] (XTitleBarListener& l) { l.XtitleButtonActionHandler ((int) i); });
            return;
        }
    }

    XUtility::XlogMessage (XUtility::XlogError, "XTitleBar::buttonClicked: Unknown Button clicked!");
}

void XTitleBar::sliderValueChanged (juce::Slider*)
{
    // Stored before the calls, so a listener asking XgetZoomValue gets the same number it is told.
    zoomValue = zoomSlider->getValue();
    callListeners ([this] (XTitleBarListener& l) { l.XtitleBarZoomChanged (zoomValue); });
}
