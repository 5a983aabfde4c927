#pragma once

#include "PanelTestHelpers.h"
#include "XComponentTestObjects.h"
#include "XFakeMessageBoxPresenter.h"

#include "containers/XBaseDevice.h"
#include "containers/XUndoableContainer.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XEditorPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "model/XModelClasses.h"
#include "model/XNamedComponent.h"

/** A container that opens a plain editor in the panel type the test gives. */
class XOpenableContainer final : public XUndoableContainer
{
public:
    explicit XOpenableContainer (int type = 0, int initialWidth = 300, int initialHeight = 200) : panelType (type)
    {
        XsetContainerSize (initialWidth, initialHeight);
    }

    bool XcreateObjectEditor (juce::Component*, int& kind, juce::OwnedArray<XBaseObject>& editors) override
    {
        kind = panelType;
        editors.add (new XBaseEditor (this));
        return true;
    }

    int panelType;
};

/** A device whose schematic opens in a plain editor; the test maps it. */
class XOpenableDevice final : public XWholeElement<XNamedComponent>,
                              public XBaseDevice
{
public:
    using XBaseDevice::setMappedDeviceKey;

    XOpenableDevice()   { XsetContainerSize (300, 200); }

    juce::uint16 XgetComponentID() const override   { return XBaseObject::XgetComponentID(); }

    bool XcreateObjectEditor (juce::Component*, int& kind, juce::OwnedArray<XBaseObject>& editors) override
    {
        kind = 0;
        editors.add (new XBaseEditor (this));
        return true;
    }
};

/** A top-level editor panel over a large container, in a host standing for the main window. */
class EditorPanelFixture : public ::testing::Test
{
protected:
    EditorPanelFixture()
    {
        XregisterModelClasses();
        XEditorClipboard::getInstance().XclearClipboard();
        host.addAndMakeVisible (root);
        root.setBounds (0, 0, 904, 619);
        root.XsetEditor (new XBaseEditor (&edited));
        root.XaddPanelListener (&climbed);
    }

    ~EditorPanelFixture() override
    {
        root.XremovePanelListener (&climbed);
        XMouseMoveEventFilter::XdeleteInstance();
        XObjectPropertyPanel::XdeleteInstance();
        XComponentSelectionPanel::XdeleteInstance();
    }

    /** A container placed at (x, y) on the edited canvas, named. */
    template <typename Container>
    static void place (Container& container, int x, int y, const juce::String& name)
    {
        container.setPosition (x, y);
        container.XsetName (name);
    }

    XFakeMessageBoxPresenter boxes;
    XPanelHost host;
    XOpenableContainer edited { 0, 2000, 1500 };

    // Opened in child panels; they outlive the panels.
    XOpenableContainer child, other;
    XOpenableDevice device;

    XEditorPanel root { nullptr };
    XRecordingPanelListener climbed;
};
