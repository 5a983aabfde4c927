#pragma once

#include "model/XComponent.h"

#include <map>
#include <set>
#include <utility>

class XComponentContainer;

/**
    A component with a place on a canvas: a rectangle in the coordinates of
    the container that holds it (y grows downwards), three colour names and a
    font size. Devices, modules, system components, panel controls, drawings
    and containers are sizable components.

    It supplies what all boxes share: their attributes in the object XML,
    the position and colour rows of the property sheet with their range
    rules, the box in the system drawing, the position and colour lines of the
    web-panel script, and the hand-over to the container side when the
    component is itself a container (XComponentContainer).

    Saved (after the component's attributes): X, Y, WIDTH, HEIGHT when not 0,
    COMP_COLOR, BORDER_COLOR, TEXT_COLOR when not empty (entity-encoded),
    F_SIZE when not 15; a container adds CONTAINER_WIDTH and CONTAINER_HEIGHT.
    Absent on load: numbers 0, colours their defaults, font size 15.

    The owner component of a sizable component is its parent. Message thread;
    failures are a false result, logged where the operation says so.
*/
class XSizableComponent : public XComponent
{
public:
    /** The web-panel export's record of the pages that show each bound
        parameter: (device key, parameter key) to the page indexes. */
    using ParameterPageMap = std::map<std::pair<juce::uint64, juce::uint64>, std::set<int>>;

    /** The font size a component starts with. */
    static constexpr int defaultFontSize = 15;

    XSizableComponent();

    //==============================================================================
    /** Position 0, 0, size 10 x 10, the default colours and font size, then the
        component's initialisation. */
    void XobjectInitialize() override;

    /** The component's copy; then, when the target is sizable, the rectangle,
        the colours and the font size. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** Reads the attributes and, for a container, its children, with undo
        recording switched off meanwhile when the object records undo. */
    bool XloadXML (const juce::XmlElement& element) override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The attributes, ">" and, for a container, the children. The concrete
        class writes the element's name before and its end tag after. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The component's rows, then 3 X, 4 Y, 5 width, 6 height, 9 text colour,
        8 border colour, 7 component colour and 22 font size; all read-only
        unless both permissions are given and the component is editable. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The component's rows first. Rows 3 to 6 move or size the box inside the
        owner container in steps of 10 (a value outside 0 to the container's
        extent, or an owner that is no container, is refused with false; the
        box is kept inside; sizes are the smallest size to 3000). Rows 7 to 9
        set a colour ("DEFAULT" gives the default), row 22 the font size.
        These rows mark the component modified even when nothing changed. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The component's box; then, for a container that draws its children,
        the children. */
    bool XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                     int& handleCounter) override;

    /** The box at (origin x + X, origin y - Y): filled by kind (container,
        physical IO card with its slot label, DSP module, other) and outlined in
        the border colour; nothing for drawing items and for containers that
        draw their children. The colour argument is not used. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** Posts this component's own change message; the parent is not told. */
    void XbroadcastChange() override;

    /** The parent viewed as a component. */
    XComponent* XgetOwnerComponent() override;

    //==============================================================================
    /** Writes the position, size, font size and colours of the object entry
        of the web-panel script (y moved 30 down for the page header; colours
        escaped for the script). Without either stream or without a definition:
        "XSizableComponent::XgenerateWebFiles: null file stream! Abort!" and
        false. Write results are not checked. Component slot 29. */
    virtual bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                    ParameterPageMap& pageMap, int pageIndex, int& objectCounter);

    /** Writes the component's lines of the web-server configuration; a
        control takes the entries it writes out of the map, so that the next
        control bound to the same parameter writes nothing. Nothing and true
        here. Component slot 30. */
    virtual bool XgenerateWebServerConfig (juce::OutputStream& stream, ParameterPageMap& pageMap);

    /** Whether the component can go onto a web page as it stands; when it
        cannot, the reason in words for the user (message table). A class that
        refuses its web export for a reason of its own says it here, and its
        XgenerateWebFiles refuses exactly then. Always ok here. */
    virtual juce::Result checkWebExport();

    /** The smallest size the component is drawn whole at: the size rows keep
        the size at least this, and a panel item is drawn at least this large
        in the editors and on a web page. A class whose look needs more room
        says so; it may depend on the size itself (a short slider lays its
        value beside the track). 10 x 10 here. */
    virtual juce::Point<int> getSmallestSize() const;

    //==============================================================================
    /** Store a position or a size as it stands, without checks or
        notification: for the container that places a new child, the
        initialisation of classes with a default size of their own and the
        canvas object that keeps its bounds in the model. */
    void setPosition (int newX, int newY) noexcept              { x = newX; y = newY; }
    void setSize (int newWidth, int newHeight) noexcept         { width = newWidth; height = newHeight; }

    int getX() const noexcept                                   { return x; }
    int getY() const noexcept                                   { return y; }
    int getWidth() const noexcept                               { return width; }
    int getHeight() const noexcept                              { return height; }
    const juce::String& getComponentColour() const noexcept     { return componentColour; }
    const juce::String& getBorderColour() const noexcept        { return borderColour; }
    const juce::String& getTextColour() const noexcept          { return textColour; }
    int getFontSize() const noexcept                            { return fontSize; }

protected:
    /** Raises the size to the smallest size; for the classes whose items are
        drawn at it however a file left them. */
    void keepSmallestSize();

    /** This object viewed as a container, or null. */
    XComponentContainer* asContainer() noexcept;
    const XComponentContainer* asContainer() const noexcept;

    /** True for a container whose drawing is that of its children. */
    bool drawsOnlyChildren() const noexcept;

private:
    bool setPositionOrSize (int propertyNumber, const juce::var& value);
    bool writeStandardBox (juce::OutputStream& dxf, int left, int top, int& handleCounter, juce::uint32 fill) const;
    bool writeCardBox (juce::OutputStream& dxf, int left, int top, int& handleCounter, int slotNumber, int cardType) const;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    juce::String componentColour;
    juce::String textColour;
    juce::String borderColour;
    int fontSize = defaultFontSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSizableComponent)
};
