#pragma once

#include "model/XDXFBoxStyle.h"
#include "model/XDragableComponent.h"

/**
    The base of the passive items a user places on a control panel or on the
    system view to decorate and explain it: labels, rectangles, lines,
    ellipses, images, page buttons and web-browser frames. They are bound to
    no DSP parameter.

    It writes the item's whole COMPONENT element, adds the panel kinds to the
    mask of the container kinds the item may be placed in, tells the system drawing that the sizable base draws
    no box for it, and offers the kinds the pieces they share: read-only rules
    of their property rows, their place and colours in the drawing, and the
    frame of their web-panel script entry.

    Saved: the attributes of the component chain; the kinds add their own.
    The container-kind mask is not saved.

    Owned by its container (or whoever made it). Message thread only. A
    refused write ends a save or export with false; what was written stays.
*/
class XDrawingComponent : public XDragableComponent,
                          public XDXFBoxStyle
{
public:
    /** Project, touch, PC, web and rack control panels. */
    static constexpr int panelContainerKinds = 0xD9;

    /** The panels and also the DSP schematic and the control schematic. */
    static constexpr int panelAndSchematicContainerKinds = 0x1DB;

    XDrawingComponent();

    //==============================================================================
    /** The expandable initialisation, then the panel kinds added to the mask. */
    void XobjectInitialize() override;

    /** The component chain's reading; a size below the smallest size is
        raised to it. */
    bool XloadXML (const juce::XmlElement& element) override;

    /** "\n<COMPONENT", the attributes and ">", then "\n</COMPONENT>". */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    Kind getDXFBoxKind() const override                     { return Kind::drawing; }

protected:
    /** Whether the kind's own property rows are read-only: either permission
        missing, or the item locked. */
    bool areOwnRowsReadOnly (bool permission1, bool permission2) const noexcept;

    /** The drawing colour of a colour name: its low 24 bits, white for a
        name the colour table does not know. */
    static juce::uint32 getDXFColour (const juce::String& colourName);

    /** The item's top-left corner in the drawing, whose y axis points up. */
    juce::Point<int> getDXFPosition (juce::Point<int> origin) const noexcept;

    /** Writes the item's entry of the web-panel script and its page markup:
        the entry's head with the next object number (the counter advances)
        and the object type, the sizable fields, the kind's own fields and
        the entry's end, then the markup. Without either stream the sizable
        base logs the refusal and false is returned before anything is
        written. False at the first failed write. */
    bool writeWebEntry (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                        ParameterPageMap& pageMap, int pageIndex, int& objectCounter,
                        const juce::String& objectType, const juce::String& ownFields,
                        const juce::String& pageMarkup);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingComponent)
};
