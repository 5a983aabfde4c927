#pragma once

#include "gui/editors/RetiredPanels.h"
#include "gui/editors/XBaseTitleBarPanel.h"
#include "gui/editors/XControlPanelPageChangeListener.h"
#include "gui/editors/XEditorListener.h"
#include "gui/editors/XPanelListener.h"

#include <functional>
#include <map>
#include <memory>

class XBaseContainer;
class XBaseEditor;
class XControlPanel;
class XExpandableControlPanelContainer;
class XMultiPageControlPanel;

/**
    The title-bar panel that shows one editor and opens, inside its own area,
    the child panels its editor asks for: child editor panels for containers
    and devices, control panels for DSP modules, control-logic blocks, mic/line
    pres and device resources, and device control panels (the pages of a
    device). It keeps a registry of them (it owns them), keeps them in step
    with its own online mode, device context, preset, activation and layout,
    and passes their activation and preset requests on to its own panel
    listeners, so that they climb to the Console.

    A child editor panel is registered under (discriminator << 16) + component
    id (a request for another container under a key replaces the panel kept
    there); control panels and device control panels under the component id.
    Every walk over the children visits the child editor panels, then the
    control panels, then the device control panels. A child's Close only
    minimises it; it stays registered and comes back with its bounds.

    The open child count rises each time an edit request shows a child and
    falls (not below 0) when one is closed. Requests without an object, and
    unknown ids, are logged and change nothing; a module without a layout
    shows message 242 and opens nothing. Message thread only.
*/
class XEditorPanel : public XBaseTitleBarPanel,
                     public XPanelListener,
                     public XEditorListener,
                     public XControlPanelPageChangeListener
{
public:
    explicit XEditorPanel (XBaseTitleBarPanel* parent, int barKind = plainTitleBar);

    /** Deletes every child panel and the containers of the control panels,
        then the editor; the registered containers and devices stay. */
    ~XEditorPanel() override;

    //==============================================================================
    /** Shows the editor, which the panel owns from here on (a replaced one is
        deleted): builds its canvas and listens to it. Null changes nothing. */
    virtual void XsetEditor (XBaseEditor* editor);

    XBaseEditor* XgetEditor() const noexcept                    { return editor; }
    int XgetOpenChildCount() const noexcept                     { return openChildCount; }

    /** Opens the editor of the container in a new child panel at (x, y) of
        the editor's canvas; null when the container gives no editor or an
        unknown panel type. */
    XEditorPanel* XcreateChildEditorPanel (juce::uint32 key, int x, int y, XBaseContainer* container);

    /** Opens the control panel of the module (the first object) from the
        layout "Tavrin_" + definitionName + "_xml", expanded to its channels.
        Null when the layout, the expansion or the display fails; the
        container is then registered all the same. */
    XControlPanel* XcreateControlPanel (juce::int16 objectID, int x, int y, const juce::String& definitionName,
                                        const juce::Array<XComponent*>& objects);

    /** Opens the control pages of a device; null without pages. */
    XMultiPageControlPanel* XcreateDeviceControlPanel (juce::int16 objectID, int x, int y, XComponent* device);

    /** Tiles the visible untiled children in reading order, the open child count to a row. */
    void XtileChildPanels();
    void XuntileChildPanels();
    bool XisAnyChildMaximised() const;

    /** Removes and deletes the child editor panel under the key; false when there is none. */
    bool XremoveChildEditorPanel (juce::uint32 key);

    /** The registered child panels, or null. */
    XEditorPanel* getChildEditorPanel (juce::uint32 key) const;
    XBaseContainer* getChildContainer (juce::uint32 key) const;
    XControlPanel* getControlPanel (juce::int16 objectID) const;
    XExpandableControlPanelContainer* getControlPanelContainer (juce::int16 objectID) const;
    XMultiPageControlPanel* getDeviceControlPanel (juce::int16 objectID) const;

    //==============================================================================
    /** Save asks the listeners and clears the edited container's modified flag;
        13 opens the device resource panel of a schematic; 6 and 7 are logged
        in a child; the rest as in the base. */
    void XtitleButtonActionHandler (int buttonIndex) override;
    void XshowPanel() override;
    void XminimisePanel() override;

    /** Made active (opened, brought forward, its editor's selection
        changed), the panel's editor refreshes the property sheet and the
        component library, so both show the editor in front. */
    void XsetActive (bool shouldBeActive) override;
    void XactivatePanel (XBaseTitleBarPanel* panel) override;
    void XsetPresetIndex (int presetIndex) override;
    void XrefreshThirdPartyMarks() override;
    void XsetOnlineMode (int mode, juce::uint64 deviceKey, XBaseDevice* protocolDevice) override;
    void XrequestDeviceValues() override;

    /** Marks the edited container modified, so its layout record is saved. */
    void XlayoutChanged() override;

    /** Scales the editor, keeping the scroll position. */
    void XsetZoom (float zoom) override;

    //==============================================================================
    // Panel listener of the children: Close minimises the child and asks for
    // this panel to be made active; the rest climbs.
    void XpanelSaveRequestHandler (juce::Component*) override       {}
    void XpanelCloseHandler (juce::Component* panel) override;
    void XpanelActivateRequestHandler (juce::Component* panel) override;
    void XpanelPresetChangedHandler (juce::uint16 presetIndex) override;

    //==============================================================================
    // Editor listener.
    void XeditContainerRequest (juce::uint16 objectID, int discriminator, XBaseObject* container, int extra) override;
    void XcloseContainerEditorRequest (juce::uint16 objectID, XBaseObject* container) override;
    void XeditDSPParameterRequest (juce::uint16 objectID, XComponent* module) override;
    void XeditDSPMicPreParameterRequest (juce::uint16 objectID, const juce::String& definitionName, XComponent* card,
                                         XComponent* secondObject, XComponent* thirdObject) override;
    void XeditDeviceResourceRequest (juce::uint16 objectID, XComponent* firstObject, XComponent* secondObject) override;
    void XcloseDSPParameterRequest (juce::uint16 objectID, XComponent* module) override;
    void XeditCTLParameterRequest (juce::uint16 objectID, XComponent* block) override;
    void XeditDeviceControlContainerRequest (juce::uint16 objectID, XComponent* device) override;
    void XcloseDeviceControlContainerRequest (juce::uint16 objectID, XComponent* device) override;
    void XeditComponentRemoveRequest (juce::uint16 objectID) override;

    /** The editor's container was deleted: the parent panel retires this one. */
    void XeditorContainerDeleted() override;
    void XeditorSizeChanged (int width, int height) override;
    void XeditorDragPosition (int x, int y) override;

    /** A schematic's mic/line pre page ("Tavrin_MicPrePanel") is asked for
        again; other pages are not this panel's. */
    void XcontrolPanelPageChangeRequest (const juce::String& pageName) override;

    void resized() override;

protected:
    /** Every child panel: child editor panels, then control panels, then device control panels. */
    void forEachChild (const std::function<void (XBaseTitleBarPanel&)>& call) const;

    /** Shows the editor (its canvas already built) and listens to it; the
        panel owns it unless editors are owned elsewhere (setOwnsEditor). */
    void xattachEditor (XBaseEditor* newEditor);

    /** Takes the shown editor out of the panel without deleting it. */
    void xdetachEditor();
    void layoutEditor (bool applyZoom);

    /** False for panels whose editors are kept by the subclass (the pages). */
    void setOwnsEditor (bool owns) noexcept                     { ownsEditor = owns; }

private:
    void xupdateLiveChildren();
    void updateEditorLive();
    void applyPresetOfProject (XBaseTitleBarPanel& child);
    void markPresetMembers (int presetIndex);

    /** Takes the child editor panel out of the layout now and deletes it on the next message. */
    void retireChildEditorPanel (XEditorPanel& child);

    bool removeControlPanel (juce::int16 objectID);
    bool removeDeviceControlPanel (juce::int16 objectID);
    XControlPanel* reexpandOrCreate (juce::int16 objectID, const juce::String& definitionName,
                                     const juce::Array<XComponent*>& objects, juce::Point<int> at);
    void showOpenedChild (XBaseTitleBarPanel& child, const juce::String& title);
    void requestMicPrePanel();
    void requestDeviceResourcePanel();
    juce::Point<int> requestPosition (const XBaseObject* object, juce::Point<int> otherwise) const;
    juce::Point<int> childPosition (int x, int y) const;

    XBaseEditor* editor = nullptr;
    std::unique_ptr<XBaseEditor> ownedEditor;
    bool ownsEditor = true;
    int openChildCount = 0;

    std::map<juce::uint32, std::unique_ptr<XEditorPanel>> childEditorPanels;
    std::map<juce::uint32, XBaseContainer*> childContainers;
    std::map<juce::int16, std::unique_ptr<XControlPanel>> controlPanels;
    std::map<juce::int16, std::unique_ptr<XExpandableControlPanelContainer>> controlPanelContainers;
    std::map<juce::int16, std::unique_ptr<XMultiPageControlPanel>> deviceControlPanels;
    std::map<juce::int16, XComponent*> deviceControlDevices;
    RetiredPanels retiredPanels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEditorPanel)
};
