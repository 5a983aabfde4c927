/*
 * Delivers a dialog's result and holds the layout and drawing that dialogs share. XendDialog takes
 * one of two routes: an enclosing dialog window leaves its modal state with the result, otherwise
 * XnotifyDialogResult calls the dialog's own listeners with the stored identifier. The placing and
 * painting functions are static and work only on what they are given.
 */
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/TextFitting.h"

#include "gui/widgets/XLookAndFeel.h"

void XBaseDialog::XaddResultListener (XModalDialogResultListener* listener)
{
    if (listener != nullptr)
        resultListeners.addIfNotAlreadyThere (listener);
}

void XBaseDialog::XremoveResultListener (XModalDialogResultListener* listener)
{
    resultListeners.removeFirstMatchingValue (listener);
}

void XBaseDialog::XnotifyDialogResult (int result)
{
    // Going backwards, a listener that removes itself shifts only those already called. If the
    // last of four removes two, i drops to 2 and is then clamped to 1.
    for (int i = resultListeners.size() - 1; i >= 0; --i)
    {
        // A listener may have removed itself or others during the last call.
        i = juce::jmin (i, resultListeners.size() - 1);

        if (i < 0)
            break;

        resultListeners.getUnchecked (i)->XmodalDialogResultCallback (resultId, result);
    }
}

void XBaseDialog::XendDialog (juce::Component& dialogComponent, int result)
{
    if (auto* window = dialogComponent.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
    else
        XnotifyDialogResult (result);
}

void XBaseDialog::XplaceTwoButtons (juce::Component& ok, juce::Component& cancel, int width, int height)
{
    // At width 400 Ok spans x 90 to 160 and Cancel 240 to 310, each 90 from its edge; both end 10
    // above the bottom.
    ok.setBounds (width / 2 - 110, height - 40, buttonWidth, buttonHeight);
    cancel.setBounds (width / 2 + 40, height - 40, buttonWidth, buttonHeight);
}

void XBaseDialog::XplaceOneButton (juce::Component& button, int width, int height)
{
    button.setBounds ((width - buttonWidth) / 2, height - 40, buttonWidth, buttonHeight);
}

void XBaseDialog::XpaintFramedBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.fillAll (backgroundColour);
    g.setColour (frameColour);
    g.drawRect (area, 1);
}

void XBaseDialog::XpaintGroupBox (juce::Graphics& g, int screenWidth, int top, int height, const juce::String& title)
{
    g.setColour (juce::Colour (0xffdddddd));
    g.drawRoundedRectangle (juce::Rectangle<int> (50, top, screenWidth - 100, height).toFloat(), 5.0f, 1.0f);

    g.setColour (juce::Colour (0xff5d5d5d));
    g.setFont (juce::Font (XLookAndFeel::fontHeightSmall));
    TextFitting::draw (g, title, { 55, top + 2, 400, 15 }, juce::Justification::centredLeft);
}
