/*
 * Turns library drops on a project's system view into placed objects, and runs the project-wide
 * passes on the project being edited. A drop is vetted by isInterestedInDragSource and built from
 * its definition in itemDropped; a rack device with configurable card slots then opens the card
 * dialog, whose result comes back later through XmodalDialogResultCallback. The project is not
 * stored: getEditedProject looks it up at each use, and null means that the shown container is
 * absent or is not a project.
 */
#include "gui/editors/XProjectEditor.h"

#include "containers/XProjectContainer.h"
#include "containers/XSystemComponent.h"
#include "devices/XDravikBaseDevice.h"
#include "devices/XDravikDevice.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDeviceCardConfigDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XPhysicalDevice.h"
#include "services/XGenericDSPService.h"

namespace
{
    constexpr int deviceOptionConfigurationRow = 674;
    constexpr int startUpResult = 3;
    constexpr int failureCode = 2;

    // Starts with a line break because the passes append it to whatever the caller's message
    // already holds.
    const char* const noProjectText = "\nCannot locate project! Please retry!";

    const char* const deviceCreatedText = "Successfully created device.\n\n!!!IMPORTANT Note!!!\n"
                                          "If device is card configurable, please make sure you re-connect the physical card "
                                          "connection to Input/Output modules inside the schematic design.";
}

XProjectEditor::XProjectEditor (XBaseContainer* containerToEdit)
    : XDocumentEditor (containerToEdit)
{
    zoomable = true;

    if (auto* editedProject = getEditedProject())
    {
        editedProject->addChangeListener (this);

        // Only an existing registry is used, so opening an editor does not create one.
        if (auto* registry = XPhysicalDeviceManager::getInstanceIfExists())
            registry->XaddListener (this);
    }
}

XProjectEditor::~XProjectEditor()
{
    if (auto* registry = XPhysicalDeviceManager::getInstanceIfExists())
        registry->removeListener (this);

    if (auto* editedProject = getEditedProject())
        editedProject->removeChangeListener (this);
}

void XProjectEditor::XphysicalDeviceAdded (XPhysicalDevice* device)
{
    auto* editedProject = getEditedProject();

    // A false result from the mapping leaves the view as it is; only a mapped device calls for a
    // repaint.
    if (device != nullptr && editedProject != nullptr && editedProject->mapDevicesToLateDevice (*device))
        repaint();
}

XProjectContainer* XProjectEditor::getEditedProject() const
{
    return dynamic_cast<XProjectContainer*> (getShownContainer());
}

//==============================================================================
bool XProjectEditor::XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object)
{
    if (object == nullptr || getShownContainer() == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XProjectEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    if (auto* device = dynamic_cast<XDravikBaseDevice*> (object.get()))
    {
        device->XreConstructIOPointsFromDefinition();

        // Counted after the points are rebuilt. Only a device with no children gets the default
        // one, so a pasted device that still has its own gets no extra child.
        if (device->XgetChildCount() == 0)
            device->XcreateDefaultChild();
    }
    else if (auto* component = dynamic_cast<XSystemComponent*> (object.get()))
    {
        component->XreConstructIOPointsFromDefinition();
    }

    // Placement is done while this method still holds the object, since the base call below may
    // take it over through the reference.
    if (auto* sizable = dynamic_cast<XSizableComponent*> (object.get()))
        placeWithinCanvas (*sizable);

    return XBaseEditor::XdropOrPasteComponentToContainer (object);
}

void XProjectEditor::XmodalDialogResultCallback (int resultId, int modalResult)
{
    if (resultId != cardConfigResult && resultId != startUpResult)
    {
        XDocumentEditor::XmodalDialogResultCallback (resultId, modalResult);
        return;
    }

    // The device was placed before the dialog opened, so modalResult plays no part here. For the
    // card dialog this ends the registration made in openCardConfiguration; without it the editor
    // would stay registered after the dialog has answered.
    XModalDialogResultListener::XremoveListener (this);
    XrefreshPropertySheet (isEditable());

    if (resultId == cardConfigResult)
        XshowInformationBox (deviceCreatedText);
}

//==============================================================================
bool XProjectEditor::XcollectDeviceData (bool enabled, int& level, juce::String& message)
{
    auto* editedProject = getEditedProject();

    if (editedProject == nullptr)
        return false;

    // When disabled, the pass succeeds at once and leaves level and message as the caller set
    // them. A missing project fails even then, because it is checked first.
    return ! enabled || editedProject->XcollectDeviceData (level, message);
}

bool XProjectEditor::XclearGenericProtocolProcessing (int& code, juce::String& message)
{
    if (getEditedProject() == nullptr)
    {
        message << noProjectText;
        code = failureCode;
        return false;
    }

    // The clearing goes to the shared service and covers all its registrations; the project is
    // only a precondition.
    XGenericDSPService::getInstance().XclearAllGenericProtocolProcessing();
    code = 0;
    return true;
}

bool XProjectEditor::XcheckDeviceChannelFlags (int& level, juce::String& message)
{
    auto* editedProject = getEditedProject();

    if (editedProject == nullptr)
    {
        message << noProjectText;
        return false;
    }

    return editedProject->XcheckMappedDevices (level, message);
}

bool XProjectEditor::XcompileProject (juce::Array<DeviceCompileResult>& results, juce::String& message, int& level, int& code)
{
    // On success code is not written, so the caller must give it a success value beforehand. Both
    // failures, no project and a failed compile, end with code 2.
    auto* editedProject = getEditedProject();

    if (editedProject == nullptr)
        message << noProjectText;
    else if (editedProject->XcompileDevices (results, message, level))
        return true;

    // A failed compile has written its own lines into the message.
    code = failureCode;
    return false;
}

XProjectPresetContainer* XProjectEditor::XgetPresetContainer() const
{
    auto* editedProject = getEditedProject();
    return editedProject != nullptr ? editedProject->XgetPresetContainer() : nullptr;
}

//==============================================================================
bool XProjectEditor::isInterestedInDragSource (const SourceDetails& details)
{
    // Zero is none of the accepted kinds, so a drag that sets no kind is refused.
    int kind = 0;
    draggedDefinition (details, kind);

    return isEditable() && isModifiable()
        && (kind == deviceKind || kind == systemComponentKind || kind == presetDropKind);
}

void XProjectEditor::itemDropped (const SourceDetails& details)
{
    auto* editedProject = getEditedProject();

    if (! isEditable() || ! isModifiable() || editedProject == nullptr)
        return;

    int kind = 0;
    auto* definition = draggedDefinition (details, kind);
    std::unique_ptr<XBaseObject> object;

    // The drag kind and the type of the definition must agree. A null definition fails the cast,
    // so it creates nothing.
    if (kind == deviceKind && dynamic_cast<XDravikDeviceDefinition*> (definition) != nullptr)
        object = XBaseObject::XcreateObject (definition->XgetID(), editedProject);
    else if (kind == systemComponentKind && dynamic_cast<XSystemComponentDefinition*> (definition) != nullptr)
        object = XBaseObject::XcreateObject (definition->XgetID(), editedProject);

    if (object == nullptr)
        return;

    // An object exists only if the definition passed its cast, so definition is not null here.
    // Ownership moves into the call, and only the returned pointer may be used afterwards.
    auto* placed = placeDroppedObject (std::move (object), *definition, details.localPosition);
    auto* rackDefinition = dynamic_cast<XDravikDeviceDefinition*> (definition);

    // A null result of the placement fails the first cast and opens no dialog.
    if (dynamic_cast<XDravikDevice*> (placed) != nullptr && rackDefinition != nullptr && rackDefinition->XareCardSlotsConfigurable())
        openCardConfiguration (*placed);
}

void XProjectEditor::openCardConfiguration (XBaseObject& device)
{
    auto* dialog = XDeviceCardConfigDialog::XgetInstance();
    dialog->XsetDevice (dynamic_cast<XCardConnectivityComponent*> (&device));

    // Registered before the launch because the dialog runs asynchronously: this method returns at
    // once, and the answer arrives under cardConfigResult.
    XModalDialogResultListener::XaddListener (this);
    XlaunchAsyncModalDialog (dialog, XTextLookup::XgetInstance().XgetGUIText (deviceOptionConfigurationRow),
                             false, false, cardConfigResult);
}
