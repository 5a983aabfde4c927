#pragma once

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"

/**
    Asks for one text out of a list. Set up with XsetChoices, launched
    asynchronously; the caller reads XgetSelection when the result arrives:
    0 with the chosen text's position in the given list (empty texts are
    not shown but keep their position), or 1 with -1 for Cancel, Escape or
    the close button. Ok with nothing to choose gives 0 with -1.

    Message thread only.
*/
class XAsyncUserSelectionDialog : public XBaseDialog,
                                  public juce::Component,
                                  public juce::Button::Listener,
                                  public XDialogInstance<XAsyncUserSelectionDialog, XDialogRank::userSelection>
{
public:
    XAsyncUserSelectionDialog();
    ~XAsyncUserSelectionDialog() override;

    /** Shows the prompt and the non-empty texts; the first is chosen. */
    void XsetChoices (const juce::String& prompt, const juce::StringArray& texts);

    int XgetSelection() const noexcept { return selection; }

    int getDismissResult() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Escape, from the dialog or a part that passes it on, is Cancel. */
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;

    static constexpr int resultOk = 0;
    static constexpr int resultCancel = 1;

private:
    juce::Label promptLabel;
    juce::ComboBox choiceBox;
    juce::TextButton okButton { "Ok" }, cancelButton { "Cancel" };
    int selection = -1;
    int rowHeight = 25;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XAsyncUserSelectionDialog)
};
