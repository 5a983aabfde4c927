#include "ScreenshotEditorClasses.h"
#include "ScreenshotRegistry.h"

#include "XComponentTestObjects.h"
#include "XScopedClassRegistration.h"

#include "containers/XCANControllerContainer.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XMultiPageEditorPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/views/XGUIControlCANControlComponent.h"

namespace
{
    template <typename Widget>
    XObjectClassRegistry::XCreator makeWidgetCreator()
    {
        return [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<Widget> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        };
    }

    /** A CAN controller with a panel of each kind, in its multi-page panel on the first one. */
    class CANControllerPicture final : public juce::Component
    {
    public:
        CANControllerPicture()
        {
            registerEditorScreenshotClassesOnce();
            controller = createObjectAs<XCANControllerContainer> (130025);
            controller->XcreateSpecificChild ("CAN_S4K1_xml", "Entrance", 0);
            controller->XcreateSpecificChild ("CAN_S4_xml", "Bar", 1);
            controller->XcreateSpecificChild ("CAN_K1_xml", "Stage", 4);

            int kind = -1;
            juce::OwnedArray<XBaseObject> editors;
            controller->XcreateObjectEditor (nullptr, kind, editors);
            panel.XsetPages (nullptr, editors, controller.get());

            addAndMakeVisible (panel);
            setSize (700, 440);
            panel.setBounds (getLocalBounds());

            // The page list lays its rows out on the message loop.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        ~CANControllerPicture() override
        {
            // A shown page editor brings up the shared property and library panels.
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
        }

    private:
        // The page editors show the CAN panels' buttons and knobs.
        XScopedClassRegistration buttons { "XGUIControlCANButtonComponent", makeWidgetCreator<XGUIControlCANButtonComponent>() };
        XScopedClassRegistration dials { "XGUIControlCANDialComponent", makeWidgetCreator<XGUIControlCANDialComponent>() };
        std::unique_ptr<XCANControllerContainer> controller;
        XMultiPageEditorPanel panel { nullptr };
    };

    const ScreenshotRegistration canController ("editors_can_controller_pages", []
    {
        return std::make_unique<CANControllerPicture>();
    });
}
