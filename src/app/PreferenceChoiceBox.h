#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/**
    A combo box of the preference screens whose items stand for stored
    values: item i of the table gets the identifier i + 1 and is added only
    when its text is not empty. Drawn on the screens' light editor colour.

    Message thread only.
*/
class PreferenceChoiceBox : public juce::ComboBox
{
public:
    struct Choice
    {
        juce::String text;
        int value;
    };

    explicit PreferenceChoiceBox (std::vector<Choice> choices);

    /** The value of the chosen item; none when nothing is chosen. */
    std::optional<int> getSelectedValue() const;

    /** Chooses the first item whose value equals the given one, or nothing. */
    void selectValue (int value, juce::NotificationType notification);

    /** Chooses the first item whose value is at least the given one, or nothing. */
    void selectFirstValueFrom (int value, juce::NotificationType notification);

private:
    template <typename Matches>
    void selectFirst (Matches&& matches, juce::NotificationType notification);

    std::vector<Choice> choices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferenceChoiceBox)
};
