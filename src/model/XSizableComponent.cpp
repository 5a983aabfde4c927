/*
 * Keeps a component's rectangle, three colour names and font size, and carries them between the
 * object XML, the property sheet, the DXF drawing and the web script. Loading, saving and sheet
 * edits give the base class its turn first and then handle the fields here. Whether the object is
 * also a container, a styled box or an undo recorder is found at run time by casting this object,
 * so one code path serves many subclasses. Sheet edits go through range rules that need a
 * container as owner, while loading stores the numbers without them. The DXF writers pass one
 * handle counter along by reference, so it runs on from box to label to children.
 */
#include "model/XSizableComponent.h"

#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "foundation/XTextChecks.h"
#include "foundation/XXmlText.h"
#include "model/XComponentContainer.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDXFBoxStyle.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "model/XSharedConstantTables.h"
#include "model/XUndoSuspendable.h"
#include "model/XWebScriptText.h"

#include <algorithm>
#include <array>
#include <limits>

namespace Attributes = XObjectXMLNames::Attributes;

// The colours a component starts with, and that "DEFAULT" stands for.
using XSharedConstants::XdefaultComponentColour;
using XSharedConstants::XdefaultBorderColour;
using XSharedConstants::XdefaultTextColour;

namespace
{
    // XfillPropertyList and XsetPropertyValue both address rows by these numbers, so a number
    // changed here changes for showing and for editing together.
    enum Row
    {
        xRow = 3,
        yRow = 4,
        widthRow = 5,
        heightRow = 6,
        componentColourRow = 7,
        borderColourRow = 8,
        textColourRow = 9,
        fontSizeRow = 22
    };

    // Serves as the starting size, as the base class's smallest size and as the lower bound of the
    // size rows.
    constexpr int minimumSize = 10;
    // Bounds the size rows of the sheet; setSize and the XML load do not apply it.
    constexpr int maximumSize = 3000;
    constexpr int positionStep = 10;

    // Compared exactly, so "default" in small letters is stored as an ordinary colour text.
    constexpr const char* defaultColourKeyword = "DEFAULT";

    constexpr juce::uint16 boxCornerRadius = 5;
    constexpr juce::uint32 containerFill = 0xC0C0C0;
    constexpr juce::uint32 invalidModuleFill = 0x555555;
    constexpr juce::uint32 moduleFill = 0x5A0A0A;
    constexpr juce::uint32 plainFill = 0x808080;
    constexpr juce::uint32 cardLabelColour = 0xFFFFFF;

    // The slot numbers of the cards that are no plug-in card.
    constexpr int danteSlot = 31;
    constexpr int actionTriggerSlot = 32;
    constexpr int networkLogicSlot = 33;
    constexpr int networkVoltageSlot = 34;

    // The card module types drawn in the lighter shade of their card type.
    constexpr std::array<int, 9> lighterCardTypes { 65507, 65509, 65511, 65513, 65515, 65521, 65523, 65525, 65527 };

    // Boxes come from files: a place beyond the 32-bit range stops at its edge.
    int toDrawingCoordinate (juce::int64 value) noexcept
    {
        // The sum must already be made in 64 bits by the caller: 2147483647 + 10 arrives here as
        // 2147483657 and leaves as 2147483647, where a 32-bit sum would have overflowed before the
        // limit could act.
        return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
    }

    // Keeps the lower 24 bits: 0xFF102030 becomes 0x102030. The cast to unsigned comes first
    // because an opaque colour is a negative int.
    juce::uint32 withoutAlpha (int argb) noexcept
    {
        return (juce::uint32) argb & 0x00FFFFFFu;
    }

    // Label and fill travel together because the slot number and the card type decide both in one
    // place.
    struct CardLook
    {
        juce::String label;
        juce::uint32 fill;
    };

    // The four named slots settle the look alone. For other slots the number makes the label, and
    // the type picks the fill: slot 3 with card type 4 and type ID 65507 gives "S3" in 0xFF60A060,
    // while a type ID outside the lighter list gives 0xFF8273FF.
    CardLook getCardLook (int slotNumber, int cardType, int cardTypeID)
    {
        switch (slotNumber)
        {
            case danteSlot:          return { "Dante", 0xFFC0C0FF };
            case networkLogicSlot:   return { "Netowrk Logic", 0xFFC0C0FF };
            case networkVoltageSlot: return { "Netowrk Voltage", 0xFFC0C0FF };
            case actionTriggerSlot:  return { "Action Trigger", 0x00C0C0FF };
            default:                 break;
        }

        // Matters for card types 4, 5 and 8 alone; the last return uses one fill for either shade.
        const bool lighter = std::find (lighterCardTypes.begin(), lighterCardTypes.end(), cardTypeID)
                                 != lighterCardTypes.end();
        const auto label = "S" + juce::String (slotNumber);

        if (cardType == 4)
            return { label, lighter ? 0xFF60A060u : 0xFF8273FFu };

        if (cardType == 5 || cardType == 8)
            return { label, lighter ? 0xFFE0A050u : 0xFFD06A3Eu };

        return { label, 0x006060FF };
    }
}

// Until XobjectInitialize or a load has run, the size is 0 x 0 and the colours are empty, as the
// field initialisers leave them.
XSizableComponent::XSizableComponent() = default;

//==============================================================================
void XSizableComponent::XobjectInitialize()
{
    // The fields are set before the base class is initialised, so anything it calls already finds
    // the starting values.
    x = 0;
    y = 0;
    width = minimumSize;
    height = minimumSize;
    fontSize = defaultFontSize;
    componentColour = XdefaultComponentColour;
    borderColour = XdefaultBorderColour;
    textColour = XdefaultTextColour;
    XComponent::XobjectInitialize();
}

// The base part is copied before the type is checked, so a target of the wrong type keeps that
// part and gets no rectangle. There is no result to test: the log entry is the sole sign of the
// failure.
void XSizableComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XComponent::XobjectClone (target, complete);

    auto* sizable = dynamic_cast<XSizableComponent*> (&target);

    if (sizable == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSizableComponent::XobjectClone: Invalid object type!");
        return;
    }

    sizable->x = x;
    sizable->y = y;
    sizable->width = width;
    sizable->height = height;
    sizable->componentColour = componentColour;
    sizable->borderColour = borderColour;
    sizable->textColour = textColour;
    sizable->fontSize = fontSize;
}

// Keeps a single exit after the undo recording is suspended. An early return in between would skip
// XresumeUndo and leave the recording switched off after a failed load.
bool XSizableComponent::XloadXML (const juce::XmlElement& element)
{
    auto* undo = dynamic_cast<XUndoSuspendable*> (this);

    if (undo != nullptr)
        undo->XsuspendUndo();

    // A virtual call, so a subclass's own attributes are read here too. The children follow only
    // when this succeeds.
    auto result = XloadXMLAttribute (element);

    if (result)
        if (auto* container = asContainer())
            result = container->XloadContainerXML (element);

    // Reached after success and failure alike.
    if (undo != nullptr)
        undo->XresumeUndo();

    return result;
}

bool XSizableComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    // When the base class refuses the element, the fields here keep their earlier values.
    if (! XComponent::XloadXMLAttribute (element))
        return false;

    // No range rule is applied by this method: a width of 5 in the file is not raised to the
    // smallest size here. A class that needs that calls keepSmallestSize itself.
    x = XreadInteger (element, Attributes::x);
    y = XreadInteger (element, Attributes::y);
    width = XreadInteger (element, Attributes::width);
    height = XreadInteger (element, Attributes::height);
    // The default stands in for an absent attribute only; one that is present but empty gives an
    // empty name.
    componentColour = element.getStringAttribute (Attributes::componentColour.name, XdefaultComponentColour);
    borderColour = element.getStringAttribute (Attributes::borderColour.name, XdefaultBorderColour);
    textColour = element.getStringAttribute (Attributes::textColour.name, XdefaultTextColour);
    fontSize = XreadInteger (element, Attributes::fontSize, defaultFontSize);

    if (auto* container = asContainer())
        return container->XloadContainerSizeXML (element);

    return true;
}

// The order makes the XML well formed: attributes must be out before the start tag is closed, and
// children must come after it. The first flag concerns the container part alone and is not passed
// to the attributes.
bool XSizableComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    if (! XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    if (! XUtility::XwriteStringToStream (XObjectXMLNames::Framing::startTagEnd, stream))
        return false;

    if (auto* container = asContainer())
        return container->XsaveContainerXML (stream, flag1, flag2, flag3);

    return true;
}

bool XSizableComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // A value left out counts as success, so the chain below goes on. The value passed as
    // unwritten must equal the one the load assumes for an absent attribute: if the two differed,
    // a skipped number would come back changed.
    const auto writeNumber = [&stream] (const XObjectXMLKey& key, int value, int unwritten)
    {
        return value == unwritten || XwriteAttribute (stream, key, value);
    };

    // Colours are free texts in the file: a name with a quote must not end the attribute.
    const auto writeColour = [&stream] (const XObjectXMLKey& key, const juce::String& colour)
    {
        // An empty colour is left out as well, and therefore loads again as its default name.
        return colour.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, colour);
    };

    // Stops at the first failed write; the order here is the order of the attributes in the file.
    const bool written = writeNumber (Attributes::x, x, 0)
                      && writeNumber (Attributes::y, y, 0)
                      && writeNumber (Attributes::width, width, 0)
                      && writeNumber (Attributes::height, height, 0)
                      && writeColour (Attributes::componentColour, componentColour)
                      && writeColour (Attributes::borderColour, borderColour)
                      && writeColour (Attributes::textColour, textColour)
                      && writeNumber (Attributes::fontSize, fontSize, defaultFontSize);

    if (! written)
        return false;

    // The container's extent belongs inside the start tag, so it is written here, before XsaveXML
    // adds the tag's end.
    if (auto* container = asContainer())
        return container->XsaveContainerSizeXML (stream);

    return true;
}

bool XSizableComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    // One answer for the eight rows below; the base class gets the raw permissions and decides
    // about its own rows.
    const bool readOnly = ! permission1 || ! permission2 || ! XisEditable();

    if (! XComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    table.XsetPropertyValue (xRow, readOnly, x);
    table.XsetPropertyValue (yRow, readOnly, y);
    table.XsetPropertyValue (widthRow, readOnly, width);
    table.XsetPropertyValue (heightRow, readOnly, height);
    table.XsetPropertyValue (textColourRow, readOnly, textColour);
    table.XsetPropertyValue (borderColourRow, readOnly, borderColour);
    table.XsetPropertyValue (componentColourRow, readOnly, componentColour);
    table.XsetPropertyValue (fontSizeRow, readOnly, fontSize);
    return true;
}

// True from the base class means the row is dealt with, so a row number that it accepts does not
// reach the switch below.
bool XSizableComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case xRow:
        case yRow:
        case widthRow:
        case heightRow:
            return setPositionOrSize (propertyNumber, value);

        case componentColourRow:
        case borderColourRow:
        case textColourRow:
        {
            auto colour = value.toString();
            // A reference to the chosen field, so the single assignment below serves the three
            // colour rows.
            auto& stored = propertyNumber == componentColourRow ? componentColour
                         : propertyNumber == borderColourRow    ? borderColour
                                                                : textColour;

            // The keyword is replaced before storing, so the sheet later shows the default's own
            // name and the file receives that name too.
            if (colour == defaultColourKeyword)
                colour = propertyNumber == componentColourRow ? XdefaultComponentColour
                       : propertyNumber == borderColourRow    ? XdefaultBorderColour
                                                              : XdefaultTextColour;

            stored = colour;
            XsetModified (true);
            return true;
        }

        case fontSizeRow:
            // No range is applied; text that does not begin with a number converts to 0.
            fontSize = (int) value;
            XsetModified (true);
            return true;

        default:
            return false;
    }
}

// Rounds first, then checks, then pulls the box back from the far edge. In a container 500 wide,
// typing 457 as X for a box 100 wide gives 450, and as 550 passes the edge, x becomes 400. Typing
// 95 as width at x 420 gives 90, and as 510 passes the edge, the width becomes 80.
bool XSizableComponent::setPositionOrSize (int propertyNumber, const juce::var& value)
{
    // Integer division drops the last digit: 47 becomes 40.
    const int step = ((int) value / positionStep) * positionStep;
    const bool horizontal = propertyNumber == xRow || propertyNumber == widthRow;

    auto* container = dynamic_cast<XComponentContainer*> (getOwner());

    // Without a container there is no extent to check against, so the edit is refused before
    // anything changes.
    if (container == nullptr)
        return false;

    const int limit = horizontal ? container->XgetContainerWidth() : container->XgetContainerHeight();

    // The limit itself is accepted; the cases below then move the box back or shorten it.
    if (step < 0 || step > limit)
        return false;

    switch (propertyNumber)
    {
        case xRow:      x = step + width > limit ? limit - width : step; break;
        case yRow:      y = step + height > limit ? limit - height : step; break;
        // The container's edge is applied first and the 10 to 3000 range last, so the range has
        // the final word.
        case widthRow:  width = juce::jlimit (minimumSize, maximumSize, x + step > limit ? limit - x : step); break;
        case heightRow: height = juce::jlimit (minimumSize, maximumSize, y + step > limit ? limit - y : step); break;
        default:        break;
    }

    // The sheet shows the size the component keeps, not the one typed.
    keepSmallestSize();
    XsetModified (true);
    return true;
}

juce::Point<int> XSizableComponent::getSmallestSize() const
{
    return { minimumSize, minimumSize };
}

// Asks for the smallest size once, before either side grows, because an override may derive it
// from the current size. The sides are only ever raised, and the position stays as it is.
void XSizableComponent::keepSmallestSize()
{
    const auto smallest = getSmallestSize();
    width = juce::jmax (width, smallest.x);
    height = juce::jmax (height, smallest.y);
}

//==============================================================================
bool XSizableComponent::XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                    int& handleCounter)
{
    // The own box comes first; a container that draws its children writes nothing here and still
    // reports success, so the children follow.
    if (! XexportDXFWithColour (dxf, origin, extent, handleCounter, XdefaultDXFColour))
        return false;

    // A true answer implies a container, which is why the pointer is used without a check.
    if (drawsOnlyChildren())
        return asContainer()->XexportChildrenDXF (dxf, origin, extent, handleCounter);

    return true;
}

bool XSizableComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int>,
                                              int& handleCounter, juce::uint32)
{
    // Widened to 64 bits before the sum, as toDrawingCoordinate requires.
    const int left = toDrawingCoordinate ((juce::int64) origin.x + x);
    // Y grows downwards on the canvas and upwards in the drawing, hence the subtraction: origin
    // 1000 and y 200 put the top edge at 800.
    const int top = toDrawingCoordinate ((juce::int64) origin.y - y);

    // Tested before the box style, so a container is drawn as a container even if it has a style
    // as well.
    if (asContainer() != nullptr)
        return drawsOnlyChildren() || writeStandardBox (dxf, left, top, handleCounter, containerFill);

    if (auto* style = dynamic_cast<XDXFBoxStyle*> (this))
    {
        switch (style->getDXFBoxKind())
        {
            case XDXFBoxStyle::Kind::physicalIOCard:
                return writeCardBox (dxf, left, top, handleCounter, style->getCardSlotNumber(), style->getCardType());

            case XDXFBoxStyle::Kind::dspModule:
                return writeStandardBox (dxf, left, top, handleCounter,
                                         style->isMarkedInvalid() ? invalidModuleFill : moduleFill);

            case XDXFBoxStyle::Kind::drawing:
                // Writing nothing is a success here; false would stop the export.
                return true;
        }
    }

    return writeStandardBox (dxf, left, top, handleCounter, plainFill);
}

// The fill goes out before the outline on the same rectangle, and a failed fill skips the outline.
// The border colour is kept as a name and turned into a number only here, where its alpha is
// dropped.
bool XSizableComponent::writeStandardBox (juce::OutputStream& dxf, int left, int top, int& handleCounter,
                                          juce::uint32 fill) const
{
    return XUtility::XwriteDXFRectangleHatch (dxf, handleCounter, left, top, width, height, boxCornerRadius, fill)
        && XUtility::XwriteDXFRoundedRectangle (dxf, handleCounter, left, top, width, height, boxCornerRadius,
                                                withoutAlpha (XUtility::XgetColourFromName (borderColour)));
}

bool XSizableComponent::writeCardBox (juce::OutputStream& dxf, int left, int top, int& handleCounter,
                                      int slotNumber, int cardType) const
{
    const auto look = getCardLook (slotNumber, cardType, XgetObjectTypeID());

    if (! writeStandardBox (dxf, left, top, handleCounter, look.fill))
        return false;

    // Processing cards leave room on the left for their pins.
    auto* module = dynamic_cast<XDSPModuleDefinition*> (XgetDefinition());
    // The label moves 30 to the right when the definition is a module that is no signal source:
    // left 100 gives 130. With another kind of definition, or none, it starts at the box's left
    // edge.
    const int labelLeft = module != nullptr && ! module->XisSignalSource() ? toDrawingCoordinate ((juce::int64) left + 30)
                                                                           : left;

    // The label area is 30 narrower and 15 lower than the box and begins 15 below its top, so a
    // top of 800 gives 785.
    return XUtility::XwriteDXFMText (dxf, handleCounter, look.label, toDrawingCoordinate ((juce::int64) width - 30),
                                     toDrawingCoordinate ((juce::int64) height - 15), (float) fontSize, 5,
                                     cardLabelColour, labelLeft, toDrawingCoordinate ((juce::int64) top - 15));
}

//==============================================================================
void XSizableComponent::XbroadcastChange()
{
    // Delivery is asynchronous: several calls before the message loop runs reach the listeners as
    // one message.
    sendChangeMessage();
}

XComponent* XSizableComponent::XgetOwnerComponent()
{
    return getParentComponent();
}

bool XSizableComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                           ParameterPageMap&, int, int&)
{
    // The page stream receives nothing here but is still required, so a subclass can rely on both
    // streams once this has returned true.
    if (pageStream == nullptr || scriptStream == nullptr || XgetDefinition() == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSizableComponent::XgenerateWebFiles: null file stream! Abort!");
        return false;
    }

    // Escaping and quoting stay together so that a quote inside a colour name cannot end the
    // script string.
    const auto quoted = [] (const juce::String& text)
    {
        return "\"" + XWebScriptText::escapeForScriptString (text) + "\"";
    };

    // The page header takes the top 30 units of the page. Counted in 64 bits:
    // a y from a file may sit at the top of the 32-bit range.
    XUtility::XwriteStringToStream ("x:" + juce::String (x) + ", y:" + juce::String ((juce::int64) y + 30)
                                        + ", width:" + juce::String (width) + ", height:" + juce::String (height) + ",\n",
                                    *scriptStream);
    // Both pieces end with a comma, leaving the object entry open for the properties that follow.
    XUtility::XwriteStringToStream ("fontSize:" + juce::String (fontSize)
                                        + ", objColor:" + quoted (componentColour)
                                        + ", borderColor:" + quoted (borderColour)
                                        + ", textColor:" + quoted (textColour) + ",\n",
                                    *scriptStream);
    return true;
}

bool XSizableComponent::XgenerateWebServerConfig (juce::OutputStream&, ParameterPageMap&)
{
    return true;
}

juce::Result XSizableComponent::checkWebExport()
{
    return juce::Result::ok();
}

//==============================================================================
XComponentContainer* XSizableComponent::asContainer() noexcept
{
    // This class is no container itself; the cast succeeds for a subclass that derives from both.
    // It gives null while this class's constructor runs, since the subclass part does not exist
    // yet.
    return dynamic_cast<XComponentContainer*> (this);
}

const XComponentContainer* XSizableComponent::asContainer() const noexcept
{
    return dynamic_cast<const XComponentContainer*> (this);
}

bool XSizableComponent::drawsOnlyChildren() const noexcept
{
    auto* container = asContainer();
    // The null test comes first, so plain components answer false.
    return container != nullptr && container->drawsChildrenInDXF();
}
