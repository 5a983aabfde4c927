/*
 * Gives a system cable its colour and a text label beside its starting point. XobtainDataFromModel
 * derives the label text and colourInUse from the model link, and the selection and loop
 * highlights only paint over that colour, so it can be restored. The label is created or refreshed
 * when XupdatePathPosition runs, because its place depends on the route just computed. It sits on
 * the editor's canvas but belongs to the link, which removes it on destruction.
 */
#include "gui/canvas/XGUISystemLink.h"

#include "containers/XSystemLink.h"
#include "foundation/XLog.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIStyle.h"

namespace
{
    constexpr int labelHeight = 9;
    constexpr int labelGap = 3;

    // Joins type and ID, leaving out whichever is empty: "CAT5" and "7" give "CAT5 ID:7", the ID
    // alone "ID:7", and neither an empty text, which removes the label.
    juce::String labelTextOf (const XSystemLink& link)
    {
        const auto& id = link.getCableID();
        const auto& type = link.getCableType();

        if (id.isEmpty())
            return type;

        return type.isEmpty() ? "ID:" + id : type + " ID:" + id;
    }

    // Estimates the width at 5 pixels a character plus 8 instead of measuring the font: "ID:7" has
    // 4 characters and gets 28.
    int labelWidthFor (const juce::String& text)     { return text.length() * 5 + 8; }
}

XGUISystemLink::XGUISystemLink (XComponent* dataModel, juce::Colour kindColourToUse)
    : XGUILink (dataModel), kindColour (kindColourToUse), colourInUse (kindColourToUse)
{
}

XGUISystemLink::~XGUISystemLink()
{
    removeLabel();
}

void XGUISystemLink::XobtainDataFromModel()
{
    XGUILink::XobtainDataFromModel();

    const auto* link = dynamic_cast<const XSystemLink*> (XgetDataModel());

    if (link == nullptr)
        return;

    labelText = labelTextOf (*link);

    const auto& named = link->getCableColour();
    // Without a colour name the cable keeps the colour of its kind; a name JUCE does not know
    // gives transparent black.
    const auto colour = named.isEmpty() ? kindColour : juce::Colours::findColourForName (named, juce::Colours::transparentBlack);
    const bool changed = colour != colourInUse;
    colourInUse = colour;
    setStrokeFill (juce::FillType (colourInUse));

    if (changed)
        repaint();
}

void XGUISystemLink::XsetSelected (bool shouldBeSelected)
{
    // Compared before the base call, which is what updates the state XisSelected() reports.
    const bool changed = shouldBeSelected != XisSelected();
    XGUILink::XsetSelected (shouldBeSelected);

    if (changed)
        setStrokeFill (juce::FillType (XisSelected() ? juce::Colours::orange : colourInUse));
}

void XGUISystemLink::XsetLoopHighlight (bool on)
{
    // colourInUse is left alone, so switching the highlight off brings the cable's own colour
    // back.
    setStrokeFill (juce::FillType (on ? juce::Colours::red : colourInUse));
}

void XGUISystemLink::XupdatePathPosition()
{
    // The base call computes the route first; the label below reads its anchor and first bend.
    XGUILink::XupdatePathPosition();
    updateCableLabel();
}

void XGUISystemLink::updateCableLabel()
{
    auto* editor = dynamic_cast<XCanvasEditor*> (XgetOwningContainer());

    if (editor == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XGUISystemLink->xupdateCableLabel : Null container to show label");
        return;
    }

    if (labelText.isEmpty())
    {
        removeLabel();
        return;
    }

    if (label == nullptr)
    {
        label = std::make_unique<juce::Label>();
        label->setColour (juce::Label::backgroundColourId, XGUIStyle::getColours().cableLabelBackground);
        label->setFont (11.0f);
        label->setBorderSize ({ 0, 4, 0, 0 });
    }

    const bool textChanged = label->getText() != labelText;
    label->setText (labelText, juce::dontSendNotification);
    // A new label starts with empty text, so its first pass counts as a change and computes a
    // width; later passes reuse it until the text differs.
    const int width = textChanged ? labelWidthFor (labelText) : label->getWidth();

    auto& canvas = editor->getCanvasComponent();

    // Covers a new label as well as one still on another canvas, which JUCE moves over when it is
    // added here.
    if (label->getParentComponent() != &canvas)
        canvas.addAndMakeVisible (*label);

    const auto start = getSourceAnchor();
    const auto& currentRoute = getRoute();
    // The label goes on the side the cable leaves by. With the start at x 100 and a width of 28,
    // that is 103 on the right or 69 on the left; from x 20 the left side would be -11 and is held
    // at 0.
    const bool rightOfStart = currentRoute.count == 0 || currentRoute.bends[0].x > start.x;
    const int x = rightOfStart ? start.x + labelGap : juce::jmax (0, start.x - width - labelGap);
    label->setBounds (x, start.y, width, labelHeight);
}

void XGUISystemLink::removeLabel()
{
    if (label == nullptr)
        return;

    // The canvas does not own its child components, so the label is detached there before the link
    // deletes it.
    if (auto* parentView = label->getParentComponent())
        parentView->removeChildComponent (label.get());

    label.reset();
}

//==============================================================================
XGUISystemNetworkLink::XGUISystemNetworkLink (XComponent* dataModel)
    : XGUISystemLink (dataModel, juce::Colour (0xFF202020))
{
}
