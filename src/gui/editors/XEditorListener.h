#pragma once

#include <juce_core/juce_core.h>

class XBaseObject;
class XComponent;

/**
    What an editor asks of the panel that hosts it: open and close the
    editors of components (sub-containers, module control panels, control
    logic parameters, device control containers), and what happened on the
    canvas (a component deleted, the canvas resized, a drag moving over it).

    Implemented by the editor panels. Called on the message thread, the last
    registered listener first; the editor does not own its listeners, and the
    objects passed stay the model's.
*/
class XEditorListener
{
public:
    virtual ~XEditorListener() = default;

    /** Open the editor of a sub-container; kind and extra select the panel. */
    virtual void XeditContainerRequest (juce::uint16 componentID, int kind, XBaseObject* container, int extra) = 0;
    virtual void XcloseContainerEditorRequest (juce::uint16 componentID, XBaseObject* container) = 0;

    /** Open a DSP module's control panel. */
    virtual void XeditDSPParameterRequest (juce::uint16 componentID, XComponent* module) = 0;

    /** Open an IO card's mic/line-pre panel with two of its three references. */
    virtual void XeditDSPMicPreParameterRequest (juce::uint16 componentID, const juce::String& name, XComponent* card,
                                                 XComponent* firstReference, XComponent* secondReference) = 0;

    /** Open a DSP device's resource panel for two of its fixed modules. */
    virtual void XeditDeviceResourceRequest (juce::uint16 componentID, XComponent* firstObject, XComponent* secondObject) = 0;

    virtual void XcloseDSPParameterRequest (juce::uint16 componentID, XComponent* module) = 0;

    /** Open a control-logic block's parameter panel. */
    virtual void XeditCTLParameterRequest (juce::uint16 componentID, XComponent* block) = 0;

    /** Open or close a Dante or generic device's control container. */
    virtual void XeditDeviceControlContainerRequest (juce::uint16 componentID, XComponent* device) = 0;
    virtual void XcloseDeviceControlContainerRequest (juce::uint16 componentID, XComponent* device) = 0;

    /** A component was taken out of the edited container (deleted, cut,
        undone): whatever shows it goes, as the component may go right after. */
    virtual void XeditComponentRemoveRequest (juce::uint16 componentID) = 0;

    /** The edited container itself was deleted: the editor shows nothing now. */
    virtual void XeditorContainerDeleted() = 0;

    /** The edited container's canvas size changed. */
    virtual void XeditorSizeChanged (int width, int height) = 0;

    /** A drag moves over the editor, at this editor position (the panel auto-scrolls). */
    virtual void XeditorDragPosition (int x, int y) = 0;
};
