/*
 * Draws control-logic blocks and handles their context menu. The plain block picks its fill from
 * the model's kind on each paint and then lets the connectivity base draw; the I/O and feedback
 * blocks call that paint first and put their texts or bar on top. Copy and delete choices go out
 * to the listeners, other item ids to the base class.
 */
#include "gui/canvas/XGUICTLModuleComponent.h"
#include "gui/widgets/TextFitting.h"

#include "controllogic/XCTLFeedbackModuleComponent.h"
#include "controllogic/XCTLIOModuleComponent.h"
#include "controllogic/XCTLModuleComponent.h"
#include "text/XTextTables.h"

namespace
{
    const juce::Colour blockFill { 0xFF8A8A8A };
    const juce::Colour ioBlockFill { 0xB3008000 };
    const juce::Colour feedbackFill { 0xFFA0A0FF };
    const juce::Colour descriptionColour { 0xFFD3D3D3 };
    const juce::Colour feedbackBarColour { 0xFF808080 };

    enum GUIRow
    {
        copyRow = 87,
        deleteRow = 89,
        numericRow = 133,
        binaryRow = 137,
        logicRow = 331
    };
}

XGUICTLModuleComponent::XGUICTLModuleComponent (XComponent* dataModel)
    : XGUIModuleConnectivityComponent (dataModel)
{
    setBaseMinimumSize (100, 50);
    maximumWidth = 300;
    maximumHeight = 400;
}

void XGUICTLModuleComponent::XobjectInitialize()
{
    // The base goes first, so the colours set below replace any that it sets.
    XGUIModuleConnectivityComponent::XobjectInitialize();
    setLabelColour (juce::Colours::white);
    setBorderColour (juce::Colours::black);
    setFillColour (blockFill);
}

void XGUICTLModuleComponent::paint (juce::Graphics& g)
{
    auto* dataModel = XgetDataModel();

    // The I/O and feedback kinds are tested before the general block type, so a model that is also
    // an XCTLModuleComponent still gets its own colour. A model of none of these kinds leaves the
    // fill as it was.
    if (dynamic_cast<XCTLIOModuleComponent*> (dataModel) != nullptr)
        setFillColour (ioBlockFill);
    else if (dynamic_cast<XCTLFeedbackModuleComponent*> (dataModel) != nullptr)
        setFillColour (feedbackFill);
    else if (dynamic_cast<XCTLModuleComponent*> (dataModel) != nullptr)
        setFillColour (blockFill);

    XGUIModuleConnectivityComponent::paint (g);
}

bool XGUICTLModuleComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (isEditable())
    {
        // The separator is added only when the menu already has items to set these two apart from.
        if (menu.getNumItems() > 0)
            menu.addSeparator();

        // Both items appear in an editable block even when the action is not possible; they are
        // then shown disabled.
        menu.addItem (copyItem, XUtility::XgetGUIText (copyRow), XcanCopy());
        menu.addItem (deleteItem, XUtility::XgetGUIText (deleteRow), XcanDelete());
    }

    // Also true for a block that is not editable, whose menu is passed back as it came.
    return true;
}

void XGUICTLModuleComponent::XperformPopupAction (int itemID)
{
    // The block copies or deletes nothing itself: the request names no object, and the listeners
    // act on the selection.
    if (itemID == deleteItem)
        callListeners ([] (XGUIComponentListener& l) { l.XguiDeleteSelectionRequestHandler(); });
    else if (itemID == copyItem)
        callListeners ([] (XGUIComponentListener& l) { l.XguiCopySelectionRequestHandler(); });
    else
        XGUIModuleConnectivityComponent::XperformPopupAction (itemID);
}

//==============================================================================
XGUICTLIOModuleComponent::XGUICTLIOModuleComponent (XComponent* dataModel)
    : XGUICTLModuleComponent (dataModel)
{
    // Replaces the 100 x 50 set by the base constructor, to leave room for the two texts.
    setBaseMinimumSize (120, 100);
}

juce::String XGUICTLIOModuleComponent::getKindText() const
{
    auto* dataModel = XgetDataModel();

    if (dynamic_cast<XCTLLogicIOModuleComponent*> (dataModel) != nullptr)
        return XUtility::XgetGUIText (logicRow);

    if (dynamic_cast<XCTLNumericIOModuleComponent*> (dataModel) != nullptr)
        return XUtility::XgetGUIText (numericRow);

    if (dynamic_cast<XCTLBinaryIOModuleComponent*> (dataModel) != nullptr)
        return XUtility::XgetGUIText (binaryRow);

    // A model of another kind gets an empty kind text.
    return {};
}

juce::String XGUICTLIOModuleComponent::getDescriptionText() const
{
    auto* block = dynamic_cast<XCTLModuleComponent*> (XgetDataModel());
    return block != nullptr ? block->XgetBindingText() : juce::String();
}

void XGUICTLIOModuleComponent::paint (juce::Graphics& g)
{
    // The block must be drawn first, or its fill would cover the texts.
    XGUICTLModuleComponent::paint (g);

    const int w = getWidth(), h = getHeight();
    g.setFont (15.0f);
    g.setColour (juce::Colours::white);
    TextFitting::draw (g, getKindText(), { 0, 20, w, 15 }, juce::Justification::centred);

    g.setFont (12.0f);
    g.setColour (descriptionColour);
    // At a height of 100 this area runs from 30 to 100, so centred text sits around 65, below the
    // kind text's band of 20 to 35.
    TextFitting::draw (g, getDescriptionText(), { 0, 30, w, h - 30 }, juce::Justification::centred, 3);
}

//==============================================================================
void XGUICTLFeedbackModuleComponent::paint (juce::Graphics& g)
{
    XGUICTLModuleComponent::paint (g);

    // In a block of 100 x 50 the bar is centred on x = 50 and runs from y = 20 to 47; being 10
    // thick, it covers x from 45 to 55.
    const float middle = (float) getWidth() / 2.0f;
    g.setColour (feedbackBarColour);
    g.drawLine (middle, 20.0f, middle, (float) getHeight() - 3.0f, 10.0f);
}
