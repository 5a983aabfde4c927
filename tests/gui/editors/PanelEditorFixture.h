/*
 * Sets up control panels, dials and a panel editor for tests, and makes the drags and parameter
 * bindings they need. The members register the class creators and definition texts first and build
 * the project after them, because objects are made through the factory from definition IDs. A test
 * calls makePanel, adds dials with addDial, and then opens the editor with openPanelEditor. The
 * fixture owns the panels and their device owners, and its destructor takes everything down from
 * the editor to the owners. Dragged widgets are passed through a list shared by the whole process,
 * which is cleared there too.
 */
#pragma once

#include "EditorFixture.h"
#include "XFakeDSPProxy.h"
#include "XScopedDefinitionLibraries.h"

#include "containers/XControlPanelContainer.h"
#include "containers/XProjectContainer.h"
#include "controllogic/XControlLogicClasses.h"
#include "compile/XCompileClasses.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/views/XGUIControlPresetButtonComponent.h"
#include "gui/views/XGUIDrawingPageButtonComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

/**
    Control panels in a project for the panel editor tests: a capable panel
    (its device takes rack controls) and a plain one, each 600 x 400; dials
    made through the factory and bound to parameters of module GAIN___0; the
    widget classes registered while the fixture lives; a fake proxy manager.
*/
namespace PanelEditorTypes
{
    /* The dial and device IDs must match the DEFINITION entries in panelEditorLibraries: 701008
       carries DRAVIK_CTL and 701001 does not, while 112001 is marked DRAVIK_ONLY. */
    constexpr int pcPanel = 130003;
    constexpr int dial = 112000;
    constexpr int rackOnlyDial = 112001;
    constexpr int pageButton = 112016;
    constexpr int capableDevice = 701008;
    constexpr int plainDevice = 701001;
}

/** GAIN___0: 1 "Level" 0..100, 2 "Switch" 0..1, 3 "Bytes" a binary parameter. */
inline const std::map<juce::String, juce::String> panelEditorLibraries {
    { "TavrinDravikDeviceComponentConf_xml",
      "<DEFINITION ID=\"701008\" NAME=\"Capable\" DRAVIK_CTL=\"TRUE\"/>"
      "<DEFINITION ID=\"701001\" NAME=\"Plain\"/>" },
    { "TavrinControlComponentConf_xml",
      "<DEFINITION ID=\"112000\" NAME=\"Dial\"/>"
      "<DEFINITION ID=\"112001\" NAME=\"Rack Dial\" DRAVIK_ONLY=\"TRUE\"/>" },
    { "TavrinDSPComponentConf_xml",
      "<DEFINITION ID=\"70\" NAME=\"GAIN___0\" DESC=\"Gain\">"
      "<DSP_PARAMETER ID=\"1\" NAME=\"Level\" VT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"1\" MODTYPE=\"3\" DUPLICATE_POLICY=\"CHANNEL\"/>"
      "<DSP_PARAMETER ID=\"2\" NAME=\"Switch\" VT=\"0\" D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\" MODTYPE=\"3\" DUPLICATE_POLICY=\"CHANNEL\"/>"
      "<DSP_PARAMETER ID=\"3\" NAME=\"Bytes\" VT=\"4\" MODTYPE=\"3\" DUPLICATE_POLICY=\"CHANNEL\"/>"
      "</DEFINITION>" },
    { "TavrinCTLComponentConf_xml",
      "<DEFINITION ID=\"800000\" NAME=\"LIN____C\" DESC=\"Logic Input/Output\" CAT1=\"HIDDEN\">"
      "<IO G_1_T_17_IN=\"1\" G_1_T_17_IN_0=\"Control\" G_1_T_17_OUT=\"1\" G_1_T_17_OUT_0=\"Read\" IN_1=\"TRUE\"/>"
      "<CTL_PARAMETER ID=\"0\" NAME=\"State\" VT=\"1\" D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\" DEFAULT=\"0\" MODTYPE=\"9\" DUPLICATE_POLICY=\"MODULE\"/>"
      "</DEFINITION>"
      "<DEFINITION ID=\"800001\" NAME=\"NIN____C\" DESC=\"Numeric Input/Output\" CAT1=\"HIDDEN\">"
      "<IO G_1_T_18_IN=\"1\" G_1_T_18_IN_0=\"Control\" G_1_T_18_OUT=\"1\" G_1_T_18_OUT_0=\"Read\" IN_1=\"TRUE\"/>"
      "<CTL_PARAMETER ID=\"0\" NAME=\"Numeric Value\" VT=\"2\" DEFAULT=\"0.0\" MODTYPE=\"9\" DUPLICATE_POLICY=\"MODULE\"/>"
      "</DEFINITION>"
      "<DEFINITION ID=\"800006\" NAME=\"BIN____C\" DESC=\"Binary Input/Output\" CAT1=\"HIDDEN\">"
      "<IO G_1_T_19_IN=\"1\" G_1_T_19_IN_0=\"Control\" G_1_T_19_OUT=\"1\" G_1_T_19_OUT_0=\"Read\" IN_1=\"TRUE\"/>"
      "<CTL_PARAMETER ID=\"0\" NAME=\"Byte Stream\" VT=\"4\" D_STEP=\"1\" DEFAULT=\"0\" MODTYPE=\"9\" DUPLICATE_POLICY=\"MODULE\"/>"
      "</DEFINITION>" } };

/* The values are the DSP_PARAMETER IDs of GAIN___0 above, so they can be passed to addDial and
   bind as they are. */
enum PanelEditorParameter { levelParameter = 1, switchParameter = 2, bytesParameter = 3 };

/** A device component of the project that owns panels (its definition says whether it takes rack controls). */
using PanelOwner = XWholeElement<XNamedComponent>;

class PanelEditorFixture : public EditorFixture
{
protected:
    /* Built before a test can open an editor; the destructor releases them after the last widget
       is gone. */
    PanelEditorFixture()                { XGUIStyle::XbuildSharedResources(); }

    ~PanelEditorFixture() override
    {
        /* The shared list holds plain pointers to the editor's widgets, so it is emptied before
           they are deleted. The editor goes before the panels it shows, and the panels before the
           owners they were made for. */
        CanvasDragState::getDraggedComponents().clear();
        editor.reset();
        panels.clear();
        owners.clear();
        XGUIStyle::XreleaseSharedResources();
    }

    /** A 600 x 400 panel of a device of the project (capable or not). */
    XControlPanelContainer& makePanel (bool capable)
    {
        /* The definition ID decides the kind of device: the class is the same for both, and only
           the definition says whether rack controls are taken. */
        auto owner = createObjectAs<PanelOwner> (capable ? PanelEditorTypes::capableDevice : PanelEditorTypes::plainDevice,
                                                 project.get());
        EXPECT_NE (owner, nullptr);
        auto panel = createObjectAs<XControlPanelContainer> (PanelEditorTypes::pcPanel, owner.get());
        EXPECT_NE (panel, nullptr);
        panel->XsetContainerSize (600, 400);
        /* Both arrays take over the released objects, so the returned reference is good until the
           destructor clears them. */
        owners.add (owner.release());
        return *panels.add (panel.release());
    }

    /** A panel editor of the panel on the desktop, its canvas built. */
    XControlPanelEditor& openPanelEditor (XControlPanelContainer& panel)
    {
        /* The typed pointer is kept because editor holds the base type. Opening a second editor
           deletes the first, and references to that one or its widgets become invalid. */
        auto* created = new XControlPanelEditor (&panel);
        editor.reset (created);
        created->setBounds (0, 0, 600, 400);
        parent.addAndMakeVisible (*created);
        /* Comes last, when the editor has its size and its parent, and makes the widgets that
           widgetOf looks for. Dials to be found there are added to the panel before. */
        created->XinstantiateContainerGUIComponent();
        return *created;
    }

    /* The cast checks neither type nor null, so an editor from openPanelEditor must be open. */
    XControlPanelEditor& panelEditor()      { return *static_cast<XControlPanelEditor*> (editor.get()); }

    /** A dial of the type at the bounds, bound to the parameters given (DSP type 1 rack, else compact). */
    static XControlBaseComponent& addDial (XControlPanelContainer& panel, juce::Rectangle<int> bounds,
                                           std::initializer_list<int> parameters = {}, int dspType = 0,
                                           int type = PanelEditorTypes::dial)
    {
        auto dial = createObjectAs<XControlBaseComponent> (type, &panel);
        EXPECT_NE (dial, nullptr) << type;
        dial->setPosition (bounds.getX(), bounds.getY());
        dial->setSize (bounds.getWidth(), bounds.getHeight());

        /* Bound before the dial joins the panel. The list { levelParameter, switchParameter }
           binds IDs 1 and 2, and an empty list leaves the dial unbound. */
        for (auto parameter : parameters)
            bind (*dial, parameter, dspType);

        /* Fetched before the move, which hands the dial over to the panel and leaves the local
           pointer null. */
        auto* added = dial.get();
        panel.XaddChild (std::move (dial));
        return *added;
    }

    /* Module, component and device are the same for each call, so two bindings of one DSP type
       differ only in the parameter ID. The ID is stored in 8 bits and must lie in 0 to 255. */
    static void bind (XControlBaseComponent& control, int parameter, int dspType = 0)
    {
        auto id = std::make_unique<XDSPTavrinParameterID>();
        id->XsetModuleName ("GAIN___0");
        id->XsetParamID ((juce::uint8) parameter);
        id->XsetModType (3);
        id->XsetComponentID (12);
        id->XsetDeviceID (0xAB);
        id->XsetDSPType (dspType);
        /* The cache function takes a reference to a pointer of the base type, to which a pointer
           of the derived type cannot bind, so ownership moves to one of the right type. Whatever
           the control leaves in it is freed at the end. */
        std::unique_ptr<XDSPParameterID> held (id.release());
        EXPECT_TRUE (control.XupdateDSPParameterCache (held));
    }

    /** The canvas widget of the model in the display, or null. */
    template <typename Widget = XGUIControlComponent>
    static Widget* widgetOf (XSelectableDisplay& display, const XBaseObject& model)
    {
        /* Models are compared by address. Null can mean that no widget shows the model, or that
           the one found is not of the Widget type asked for. */
        for (auto* child : display.getCanvasChildren())
            if (child->XgetDataModel() == &model)
                return dynamic_cast<Widget*> (child);

        return nullptr;
    }

    /** A kind-7 drag of the widgets, as a panel starts it. */
    static juce::DragAndDropTarget::SourceDetails componentsDrag (const juce::Array<XGUIComponent*>& widgets,
                                                                  juce::Point<int> at)
    {
        /* The description does not carry the widgets; they stay in the shared list, so a second
           call before the drop replaces those of the first. */
        CanvasDragState::getDraggedComponents() = widgets;
        return { CanvasDragState::describeDraggedComponents(), nullptr, at };
    }

    /** A library drag of a kind carrying the object. */
    static juce::DragAndDropTarget::SourceDetails libraryDrag (int kind, void* object, juce::Point<int> at)
    {
        /* The data is reference counted and the var made from it becomes its holder. The object is
           passed as void*, so its pointer must have the type that the receiver casts back to, and
           the caller keeps ownership. */
        auto* data = new XDragAndDropData (kind);
        data->XsetObject (object);
        return { juce::var (data), nullptr, at };
    }

    /* Lists the texts in the order the boxes were shown; message() gives the text of a table row
       to compare them with. */
    juce::StringArray shownMessages() const
    {
        juce::StringArray messages;

        for (const auto& box : presenter.shown)
            messages.add (box.message);

        return messages;
    }

    static juce::String message (int row)      { return XTextLookup::XgetInstance().XgetMessageText (row); }


    /** Before the project, which makes its control schematic through the factory. */
    static bool registerPanelClassesOnce()
    {
        /* A static local is initialised once, so the classes are registered once in the process
           however many fixtures are made. */
        static const bool registered = []
        {
            XregisterSchematicClasses();
            XregisterCompileClasses();
            XregisterControlLogicClasses();
            XregisterPanelClasses();
            XregisterEditorClasses();
            return true;
        }();
        return registered;
    }

    /* The order from here to project matters: members are initialised from top to bottom, so
       classes, definitions and creators are ready before the project is made, and they outlive it. */
    bool panelClassesRegistered = registerPanelClassesOnce();
    XScopedDefinitionLibraries libraries { panelEditorLibraries };
    XFakeDSPProxyManager proxies;
    XScopedClassRegistration owningDevices { "XDravikDSPDevice", makePlainCreator<PanelOwner>() };
    /* The context arrives as void* and is first cast back to XBaseObject, then checked for
       XComponent; another kind of object gives the widget a null model. The two creators below
       work the same way. */
    XScopedClassRegistration dials { "XGUIControlDialComponent", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XGUIControlDialComponent> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
    } };
    XScopedClassRegistration presetButtons { "XGUIControlPresetButtonComponent", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XGUIControlPresetButtonComponent> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
    } };
    XScopedClassRegistration pageButtons { "XGUIDrawingPageButtonComponent", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XGUIDrawingPageButtonComponent> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
    } };

    std::unique_ptr<XProjectContainer> project = std::make_unique<XProjectContainer>();
    juce::OwnedArray<XControlPanelContainer> panels;
    juce::OwnedArray<PanelOwner> owners;
};
