#pragma once

#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XTopLevelPanelResizeListener.h"
#include "gui/widgets/XClickableLabel.h"
#include "gui/widgets/XRotatableLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The component library column on the left of the project view: the title
    "Component Library", the library display below it, a 3-pixel border on
    its right edge that resizes it (100 to 350 pixels, wholly inside its
    parent), and arrow buttons that collapse it to a 20-pixel strip with the
    title turned on its side (a click on the strip expands it again). While a
    project is online the expanded column shows a notice over the display
    and the display hides its tree.

    Every layout and every collapse or expansion tells the resize listeners
    (reason 0), last registered first; the main window then gives the column
    its width.

    One instance per process, made by the first XgetInstance and deleted by
    XdeleteInstance at shutdown. Listeners are not owned. Message thread only.
*/
class XComponentSelectionPanel : public juce::Component,
                                 private XClickableLabelListener,
                                 private juce::Button::Listener
{
public:
    static constexpr int resizeReason = 0;
    static constexpr int minimumWidth = 100;
    static constexpr int maximumWidth = 350;

    /** The panel, made (with its trees) on the first call. */
    static XComponentSelectionPanel& XgetInstance();

    /** Stores the trees' open states in the settings record and deletes the
        panel; nothing when there is none. */
    static void XdeleteInstance();

    ~XComponentSelectionPanel() override;

    /** Adds a listener; null is ignored. */
    void XaddResizeListener (XTopLevelPanelResizeListener* listener);

    bool XisCollapsed() const noexcept  { return collapsed; }
    void XsetCollapsed (bool shouldBeCollapsed);
    void Xexpand()                      { XsetCollapsed (false); }

    /** 0 design, 1 online; other values only change the notice's visibility. */
    void XsetOnlineMode (int mode);

    void XsetLibraryContext (int context)                        { display.XsetLibraryContext (context); }
    void XsetPresetContainer (XProjectPresetContainer* container) { display.XsetPresetContainer (container); }

    XComponentSelectionDisplay& getDisplay() noexcept  { return display; }

    //==============================================================================
    void resized() override;

private:
    XComponentSelectionPanel();

    void buttonClicked (juce::Button*) override;
    void XclickableLabelClicked (const juce::MouseEvent&) override;
    void xnotifyResized();

    static std::unique_ptr<XComponentSelectionPanel>& instance();

    XComponentSelectionDisplay display;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableBorderComponent border { this, &constrainer };
    juce::Label title;
    XRotatableLabel rotatedTitle;
    XClickableLabel collapsedStrip;
    juce::ImageButton collapseButton, expandButton;
    juce::Label onlineNotice;
    bool collapsed = false;
    int onlineMode = 0;
    juce::Array<XTopLevelPanelResizeListener*> resizeListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XComponentSelectionPanel)
};
