/*
 * Builds and refreshes the child controls of a dial widget for the look its model asks for.
 * XobtainDataFromModel compares the look with the one last built, lets the base cache limits and
 * read-only state, and rebuilds the children when readLook asks for it; then it passes on the
 * read-only state and shows the value afresh. XrebuildControlChildren replaces thumbs, option box
 * and value label according to dialType, and ends in the base. The property functions add and open
 * the detail row.
 */
#include "gui/views/XGUIControlDialComponent.h"

#include "gui/canvas/XGUIStyle.h"
#include "gui/views/DetailConfigRow.h"
#include "panels/XControlDialComponent.h"

namespace
{
    // The order matters: isCustomLook tests the range 9 to 11, and XrebuildControlChildren gives
    // value labels by the range 1 to 11. A new look placed inside either range inherits that
    // treatment.
    enum DialType
    {
        roundDial = 1, verticalSlider = 2, horizontalSlider = 3, textDial = 4, upDownDial = 5, upDownWithScale = 6,
        optionBoxDial = 7, compactDial = 8, customVerticalSlider = 9, customHorizontalSlider = 10,
        customRoundDial = 11, radioButton = 12
    };

    /** The main thumb's kind of a look; 0 for looks without one. */
    int mainThumbKind (int dialType)
    {
        switch (dialType)
        {
            case roundDial:              return XControlSliderThumb::rotaryDial;
            case verticalSlider:         return XControlSliderThumb::verticalKnob;
            case horizontalSlider:       return XControlSliderThumb::horizontalKnob;
            case textDial:               return XControlSliderThumb::textDialBar;
            case customVerticalSlider:   return XControlSliderThumb::customVerticalKnob;
            case customHorizontalSlider: return XControlSliderThumb::customHorizontalKnob;
            case customRoundDial:        return XControlSliderThumb::customRotaryDial;
            default:                     return 0;
        }
    }

    bool isCustomLook (int dialType)
    {
        return dialType >= customVerticalSlider && dialType <= customRoundDial;
    }

    juce::Colour colourNamed (const juce::String& name, juce::Colour fallback)
    {
        return juce::Colours::findColourForName (name, fallback);
    }

    constexpr int maxOptionItems = 500;
}

XGUIControlDialComponent::XGUIControlDialComponent (XComponent* dataModel) : XGUIControlComponent (dataModel)
{
}

XGUIControlDialComponent::~XGUIControlDialComponent()
{
    // The children hold pointers to this widget as owner or listener, so they go while all its
    // members still exist.
    deleteChildren();
}

XControlDialComponent* XGUIControlDialComponent::getDial() const
{
    return dynamic_cast<XControlDialComponent*> (XgetDataModel());
}

XControlSliderThumb* XGUIControlDialComponent::getThumb (int kind) const
{
    for (auto* thumb : { mainThumb.get(), upButton.get(), downButton.get(), scaleButtons[0].get(),
                         scaleButtons[1].get(), scaleButtons[2].get(), compactThumb.get() })
        if (thumb != nullptr && thumb->getKind() == kind)
            return thumb;

    return nullptr;
}

//==============================================================================
void XGUIControlDialComponent::XobtainDataFromModel()
{
    auto* dial = getDial();

    // With any other model just the base values are read; the look and the children stay as they
    // are.
    if (dial == nullptr)
    {
        XGUIControlComponent::XobtainDataFromModel();
        return;
    }

    bool rebuild = false;
    readLook (*dial, rebuild);
    XGUIControlComponent::XobtainDataFromModel();
    setFillColour (getComponentColour());

    if (valueLabel != nullptr)
        valueLabel->setColour (juce::Label::textColourId, getTextColour());

    // Must follow the base call: new thumbs take isReadOnly, and the option box takes the limits
    // and step, all cached there.
    if (rebuild)
    {
        dialType = dial->getDialKind();
        XrebuildControlChildren();
        resized();
    }
    else if (valueLabel != nullptr)
    {
        // A rebuilt label gets its font in buildValueLabel; one that is kept needs the new size
        // here.
        valueLabel->setFont ((float) dial->getFontSize());
    }

    // Forgets what was drawn last, so that the display is refreshed even when the value itself has
    // not changed.
    shownPosition = noPosition;
    lastShownValue = nothingShown;
    applyReadOnly();
    refreshDisplay();
    repaint();
}

void XGUIControlDialComponent::readLook (XControlDialComponent& dial, bool& rebuild)
{
    // dialType still names the look the present children were built for; it is updated when they
    // are rebuilt.
    rebuild = dial.getDialKind() != dialType;

    if (dial.getOptionLabel() != optionLabel)
    {
        optionLabel = dial.getOptionLabel();
        optionList.clear();

        // Commas split the texts unless they stand between apostrophes: 'a,b',c gives two options,
        // not three.
        if (optionLabel.isNotEmpty())
            optionList.addTokens (optionLabel, ",", "'");

        rebuild = true;
    }

    // The option texts follow the dynamic names.
    if (dial.getDialKind() == optionBoxDial && dial.hasDynamicDisplayNames())
        rebuild = true;

    maximumLabel = dial.getMaximumLabel();
    minimumLabel = dial.getMinimumLabel();

    if (dial.isTextInputDisabled() != noTextInput)
    {
        noTextInput = dial.isTextInputDisabled();

        if (valueLabel != nullptr)
            valueLabel->setEditable (false, ! noTextInput, false);
    }

    knobColour = colourNamed (dial.getKnobColour(), juce::Colour (0xFF555555));
    railColour = colourNamed (dial.getRailColour(), juce::Colours::white);
}

void XGUIControlDialComponent::applyReadOnly()
{
    if (optionBox != nullptr)
    {
        optionBox->setEnabled (! isReadOnly());
        auto* stop = XGUIStyle::getStopCursor();
        optionBox->setMouseCursor (isReadOnly() && stop != nullptr ? *stop
                                                                   : juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        optionBox->setColour (juce::ComboBox::backgroundColourId, getComponentColour());
        optionBox->setColour (juce::ComboBox::textColourId, getTextColour());
    }

    // Lets the custom looks take changed knob and rail colours without a rebuild.
    if (mainThumb != nullptr && isCustomLook (dialType))
        mainThumb->setColours (knobColour, railColour);

    // A thumb receives the read-only state when it is made, so those that outlive a change must be
    // told.
    for (auto* thumb : { mainThumb.get(), upButton.get(), downButton.get(), scaleButtons[0].get(),
                         scaleButtons[1].get(), scaleButtons[2].get(), compactThumb.get() })
        if (thumb != nullptr)
            thumb->XsetNonControllable (isReadOnly());
}

//==============================================================================
void XGUIControlDialComponent::deleteChildren()
{
    if (valueLabel != nullptr)
        valueLabel->removeListener (this);

    if (optionBox != nullptr)
        optionBox->removeListener (this);

    // Goes before the label, which its double-click callback uses.
    compactThumb.reset();

    for (auto it = scaleButtons.rbegin(); it != scaleButtons.rend(); ++it)
        it->reset();

    downButton.reset();
    upButton.reset();
    optionBox.reset();
    mainThumb.reset();
    valueLabel.reset();
}

void XGUIControlDialComponent::XrebuildControlChildren()
{
    deleteChildren();

    if (auto* dial = getDial())
    {
        dialType = dial->getDialKind();
        buildThumbs();

        if (dialType == optionBoxDial)
            fillOptionBox();
        else if (dialType != radioButton && dialType >= roundDial && dialType <= customRoundDial)
            buildValueLabel();

        // Comes after buildValueLabel because the label, added later than the thumb, would
        // otherwise lie above it and take the drags.
        if (compactThumb != nullptr)
            putCompactThumbOverTheLabel();
    }

    XGUIControlComponent::XrebuildControlChildren();
}

void XGUIControlDialComponent::buildThumbs()
{
    const auto make = [this] (int kind)
    {
        auto thumb = std::make_unique<XControlSliderThumb> (kind, this, isReadOnly());
        // Adding the thumb as a child does not hand over ownership; the unique_ptr members keep
        // it, and deleteChildren releases it.
        addAndMakeVisible (*thumb);
        return thumb;
    };

    if (const int kind = mainThumbKind (dialType); kind != 0)
    {
        mainThumb = make (kind);

        if (dialType != textDial)
            mainThumb->setColours (knobColour, railColour);
    }

    if (dialType == upDownDial || dialType == upDownWithScale)
    {
        upButton = make (XControlSliderThumb::upButton);
        downButton = make (XControlSliderThumb::downButton);
    }

    if (dialType == upDownWithScale)
    {
        scaleButtons[0] = make (XControlSliderThumb::scaleOne);
        scaleButtons[1] = make (XControlSliderThumb::scaleFive);
        scaleButtons[2] = make (XControlSliderThumb::scaleTen);
        // The multiplier outlives a rebuild, so the matching button is marked again: 10 selects
        // the third, 5 the second, anything else the first.
        scaleButtons[stepMultiplier == 10 ? 2 : (stepMultiplier == 5 ? 1 : 0)]->setScaleSelected (true);
    }

    if (dialType == compactDial)
        compactThumb = make (XControlSliderThumb::compactDial);
}

void XGUIControlDialComponent::putCompactThumbOverTheLabel()
{
    // The compact dial is dragged anywhere on it: its thumb covers the value
    // text, which shows through it, and passes a double click on to edit it.
    compactThumb->toFront (false);
    // Looks the label up at click time. With text input disabled the label is not editable and the
    // double click does nothing.
    compactThumb->onDoubleClick = [this]
    {
        if (valueLabel != nullptr && valueLabel->isEditableOnDoubleClick())
            valueLabel->showEditor();
    };
}

void XGUIControlDialComponent::buildValueLabel()
{
    auto* dial = getDial();
    valueLabel = std::make_unique<XClickableLabel>();
    valueLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    valueLabel->setColour (juce::Label::textColourId, getTextColour());
    valueLabel->setJustificationType (juce::Justification::centred);
    valueLabel->setFont ((float) dial->getFontSize());
    // Editing starts on a double click, not a single one, and the last argument keeps the typed
    // text when the focus is lost.
    valueLabel->setEditable (false, ! noTextInput, false);
    // Set without notification and before the listeners are added, so the first text is not taken
    // for something the user entered.
    valueLabel->setText (dial->XgetDisplayText(), juce::dontSendNotification);
    valueLabel->addListener (this);
    valueLabel->XaddListener (this);
    addAndMakeVisible (*valueLabel);
}

// Counts and ids in 64 bits: a wide or unset range must not overflow.
void XGUIControlDialComponent::fillOptionBox()
{
    auto* dial = getDial();
    optionBox = std::make_unique<XControlComboBox> (this);

    const juce::int64 minimum = getEffectiveMinimum(), maximum = getEffectiveMaximum();
    // Keeps a zero or negative step from reaching the division and the ids.
    const juce::int64 stepSize = juce::jmax (1, getStep());
    // Counts steps, not options, as the loop includes both ends: 0 to 10 in steps of 5 gives 2 and
    // so three options. With a maximum of 11 the last option is still 10.
    auto count = (maximum - minimum) / stepSize;

    if (count > maxOptionItems)
    {
        optionBox->addItem ("Too many items", tooManyItemsID);
        count = maxOptionItems;
    }

    for (juce::int64 i = 0; i <= count; ++i)
    {
        // The id is the distance from the minimum plus one, because a ComboBox keeps id 0 for no
        // selection. With minimum -10 and step 5, i = 2 gives id 11 and value 0.
        const auto id = 1 + i * stepSize;
        const auto value = minimum + id - 1;

        // Stops before the casts to int could overflow. From -2000000000 to 2000000000 in steps of
        // 2000000000, the third id would be 4000000001, so two options are made.
        if (id > std::numeric_limits<int>::max() || value > std::numeric_limits<int>::max())
            break;

        // Configured texts go by position, not by value. Positions beyond the list use the model's
        // text, and an empty text becomes the number.
        auto text = i < optionList.size() ? optionList[(int) i] : dial->XgetValueText ((int) value);

        if (text.isEmpty())
            text = juce::String (value);

        optionBox->addItem (text, (int) id);
    }

    showOption (dial->XgetValue());
    optionBox->addListener (this);
    addAndMakeVisible (*optionBox);
}

//==============================================================================
bool XGUIControlDialComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    const bool filled = XGUIControlComponent::XfillPropertyList (table, permission1, permission2);

    // The row is added only to a table the base has filled.
    if (auto* dataModel = getDial(); filled && dataModel != nullptr)
        DetailConfigRow::fill (table, *dataModel);

    return filled;
}

bool XGUIControlDialComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    const bool handled = XGUIControlComponent::XsetPropertyValue (propertyNumber, value);

    // The base sees the number first, and its answer still counts when the detail row does not
    // open.
    if (auto* dataModel = getDial(); propertyNumber == DetailConfigRow::propertyNumber && dataModel != nullptr)
        return DetailConfigRow::open (*dataModel, *this, true, true) || handled;

    return handled;
}
