#include "schematic/XSchematicClasses.h"

#include "model/XObjectClassRegistry.h"
#include "schematic/XIOKinds.h"
#include "schematic/XLinkKinds.h"
#include "schematic/XModulePreset.h"

namespace
{
    template <typename ObjectType>
    void registerClass (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<ObjectType>();
        });
    }
}

void XregisterSchematicClasses()
{
    registerClass<XCompilableIO> ("XCompilableIO");
    registerClass<XCompilableLink> ("XCompilableLink");

    registerClass<XLocalAudioIO> ("XLocalAudioIO");
    registerClass<XLocalLogicIO> ("XLocalLogicIO");
    registerClass<XLocalControlIO> ("XLocalControlIO");
    registerClass<XCtlLogicIO> ("XCtlLogicIO");
    registerClass<XCtlNumericIO> ("XCtlNumericIO");
    registerClass<XCtlByteStreamIO> ("XCtlByteStreamIO");

    registerClass<XLocalAudioLink> ("XLocalAudioLink");
    registerClass<XLocalLogicLink> ("XLocalLogicLink");
    registerClass<XLocalControlLink> ("XLocalControlLink");
    registerClass<XCtlLogicLink> ("XCtlLogicLink");
    registerClass<XCtlNumericLink> ("XCtlNumericLink");
    registerClass<XCtlByteStreamLink> ("XCtlByteStreamLink");

    registerClass<XModulePreset> ("XModulePreset");
}
