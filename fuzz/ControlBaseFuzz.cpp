// One panel control element of a project file: the control's attributes,
// its older binding and graph forms, its parameter bindings of every kind
// (with the device lists they are expanded over) and its graph records, read
// through the control base and the shipped definitions; then saved (also with
// the parameter definition), copied, drawn, shown in the property sheet and
// written into a web panel page and the web server's configuration.

#include "support/ModelFuzzing.h"
#include "support/FuzzSupport.h"

#include "containers/XContainerClasses.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XModelClasses.h"
#include "model/XObjectClassRegistry.h"
#include "model/XObjectPropertyTable.h"
#include "panels/XControlBaseComponent.h"
#include "panels/XPanelClasses.h"

#include <juce_events/juce_events.h>

namespace
{
    // The control base with nothing of its own, built for the dial's type.
    class FuzzControl : public XControlBaseComponent
    {
    };

    constexpr int dialTypeID = 112000;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterContainerClasses();
    XregisterPanelClasses();
    XObjectClassRegistry::XregisterClass ("XControlDialComponent", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
                                          { return std::make_unique<FuzzControl>(); });

    FuzzSupport::loadShippedDefinitions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto created = FuzzSupport::loadSaveCloneAndDraw<XControlBaseComponent> (dialTypeID,
                                                                                   FuzzSupport::toText (data, size));
    auto* control = dynamic_cast<XControlBaseComponent*> (created.get());

    if (control == nullptr)
        return 0;

    juce::MemoryOutputStream exported;
    control->XsaveXML (exported, false, true, true);

    XObjectPropertyTable table;
    control->XfillPropertyList (table, true, true);

    XSizableComponent::ParameterPageMap pages;
    juce::MemoryOutputStream page, script, configuration;
    int counter = 0;
    control->XgenerateWebFiles (&page, &script, pages, 1, counter);
    control->XgenerateWebServerConfig (configuration, pages);

    control->XclearDynamicDisplayNames();
    return 0;
}
