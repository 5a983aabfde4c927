#pragma once

#include "gui/views/XGUIDrawingComponent.h"
#include "gui/widgets/XClickableLabel.h"

class XDrawingLabelComponent;

/**
    The text label element of a panel (XDrawingLabelComponent, GUI type
    501304): LABEL_TEXT centred in the text colour on the component colour,
    using the whole element when its border is transparent and keeping two
    pixels clear of a drawn border otherwise.

    A double click in design mode opens the text for editing; the edited
    text goes to the model's property 33 as one undo step.

    Message thread only.
*/
class XGUIDrawingLabelComponent final : public XGUIDrawingInactiveComponent,
                                        private juce::Label::Listener
{
public:
    explicit XGUIDrawingLabelComponent (XComponent* dataModel);
    ~XGUIDrawingLabelComponent() override;

    /** The sizable part, then the label's text, colours and font. */
    void XobtainDataFromModel() override;

    /** Opens the text editor in front. */
    void XchildDoubleClickInDesign (const juce::MouseEvent& event) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label& getLabel() noexcept    { return label; }

private:
    XDrawingLabelComponent* getLabelModel() const;

    void labelTextChanged (juce::Label* changed) override;
    void editorHidden (juce::Label* hidden, juce::TextEditor& editor) override;

    XClickableLabel label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIDrawingLabelComponent)
};
