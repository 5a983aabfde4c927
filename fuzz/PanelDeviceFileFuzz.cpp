// A panel device file or project element as the panel devices read it. The
// first byte picks the device class (rack control, wall, touch, PC, mini);
// the rest is the file. The rack control device reads it as its device file
// (XloadDravikControlDeviceXML); the others load the first element under the
// root as a project does. Each device is then saved, copied, listed in the
// property table and compiled unmapped.

#include "support/FuzzSupport.h"

#include "containers/XContainerClasses.h"
#include "devices/XDeviceClasses.h"
#include "devices/XDravikControlDevice.h"
#include "foundation/XXmlText.h"
#include "model/XModelClasses.h"
#include "model/XObjectPropertyTable.h"
#include "panels/XPanelClasses.h"

#include <juce_events/juce_events.h>

#include <iterator>

namespace
{
    const int deviceTypes[] = { 700165, 701021, 700104, 700100, 700110 };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterContainerClasses();
    XregisterPanelClasses();
    XregisterDeviceClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto typeID = deviceTypes[data[0] % std::size (deviceTypes)];
    auto created = XBaseObject::XcreateObject (typeID);
    auto* device = dynamic_cast<XBaseDevice*> (created.get());

    if (device == nullptr)
        return 0;

    if (auto* control = dynamic_cast<XDravikControlDevice*> (created.get()))
    {
        const auto file = FuzzSupport::writeScratchFile ("device.xml", data + 1, size - 1);
        control->XloadDravikControlDeviceXML (file.getFullPathName());
    }
    else
    {
        const auto document = XUtility::parseXmlText (FuzzSupport::toText (data + 1, size - 1));

        if (document == nullptr || document->getFirstChildElement() == nullptr)
            return 0;

        created->XloadXML (*document->getFirstChildElement());
    }

    juce::MemoryOutputStream saved;
    created->XsaveXML (saved, false, false, false);

    if (auto copy = XBaseObject::XcreateObject (typeID))
        created->XobjectClone (*copy, true);

    if (auto* component = dynamic_cast<XComponent*> (created.get()))
    {
        XObjectPropertyTable table;
        component->XfillPropertyList (table, true, true);
    }

    bool mapped = false;
    juce::String name, message;
    juce::uint8 online = 0;
    int syncState = 0, errorCode = 0;
    device->XcompileDevice ({}, mapped, name, online, syncState, message, errorCode);
    device->XdeviceHook ({});
    return 0;
}
