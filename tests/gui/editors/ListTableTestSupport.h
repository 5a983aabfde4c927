#pragma once

#include "../widgets/WidgetTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeParameterDirectoryDevice.h"
#include "XFakeTextLookup.h"
#include "XMenuLines.h"
#include "XScopedClassRegistration.h"

#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "gui/editors/ListTableScreen.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XEditorListResizedListener.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/widgets/XDragAndDropData.h"
#include "gui/widgets/XTextEditorTableComponent.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"

#include <gtest/gtest.h>

/** Records the sizes a list table reports to its listeners. */
struct RecordingListListener final : public XEditorListResizedListener
{
    void XeditorListResized (int width, int height) override   { sizes.add ({ width, height }); }
    juce::Array<juce::Point<int>> sizes;
};

/**
    What the tests of the list-table editors (3rd party control elements,
    scheduler) share: the GUI, row-numbered texts, answered boxes, and a
    project with one DSP device (component id 7, "Stage Rack") whose
    modules and parameters have names and ranges.
*/
struct ListTableEnvironment
{
    static constexpr juce::uint16 deviceID = 7;
    static constexpr int compactDeviceTypeID = 700000;   // an XHalvoranDSPDevice: the project asks it for ranges

    ListTableEnvironment()
    {
        auto created = XBaseObject::XcreateObject (compactDeviceTypeID, &project);
        device = dynamic_cast<XFakeParameterDirectoryDevice*> (created.get());
        device->XsetName ("Stage Rack");
        device->XsetComponentID (deviceID);
        project.XaddChild (std::move (created));
    }

    ~ListTableEnvironment()
    {
        XObjectPropertyPanel::XdeleteInstance();
        XComponentSelectionPanel::XdeleteInstance();
    }

    juce::StringArray shownMessages() const
    {
        juce::StringArray messages;

        for (const auto& box : boxes.shown)
            messages.add (box.message);

        return messages;
    }

    /** The library's classes, once per program, before the project makes its containers. */
    static bool registerClassesOnce()
    {
        static const bool registered = []
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterPanelClasses();
            return true;
        }();
        return registered;
    }

    const bool classesRegistered = registerClassesOnce();
    juce::ScopedJuceInitialiser_GUI gui;
    XFakeTextLookup texts;
    XFakeMessageBoxPresenter boxes;
    XScopedClassRegistration compactDevices { "XHalvoranDSPDevice", makePlainCreator<XFakeParameterDirectoryDevice>() };
    XProjectContainer project;
    XFakeParameterDirectoryDevice* device = nullptr;
};

/** The cell component of a table, after the table has laid out its rows. */
template <typename Cell>
Cell* cellOf (ListTableScreen& screen, int row, int column)
{
    // The header's pending column notices refresh every cell; let them pass first.
    screen.getTable().updateContent();
    pumpFor (20);
    return dynamic_cast<Cell*> (screen.getTable().getCellComponent (column, row));
}

/** Types the text into a name cell and presses Return, as the user does. */
inline juce::TextEditor& commitText (XTextEditorTableComponent& cell, const juce::String& text)
{
    auto& editor = *dynamic_cast<juce::TextEditor*> (cell.XgetCellComponent());
    editor.setText (text);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (20);
    return editor;
}

/** A drop of the payload on the component, as the drag-and-drop container delivers it. */
inline juce::DragAndDropTarget::SourceDetails dropOf (int kind, void* object, juce::Component& source)
{
    auto* payload = new XDragAndDropData (kind);
    payload->XsetObject (object);
    return { juce::var (payload), &source, { 20, 20 } };
}

/** The colour of the table's picture at a point of a row (x in table coordinates). */
inline juce::Colour rowPixel (ListTableScreen& screen, int row, int x)
{
    auto& table = screen.getTable();
    const auto image = table.createComponentSnapshot (table.getLocalBounds());
    const int y = table.getHeader().getHeight() + 1 + row * ListTableScreen::rowHeight + ListTableScreen::rowHeight / 2;
    return image.getPixelAt (x, y);
}
