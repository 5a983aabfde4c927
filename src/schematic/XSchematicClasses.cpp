/*
 * Fills the class registry with one creator per schematic class, keyed by the class name as text.
 * Each registration goes through one template, so the creators differ only in the type they build.
 * Code that asks the registry for one of these names depends on this function having run first.
 */
#include "schematic/XSchematicClasses.h"

#include "model/XObjectClassRegistry.h"
#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XDSPComponentEditingAttributes.h"
#include "schematic/XDSPIOModuleComponent.h"
#include "schematic/XDSPPhysicalIO.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"
#include "schematic/XIOKinds.h"
#include "schematic/XLinkKinds.h"
#include "schematic/XModulePreset.h"

namespace
{
    // The type and its name are passed separately and the compiler does not compare them, so a
    // mistyped string would register the creator under the wrong name.
    template <typename ObjectType>
    void registerClass (const char* className)
    {
        // The creator captures nothing and ignores both of its arguments. Each call builds a new
        // object with the default constructor and hands its ownership to the caller, so a class
        // listed below needs a default constructor and must convert to XBaseObject.
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<ObjectType>();
        });
    }
}

void XregisterSchematicClasses()
{
    // No registration uses the result of another; the groups below only keep related kinds
    // together. A new class needs its own line, as nothing here finds classes by itself.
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

    registerClass<XDSPPhysicalAudioIO> ("XDSPPhysicalAudioIO");
    registerClass<XDSPPhysicalLogicIO> ("XDSPPhysicalLogicIO");
    registerClass<XDSPPhysicalControlIO> ("XDSPPhysicalControlIO");

    registerClass<XModulePreset> ("XModulePreset");
    registerClass<XDSP3rdPartyControlList> ("XDSP3rdPartyControlList");
    registerClass<XDSPComponentEditingAttributes> ("XDSPComponentEditingAttributes");

    // Modules and cards are registered by their concrete class, so each name yields exactly that
    // type and not a shared base.
    registerClass<XDSPCompilableComponent> ("XDSPCompilableComponent");
    registerClass<XDSPActionTriggerCompilableComponent> ("XDSPActionTriggerCompilableComponent");
    registerClass<XDSPAudioIOModuleComponent> ("XDSPAudioIOModuleComponent");
    registerClass<XDSPNetworkIOModuleComponent> ("XDSPNetworkIOModuleComponent");
    registerClass<XDSPLogicIOModuleComponent> ("XDSPLogicIOModuleComponent");
    registerClass<XDSPControlIOModuleComponent> ("XDSPControlIOModuleComponent");

    registerClass<XDSPAudioPhysicalIOCardComponent> ("XDSPAudioPhysicalIOCardComponent");
    registerClass<XDSPLogicPhysicalIOCardComponent> ("XDSPLogicPhysicalIOCardComponent");
    registerClass<XDSPControlPhysicalIOCardComponent> ("XDSPControlPhysicalIOCardComponent");
    registerClass<XDSPRelayPhysicalOutputCardComponent> ("XDSPRelayPhysicalOutputCardComponent");
    registerClass<XDSPSerialPhysicalIOCardComponent> ("XDSPSerialPhysicalIOCardComponent");
    registerClass<XDSPNetworkPhysicalIOCardComponent> ("XDSPNetworkPhysicalIOCardComponent");
    registerClass<XDSPNetworkLogicPhysicalIOCardComponent> ("XDSPNetworkLogicPhysicalIOCardComponent");
    registerClass<XDSPNetworkControlPhysicalIOCardComponent> ("XDSPNetworkControlPhysicalIOCardComponent");
    registerClass<XDSPTriggerActionIOCardComponent> ("XDSPTriggerActionIOCardComponent");
}
