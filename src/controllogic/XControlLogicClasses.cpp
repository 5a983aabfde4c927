/*
 * Fills the class registry so that control logic blocks, and the schematic container that holds
 * them, can be created from their class names. For each type makeCreator supplies a small function
 * that builds a new object, and XregisterControlLogicClasses stores it under the name. Registering
 * builds no objects; that happens when a creator is called. The registration therefore has to run
 * before anything looks up one of these names. A new block needs its header included above and a
 * line of its own below.
 */
#include "controllogic/XControlLogicClasses.h"

#include "controllogic/XCTLArithmeticComponents.h"
#include "controllogic/XCTLByteStreamComponents.h"
#include "controllogic/XCTLConditionalComponents.h"
#include "controllogic/XCTLDelayTimerComponents.h"
#include "controllogic/XCTLFeedbackStoreComponents.h"
#include "controllogic/XCTLIOModuleComponent.h"
#include "controllogic/XCTLLogicGateComponents.h"
#include "controllogic/XCTLNetworkComponents.h"
#include "controllogic/XCTLQueueComponents.h"
#include "controllogic/XCTLScriptComponent.h"
#include "controllogic/XCTLSelectorComponents.h"
#include "controllogic/XCTLTypeConversionComponents.h"
#include "controllogic/XCTLUserInterfaceComponents.h"
#include "controllogic/XControlSchematicContainer.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    // ObjectType must derive from XBaseObject and have a public constructor without arguments;
    // otherwise the instantiation does not compile.
    template <typename ObjectType>
    XObjectClassRegistry::XCreator makeCreator()
    {
        // Both arguments are ignored, so a new object starts in its default state and knows
        // nothing of the caller's context. The written return type converts to the base pointer
        // inside the lambda, which gives all creators the same signature whatever they build. The
        // unique_ptr hands ownership to the caller.
        return [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return std::make_unique<ObjectType>(); };
    }
}

// The compiler does not compare the text with the type beside it: a line naming one class and
// creating another builds without complaint and yields the wrong block at run time. Change both
// together. The lines do not depend on one another, so their grouping is for reading.
void XregisterControlLogicClasses()
{
    // In the padded names the part between "XCTL" and "CComponent" is filled with underscores to
    // seven characters: AND takes four, OR five. The underscores belong to the key, so a name with
    // one too few is a different name.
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

    XObjectClassRegistry::XregisterClass ("XCTLLTON___CComponent", makeCreator<XCTLLTON___CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLLTOB___CComponent", makeCreator<XCTLLTOB___CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNTOL___CComponent", makeCreator<XCTLNTOL___CComponent>());
    // This name and the next differ by a single letter, and other conversions just swap their
    // first and last letters, so compare text and type closely when editing here.
    XObjectClassRegistry::XregisterClass ("XCTLNTOB___CComponent", makeCreator<XCTLNTOB___CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNTOBS__CComponent", makeCreator<XCTLNTOBS__CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBTOL___CComponent", makeCreator<XCTLBTOL___CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBTON___CComponent", makeCreator<XCTLBTON___CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBSTON__CComponent", makeCreator<XCTLBSTON__CComponent>());

    // Each variant is a class of its own with its own entry; registering the L form does not bring
    // in the N or B form.
    XObjectClassRegistry::XregisterClass ("XCTLLFB____CComponent", makeCreator<XCTLLFB____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNFB____CComponent", makeCreator<XCTLNFB____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBFB____CComponent", makeCreator<XCTLBFB____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLLSTORE_CComponent", makeCreator<XCTLLSTORE_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNSTORE_CComponent", makeCreator<XCTLNSTORE_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBSTORE_CComponent", makeCreator<XCTLBSTORE_CComponent>());

    // Delay, timer and pulse blocks; selectors; queues and holders.
    XObjectClassRegistry::XregisterClass ("XCTLBDELAY_CComponent", makeCreator<XCTLBDELAY_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNDELAY_CComponent", makeCreator<XCTLNDELAY_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLLDELAY_CComponent", makeCreator<XCTLLDELAY_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLLTIMER_CComponent", makeCreator<XCTLLTIMER_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLLFLICK_CComponent", makeCreator<XCTLLFLICK_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLLTRIG__CComponent", makeCreator<XCTLLTRIG__CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLLFLIPF_CComponent", makeCreator<XCTLLFLIPF_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNINSEL_CComponent", makeCreator<XCTLNINSEL_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBINSEL_CComponent", makeCreator<XCTLBINSEL_CComponent>());
    // NOUTSEL already fills the seven characters, so no underscore stands before the final C;
    // BOUTSEL, NBUFFER and BBUFFER below are the same.
    XObjectClassRegistry::XregisterClass ("XCTLNOUTSELCComponent", makeCreator<XCTLNOUTSELCComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBOUTSELCComponent", makeCreator<XCTLBOUTSELCComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNQUEUE_CComponent", makeCreator<XCTLNQUEUE_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBQUEUE_CComponent", makeCreator<XCTLBQUEUE_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNBUFFERCComponent", makeCreator<XCTLNBUFFERCComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBBUFFERCComponent", makeCreator<XCTLBBUFFERCComponent>());

    // The slider and the radio button share RangedControlBlock, which has no entry: it is abstract
    // with a protected constructor, so makeCreator could not build it. Just the final classes are
    // registered.
    XObjectClassRegistry::XregisterClass ("XCTLUIBTN__CComponent", makeCreator<XCTLUIBTN__CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLUISLID_CComponent", makeCreator<XCTLUISLID_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLUIMBTN_CComponent", makeCreator<XCTLUIMBTN_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLUIRBTN_CComponent", makeCreator<XCTLUIRBTN_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLULUA___CComponent", makeCreator<XCTLULUA___CComponent>());

    // IO modules and network blocks
    XObjectClassRegistry::XregisterClass ("XCTLLogicIOModuleComponent", makeCreator<XCTLLogicIOModuleComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNumericIOModuleComponent", makeCreator<XCTLNumericIOModuleComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBinaryIOModuleComponent", makeCreator<XCTLBinaryIOModuleComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBTCPIN_CComponent", makeCreator<XCTLBTCPIN_CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBUDPIN_CComponent", makeCreator<XCTLBUDPIN_CComponent>());
    // Receiving and sending are separate classes for TCP as well as UDP, which makes four entries
    // in all.
    XObjectClassRegistry::XregisterClass ("XCTLBTCPOUTCComponent", makeCreator<XCTLBTCPOUTCComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLBUDPOUTCComponent", makeCreator<XCTLBUDPOUTCComponent>());

    // The container is created by name like the blocks it owns, and equally without arguments, so
    // whoever creates it has to fill it afterwards.
    XObjectClassRegistry::XregisterClass ("XControlSchematicContainer", makeCreator<XControlSchematicContainer>());
}
