/*
 * Ties item identifiers to rows of the stored-value table: an identifier minus one is the row, and
 * both the selecting and the reading methods rely on that arithmetic.
 */
#include "app/PreferenceChoiceBox.h"

#include "gui/widgets/XBaseDialog.h"

PreferenceChoiceBox::PreferenceChoiceBox (std::vector<Choice> choicesToOffer)
    : choices (std::move (choicesToOffer))
{
    // Skipped rows leave gaps in the identifiers: texts "A", "" and "C" give items 1 and 3, so an
    // identifier still finds its row.
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].text.isNotEmpty())
            addItem (choices[i].text, (int) i + 1);

    setColour (juce::ComboBox::backgroundColourId, XBaseDialog::editorBackground);
}

std::optional<int> PreferenceChoiceBox::getSelectedValue() const
{
    const auto id = getSelectedId();

    // Identifier 0 means no choice; subtracting one from it as a size_t would wrap to a huge
    // index.
    if (id < 1 || id > (int) choices.size())
        return std::nullopt;

    return choices[(size_t) id - 1].value;
}

void PreferenceChoiceBox::selectValue (int value, juce::NotificationType notification)
{
    selectFirst ([value] (int candidate) { return candidate == value; }, notification);
}

void PreferenceChoiceBox::selectFirstValueFrom (int value, juce::NotificationType notification)
{
    selectFirst ([value] (int candidate) { return candidate >= value; }, notification);
}

template <typename Matches>
void PreferenceChoiceBox::selectFirst (Matches&& matches, juce::NotificationType notification)
{
    // Walks the items rather than the table, so a row hidden for its empty text is never chosen.
    for (int i = 0; i < getNumItems(); ++i)
    {
        const auto id = getItemId (i);

        if (matches (choices[(size_t) id - 1].value))
        {
            setSelectedId (id, notification);
            return;
        }
    }

    // No match clears any earlier choice.
    setSelectedId (0, notification);
}
