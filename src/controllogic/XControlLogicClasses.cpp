#include "controllogic/XControlLogicClasses.h"

#include "controllogic/XCTLArithmeticComponents.h"
#include "controllogic/XCTLByteStreamComponents.h"
#include "controllogic/XCTLConditionalComponents.h"
#include "controllogic/XCTLIOModuleComponent.h"
#include "controllogic/XCTLLogicGateComponents.h"
#include "controllogic/XCTLNetworkComponents.h"
#include "controllogic/XControlSchematicContainer.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    template <typename ObjectType>
    XObjectClassRegistry::XCreator makeCreator()
    {
        return [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return std::make_unique<ObjectType>(); };
    }
}

void XregisterControlLogicClasses()
{
    XObjectClassRegistry::XregisterClass ("XCTLAND____CComponent", makeCreator<XCTLAND____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLOR_____CComponent", makeCreator<XCTLOR_____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNOT____CComponent", makeCreator<XCTLNOT____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLXOR____CComponent", makeCreator<XCTLXOR____CComponent>());

    XObjectClassRegistry::XregisterClass ("XCTLNADD___CComponent", makeCreator<XCTLNADD___CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNSUB___CComponent", makeCreator<XCTLNSUB___CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNMULT__CComponent", makeCreator<XCTLNMULT__CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNDIV___CComponent", makeCreator<XCTLNDIV___CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNINC___CComponent", makeCreator<XCTLNINC___CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNRCONV_CComponent", makeCreator<XCTLNRCONV_CComponent>());

    XObjectClassRegistry::XregisterClass ("XCTLNIF____CComponent", makeCreator<XCTLNIF____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBIF____CComponent", makeCreator<XCTLBIF____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNCONST_CComponent", makeCreator<XCTLNCONST_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBCONST_CComponent", makeCreator<XCTLBCONST_CComponent>());

    XObjectClassRegistry::XregisterClass ("XCTLBCOMB__CComponent", makeCreator<XCTLBCOMB__CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBEXTRA_CComponent", makeCreator<XCTLBEXTRA_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBEXVAR_CComponent", makeCreator<XCTLBEXVAR_CComponent>());

    // IO modules and network blocks
    XObjectClassRegistry::XregisterClass ("XCTLLogicIOModuleComponent", makeCreator<XCTLLogicIOModuleComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNumericIOModuleComponent", makeCreator<XCTLNumericIOModuleComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBinaryIOModuleComponent", makeCreator<XCTLBinaryIOModuleComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBTCPIN_CComponent", makeCreator<XCTLBTCPIN_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBUDPIN_CComponent", makeCreator<XCTLBUDPIN_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBTCPOUTCComponent", makeCreator<XCTLBTCPOUTCComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBUDPOUTCComponent", makeCreator<XCTLBUDPOUTCComponent>());

    XObjectClassRegistry::XregisterClass ("XControlSchematicContainer", makeCreator<XControlSchematicContainer>());
}
