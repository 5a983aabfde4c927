#include "gui/widgets/FittedTextTooltipWindow.h"

#include "gui/widgets/XLookAndFeel.h"

juce::String FittedTextTooltipWindow::getTipFor (juce::Component& component)
{
    // As the framework's window: only for the application in front, not while a button is down.
    if (! juce::Process::isForegroundProcess() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};

    return getWholeTip (component);
}

juce::String FittedTextTooltipWindow::getWholeTip (juce::Component& component)
{
    if (component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    auto* client = dynamic_cast<juce::TooltipClient*> (&component);
    const auto tip = client != nullptr ? client->getTooltip() : juce::String();

    // The whole text first; a tooltip of the widget's own follows it.
    const auto whole = getShortenedText (component);

    if (whole.isEmpty() || tip == whole)
        return tip;

    return tip.isEmpty() ? whole : whole + "\n\n" + tip;
}

juce::String FittedTextTooltipWindow::getShortenedText (juce::Component& component)
{
    if (const auto layout = XLookAndFeel::findTextLayout (component))
        return layout->shortened ? layout->text : juce::String();

    // A one-line text box scrolls a text wider than itself.
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
    {
        const auto border = editor->getBorder();
        const int visible = editor->getWidth() - border.getLeftAndRight() - editor->getLeftIndent() - 2;
        const auto text = editor->getText();
        return ! editor->isMultiLine() && editor->getPasswordCharacter() == 0
                   && editor->getFont().getStringWidthFloat (text) > (float) visible ? text : juce::String();
    }

    // An option box shows its text in a label of its own.
    if (dynamic_cast<juce::ComboBox*> (&component) != nullptr)
        for (auto* child : component.getChildren())
            if (dynamic_cast<juce::Label*> (child) != nullptr)
                return getShortenedText (*child);

    return {};
}
