/*
 * Makes a document apart from the device and hands it over only once it has loaded and passed its
 * checks, so a failure leaves the device's children as they were. Both functions create the object
 * with the parent already set, test its class by a cast and move it into the container near the
 * end.
 */
#include "devices/CompactDesignSupport.h"

#include "containers/XBaseContainer.h"
#include "containers/XDSPBaseDevice.h"
#include "devices/DesignImportNote.h"
#include "foundation/XTextLookup.h"

namespace
{
    enum MessageRow
    {
        designNotReadRow = 140,
        designNotLoadedRow = 260,
        designNotSuitableRow = 261
    };

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }
}

XBaseObject* CompactDesignSupport::addChildFromResource (XBaseContainer& device, XBaseObject& parent, int typeID,
                                                         const juce::String& resourceName)
{
    auto created = XBaseObject::XcreateObject (typeID, &parent);
    auto* document = dynamic_cast<XBaseContainer*> (created.get());

    if (document == nullptr || resourceName.isEmpty() || ! document->XloadContainerXMLFromResource (resourceName))
        return nullptr;

    // The plain pointer is taken before the move, because the owning pointer no longer holds the
    // document afterwards.
    auto* answer = created.get();
    device.XaddChild (std::move (created));
    return answer;
}

bool CompactDesignSupport::replaceDesignFromFile (XBaseContainer& device, XBaseObject& parent,
                                                  const juce::File& sourceFile, int dspType, juce::String& message)
{
    auto loaded = XBaseObject::XcreateObject (XSchematicContainer::typeID, &parent);
    auto* schematic = dynamic_cast<XSchematicContainer*> (loaded.get());

    if (schematic == nullptr)
    {
        message = messageText (designNotReadRow);
        return false;
    }

    if (! schematic->XloadSchematicXML (sourceFile.getFullPathName()))
    {
        message = messageText (designNotLoadedRow);
        return false;
    }

    if (schematic->getDSPType() != dspType)
    {
        message = messageText (designNotSuitableRow);
        return false;
    }

    // The index starts at 0 in each round because the children move up after a removal: with three
    // children, the first one is removed three times.
    while (device.XgetChildCount() > 0)
    {
        int index = 0;
        device.XremoveChild (device.XgetNextChild (index));
    }

    // This replaces the caller's text, so an import without dropped links also clears an earlier
    // message.
    message = DesignImportNote::describeDroppedLinks (*schematic);
    device.XaddChild (std::move (loaded));

    // The names of the design replace those of the design that went.
    if (auto* dsp = dynamic_cast<XDSPBaseDevice*> (&device))
        dsp->settleThirdPartyControlNames();

    return true;
}
