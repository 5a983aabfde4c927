#pragma once

#include "gui/views/XControlComboBox.h"
#include "gui/views/XControlSliderThumb.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/widgets/XClickableLabel.h"

#include <array>
#include <memory>

class XControlDialComponent;

/**
    The panel widget of a dial (XControlDialComponent): one value shown and
    set in one of twelve looks (DIAL_TYPE): round dial, vertical and
    horizontal sliders, text dial, up/down dial with or without scale
    buttons, option box, compact dial, the custom slider and dial variants,
    and the radio button.

    The look decides the children, rebuilt when DIAL_TYPE or OPTION_LABEL
    changes: a value label (editable on double click unless NO_TEXT_INPUT)
    and thumbs (XControlSliderThumb), or the option box. A gesture on them
    becomes a value inside the effective limits, sent to the model; the model
    answers with XcontrolValueChanged and the widget redraws what moved.

    Each look has a smallest size of its own (the dial's getSmallestSize,
    which the widget takes as its minimum), so that its thumbs and value show
    at any size the widget takes; the option box is no taller than a line of
    the value's font needs, in the widget's middle.

    Values are (int) (min + (max - min) × e / r) for a position e on a track
    of r pixels; a track of no length takes no drag, and a dial whose limits
    are equal sends the minimum. The option box lists at most 501 values
    (counted in 64 bits; a step below 1 counts as 1) after a "Too many items"
    entry that chooses nothing; a value that no entry chooses is shown as
    its text all the same.

    A model that is not a dial leaves the widget without children; gestures
    do nothing. Message thread only.
*/
class XGUIControlDialComponent : public XGUIControlComponent,
                                 public juce::Label::Listener,
                                 public juce::ComboBox::Listener,
                                 public XClickableLabelListener
{
public:
    explicit XGUIControlDialComponent (XComponent* dataModel);
    ~XGUIControlDialComponent() override;

    //==============================================================================
    /** The dial's fields, colours and label settings; the children anew when
        the look or the option label changed. */
    void XobtainDataFromModel() override;

    /** The children of the look, then the overlays above them. */
    void XrebuildControlChildren() override;

    /** Thumb presses, drags and releases turned into values (see the class
        comment); other thumbs resize as every sizable component does. */
    void XperformThumbAction (int thumbType, int action, double dx, double dy, int tag) override;

    /** The model's rows, then the "Detail Config" row (DetailConfigRow)
        when its parameter calls for one. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The model first; the "Detail Config" row opens its dialog. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** A press and release on the radio button sends VALUE. */
    void xcontrolMouseDown (const juce::MouseEvent& event) override;
    void xcontrolMouseUp (const juce::MouseEvent& event) override;

    void XcontrolValueChanged (XControlBaseComponent* component) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** A typed number goes to the model (clamped, only when it differs);
        anything else brings the display text back. */
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;

    /** With Ctrl held, a press or release on the value label moves the
        widget as in design mode; a press of the menu button opens the
        widget's menu. */
    void XclickableLabelPressed (const juce::MouseEvent& event) override;
    void XclickableLabelClicked (const juce::MouseEvent& event) override;

    /** The chosen item's value goes to the model. */
    void comboBoxChanged (juce::ComboBox* box) override;

    //==============================================================================
    /** The item id of the option box's entry that chooses nothing. */
    static constexpr int tooManyItemsID = -99999999;

    int getDialType() const noexcept                        { return dialType; }
    juce::Rectangle<int> getTrack() const noexcept          { return track; }
    juce::Rectangle<int> getLabelArea() const noexcept      { return labelArea; }

    /** Where the layout puts the main or compact thumb; a slider's knob
        then moves along its track with the value. */
    juce::Rectangle<int> getThumbLayout() const noexcept    { return thumbArea; }
    XClickableLabel* getValueLabel() const noexcept         { return valueLabel.get(); }
    XControlComboBox* getOptionBox() const noexcept         { return optionBox.get(); }

    /** The main, up, down, scale (×1, ×5, ×10) or compact thumb, by kind;
        null when the look has none. */
    XControlSliderThumb* getThumb (int kind) const;

private:
    XControlDialComponent* getDial() const;
    void readLook (XControlDialComponent& dial, bool& rebuild);
    void applyReadOnly();
    void deleteChildren();
    void buildThumbs();
    void putCompactThumbOverTheLabel();
    void buildValueLabel();
    void fillOptionBox();

    // Layout.
    void layOutSlider (bool vertical, double knobRatio, int labelHeight);
    void layOutUpDown (bool withScale);

    // Values.
    void sendValue (int value);
    int valueAt (double e, int r) const;
    void pressThumb (int kind);
    void dragThumb (int kind, double dx, double dy);
    void refreshDisplay();
    void refreshValueLabel (int shown);

    /** Selects the option box's entry of a value, or shows the value's text
        when no entry has it. */
    void showOption (int shown);
    void paintRadioButton (juce::Graphics& g);

    int dialType = 0;
    juce::String maximumLabel, minimumLabel, optionLabel;
    bool pressed = false;
    bool noTextInput = false;
    int stepMultiplier = 1;
    juce::StringArray optionList;
    int shownPosition = noPosition;
    juce::Rectangle<int> labelArea, track, thumbArea;
    bool dragging = false;
    int dragStartX = 0, dragStartY = 0;
    int lastPressArgument = 1;
    juce::Colour knobColour { 0xFF555555 }, railColour { 0xFFFFFFFF };

    std::unique_ptr<XClickableLabel> valueLabel;
    std::unique_ptr<XControlSliderThumb> mainThumb;
    std::unique_ptr<XControlComboBox> optionBox;
    std::unique_ptr<XControlSliderThumb> upButton, downButton;
    std::array<std::unique_ptr<XControlSliderThumb>, 3> scaleButtons;
    std::unique_ptr<XControlSliderThumb> compactThumb;

    static constexpr int noPosition = 2147483647;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlDialComponent)
};
